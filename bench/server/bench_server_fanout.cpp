// Fan-out of vornex-chatd over loopback raw sockets: 500 members in one room, one sender, 2,000
// messages with a small window of messages in flight; then the resident memory per idle
// connection with 2,000 logged-in connections. The server runs as its own process so that its
// memory can be read. Stops by itself (an overall deadline bounds every wait).

#include "link/uProtocolConstant.h"
#include "link/uProtocolData.h"
#include "link/uWireJson.h"
#include "shell/uGbk.h"
#include "uPasswordHash.h"
#include "uServerDatabase.h"
#include "uServerSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Members = 500;
constexpr int Messages = 2000;
constexpr int Window = 8;
constexpr int IdleConnections = 2000;
constexpr auto Deadline = std::chrono::seconds(120);

using Clock = std::chrono::steady_clock;
const Clock::time_point Start = Clock::now();

QProcess* GServer = nullptr;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "bench_server_fanout: %s\n", what);
    if (GServer)
        GServer->kill();
    std::exit(1);
}

qint64 NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - Start).count();
}

void CheckDeadline() {
    if (Clock::now() - Start > Deadline)
        Fail("deadline passed");
}

std::string Packet(int code, const QString& inner) {
    QByteArray bytes = gbk::Encode(BuildProtocolData(code, inner));
    bytes.append('\0');
    return bytes.toStdString();
}

struct TConn {
    int Fd = -1;
    std::string In;
    int Logins = 0;
    int Entered = 0;
};

class TClients {
public:
    explicit TClients(int port)
        : FPort(port)
        , FEpoll(epoll_create1(0)) {}
    ~TClients() {
        CloseAll();
        ::close(FEpoll);
    }

    void Open(int count) {
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(FPort));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
                Fail("connect failed (file limit?)");
            const int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            fcntl(fd, F_SETFL, O_NONBLOCK);
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u32 = static_cast<uint32_t>(FConns.size());
            epoll_ctl(FEpoll, EPOLL_CTL_ADD, fd, &ev);
            FConns.push_back({fd, {}, 0, 0});
        }
    }

    void CloseAll() {
        for (TConn& c : FConns)
            ::close(c.Fd);
        FConns.clear();
    }

    void Send(int index, const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::send(FConns[index].Fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n > 0)
                done += static_cast<size_t>(n);
            else if (n < 0 && errno != EAGAIN)
                Fail("send failed");
            else
                Poll(1);
        }
    }

    // Reads what has arrived; every complete packet goes to `onPacket(index, packet)`.
    template <typename F> void Poll(int timeoutMs, F&& onPacket) {
        epoll_event events[256];
        const int n = epoll_wait(FEpoll, events, 256, timeoutMs);
        char buf[65536];
        for (int e = 0; e < n; ++e) {
            const int index = static_cast<int>(events[e].data.u32);
            TConn& c = FConns[index];
            for (;;) {
                const ssize_t got = ::recv(c.Fd, buf, sizeof buf, 0);
                if (got == 0)
                    Fail("the server closed a connection");
                if (got < 0)
                    break;
                c.In.append(buf, static_cast<size_t>(got));
            }
            size_t start = 0, zero;
            while ((zero = c.In.find('\0', start)) != std::string::npos) {
                onPacket(index, std::string_view(c.In).substr(start, zero - start));
                start = zero + 1;
            }
            c.In.erase(0, start);
        }
    }
    void Poll(int timeoutMs) {
        Poll(timeoutMs, [](int, std::string_view) {});
    }

    static int Code(std::string_view p) {
        // The server writes "protocol" first: {"protocol":10006,...
        return p.size() > 17 ? std::atoi(std::string(p.substr(12, 5)).c_str()) : 0;
    }

    // Logs every connection in as b00001... and waits for all answers.
    void LoginAll(int firstAccount) {
        for (size_t i = 0; i < FConns.size(); ++i)
            Send(static_cast<int>(i),
                 Packet(protocol::LOGIN,
                        wire::TJsonWriter()
                            .Add("userid", QStringLiteral("b%1").arg(firstAccount + int(i), 5, 10,
                                                                     QLatin1Char('0')))
                            .Add("userpwd", "bench")
                            .Text()));
        size_t answered = 0;
        while (answered < FConns.size()) {
            CheckDeadline();
            Poll(100, [&](int index, std::string_view p) {
                if (Code(p) != protocol::LOGIN)
                    return;
                if (p.find("\\\"errorid\\\":0") == std::string_view::npos)
                    Fail(("a login was refused: " + std::string(p.substr(0, 120))).c_str());
                ++FConns[index].Logins;
                ++answered;
            });
        }
    }

    void EnterAll(int roomId) {
        const std::string enter =
            Packet(protocol::ENTER_ROOM, wire::TJsonWriter().Add("roomid", roomId).Text());
        size_t entered = 0;
        for (size_t i = 0; i < FConns.size(); ++i) {
            Send(static_cast<int>(i), enter);
            // One at a time: each entry is announced to everyone already inside.
            while (entered <= i) {
                CheckDeadline();
                Poll(100, [&](int index, std::string_view p) {
                    if (Code(p) == protocol::ROOM_USER_LIST && FConns[index].Entered++ == 0)
                        ++entered;
                });
            }
        }
        Poll(200);
    }

    size_t Size() const { return FConns.size(); }

private:
    int FPort;
    int FEpoll;
    std::vector<TConn> FConns;
};

long RssKib(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

void Seed(const QString& dbFile) {
    TServerSettings settings;
    settings.DatabaseFile = dbFile;
    TServerDatabase db;
    QString error;
    if (!db.Open(settings, &error) || !db.InitSchema(&error))
        Fail(qPrintable(error));
    QSqlQuery q(db.Db());
    db.Exec(q, QStringLiteral("INSERT INTO T_Dept (DeptID, DeptName) VALUES ('01', 'bench')"));
    db.Exec(q,
            QStringLiteral("INSERT INTO T_OperType (TypeID, TypeName) VALUES (1, 'c'), (2, 'e')"));
    db.Exec(q, QStringLiteral("INSERT INTO t_operator (OperID, OperName, Type, DeptID, UseFlag, "
                              "OperSex) VALUES ('bzj', 'host', 2, '01', 1, 1)"));
    db.Exec(q, QStringLiteral(
                   "INSERT INTO T_ChatRoom (RoomID, RoomName, UserID) VALUES (1, 'bench', 'bzj')"));
    db.Exec(q, QStringLiteral("INSERT INTO vx_room (RoomID, DeptID) VALUES (1, '01')"));
    // One cheap hash for every bench account: the benchmark measures relaying, not logins.
    const QString hash = passwordhash::Hash(QStringLiteral("bench"), 1);
    db.Db().transaction();
    for (int i = 1; i <= IdleConnections + Members; ++i)
        db.Exec(q,
                QStringLiteral("INSERT INTO t_operator (OperID, OperName, Type, DeptID, UseFlag, "
                               "OperSex, Password) VALUES (?, ?, 1, '01', 1, 1, ?)"),
                {QStringLiteral("b%1").arg(i, 5, 10, QLatin1Char('0')),
                 QStringLiteral("bench %1").arg(i), hash});
    db.Db().commit();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur < IdleConnections + 200)
        Fail("the file descriptor limit is too low");

    QTemporaryDir dir;
    const QString dbFile = dir.filePath(QStringLiteral("bench.db"));
    Seed(dbFile);
    QFile ini(dir.filePath(QStringLiteral("bench.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        Fail("cannot write the settings file");
    ini.write("[Server]\r\nReplayCount=0\r\nIdleTimeout=600\r\nLoginTimeout=600\r\n");
    ini.close();

    QString program = qEnvironmentVariable("VX_BIN_DIR");
    program =
        (program.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")
                           : program) +
        QStringLiteral("/vornex-chatd");
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The server ends with the benchmark, however that ends.
    server.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    GServer = &server;
    server.start(program, {QStringLiteral("--config"), ini.fileName(), QStringLiteral("--db"),
                           dbFile, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    if (!server.waitForStarted(10000) || !server.waitForReadyRead(20000))
        Fail("the server did not start");
    const QString line = QString::fromLocal8Bit(server.readLine()).trimmed();
    if (!line.startsWith(QLatin1String("listening ")))
        Fail("unexpected server output");
    const int port = line.section(QLatin1Char(':'), -1).toInt();
    QThread::msleep(300);

    // Idle memory first, on a fresh server.
    const long before = RssKib(server.processId());
    {
        TClients idle(port);
        idle.Open(IdleConnections);
        idle.LoginAll(1);
        idle.Poll(500);
        QThread::msleep(500);
        idle.Poll(100);
        const long after = RssKib(server.processId());
        std::printf("figure: server_idle_kib_per_conn %.2f KiB\n",
                    double(after - before) / IdleConnections);
        std::fflush(stdout);
    }
    QThread::msleep(500);

    TClients room(port);
    room.Open(Members);
    room.LoginAll(IdleConnections + 1);
    room.EnterAll(1);

    std::vector<qint64> latencies;
    latencies.reserve(size_t(Members) * Messages);
    std::vector<int> received(Messages, 0);
    int sent = 0, complete = 0;
    qint64 firstSend = 0, lastDelivery = 0;
    auto onPacket = [&](int, std::string_view p) {
        if (TClients::Code(p) != protocol::SEND_MES)
            return;
        const size_t at = p.find("seq#");
        if (at == std::string_view::npos)
            return;
        long long seq = 0, when = 0;
        if (std::sscanf(std::string(p.substr(at, 48)).c_str(), "seq#%lld %lld", &seq, &when) != 2 ||
            seq < 0 || seq >= Messages)
            return;
        const qint64 now = NowNs();
        latencies.push_back(now - when);
        lastDelivery = now;
        if (++received[size_t(seq)] == Members)
            ++complete;
    };
    while (complete < Messages) {
        CheckDeadline();
        while (sent < Messages && sent - complete < Window) {
            const qint64 now = NowNs();
            if (sent == 0)
                firstSend = now;
            room.Send(0, Packet(protocol::SEND_MES,
                                wire::TJsonWriter()
                                    .Add("roomid", 1)
                                    .Add("content", QStringLiteral("seq#%1 %2").arg(sent).arg(now))
                                    .Add("font", "{\"name\":\"宋体\",\"size\":12}")
                                    .Text()));
            ++sent;
        }
        room.Poll(50, onPacket);
    }
    std::sort(latencies.begin(), latencies.end());
    const double seconds = double(lastDelivery - firstSend) / 1e9;
    const double p99 = double(latencies[latencies.size() * 99 / 100]) / 1e6;
    std::printf("figure: fanout_deliveries_per_s %.0f deliveries/s\n",
                double(latencies.size()) / seconds);
    std::printf("figure: fanout_p99_ms %.2f ms\n", p99);
    std::fflush(stdout);
    room.CloseAll();
    server.terminate();
    server.waitForFinished(10000);
    return 0;
}
