// vornex-chatd over loopback raw sockets, the server running as its own process so that its
// memory and CPU time can be read. Stops by itself (an overall deadline bounds every wait).
//
// - Idle memory: 2,000 logged-in connections on top of 2,000 already there (the first lot warms
//   the database caches and tables), the resident memory they add per connection; and the CPU
//   time of the event-loop thread per login of the second lot (a one-round hash, 10,000 accounts,
//   each login followed by the contact-list request a client sends).
// - Fan-out with a small window: 500 members in one room, one sender, 2,000 messages with at most
//   8 not yet received by everyone.
// - Room entry: 1,000 members send their entries one after another, the time until every member
//   has its user list and every announcement; then the same with each member waiting for its
//   list before the next one enters.
// - Logins at scale, first, on a fresh server: 10,000 connections log in at once (each asking for
//   its contact list after its answer): the time until all are in, the server's CPU time of all
//   threads per login, and the resident memory the server has grown by per idle logged-in
//   connection.
// - Many small rooms: 100 rooms of 50 members, one sender per room sending 400 messages as fast
//   as the server takes them (at most 128 of its room not yet received by every member). The
//   server hands each event-loop pass's room history to its writer thread as one transaction, so
//   a kill -9 loses at most the batches not yet written (normally the last pass's).
// - Full-speed fan-out: the 1,000 members, one sender sending 2,000 messages of 200 bytes of
//   Chinese text as fast as the server takes them (at most 256 not yet received by everyone),
//   all receivers reading on their own threads; the server's CPU time per delivery.
// - The same full-speed fan-out across a cluster of three servers sharing a PostgreSQL and a
//   Redis started for the run: the 1,000 members spread evenly over the nodes, the sender on the
//   first (left out, saying why, where PostgreSQL or Redis is not installed).
// - Catch-up on the same cluster (Redis with its append-only file, as ./vx cluster runs it): Redis
//   is killed, the sender sends 10,000 messages that only its own node's members get, and the
//   time from Redis's return until every member on the other nodes has every one of them.
// - The full-speed fan-out once more with 1,000 WebSocket members (the endpoint /ws of the HTTP
//   publisher, packets in UTF-8 text frames).
//
// VX_BENCH_LOGIN_ONLY=1 runs only the logins at scale, for quick rounds on the login path.

#include "LocalServices.h"
#include "TestServer.h"
#include "link/uProtocolConstant.h"
#include "link/uProtocolData.h"
#include "link/uWireJson.h"
#include "shell/uGbk.h"
#include "shell/uPasswordHash.h"
#include "store/uServerDatabase.h"
#include "uServerSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <charconv>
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
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int IdleConnections = 2000;
constexpr int ManyLogins = 10000;
constexpr int SmallRooms = 100;
constexpr int SmallRoomMembers = 50;
constexpr int SmallRoomMessages = 400;
constexpr int Members = 500;
constexpr int Messages = 2000;
constexpr int Window = 8;
constexpr int RoomMembers = 1000;
constexpr int FullWindow = 256;
// At most this many of a small room's messages not yet received by every member. Outstanding
// deliveries over the rate are the latency (Little's law): the 256 of the full-speed room, times
// 100 rooms of 50, are 1.28 M, 640 ms at 2 M a second whatever the server does. Under 200 the
// latency can show the server's own queueing; half of 256 keeps most of the batching.
constexpr int SmallRoomWindow = FullWindow / 2;
constexpr int ReaderThreads = 4;
constexpr int Missed = 10000;
constexpr int ClusterNodes = 3;
// The full-speed room has its members twice: over TCP, then over WebSocket.
constexpr int Accounts =
    ManyLogins + 2 * IdleConnections + Members + 2 * RoomMembers + SmallRooms * SmallRoomMembers;
constexpr auto Deadline = std::chrono::seconds(480);

using Clock = std::chrono::steady_clock;
const Clock::time_point Start = Clock::now();

std::vector<QProcess*> GServers;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "bench_server_fanout: %s\n", what);
    for (QProcess* server : GServers)
        server->kill();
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

int Code(std::string_view p) {
    // The server writes "protocol" first: {"protocol":10006,...
    return p.size() > 17 ? std::atoi(std::string(p.substr(12, 5)).c_str()) : 0;
}

QString AccountId(int n) {
    return QStringLiteral("b%1").arg(n, 5, 10, QLatin1Char('0'));
}

struct TConn {
    int Fd = -1;
    std::string In;
    int Logins = 0;
    int Lists = 0;
    int Entered = 0;
};

// Connections read through one epoll set; `Poll` may run on several threads at once as long as
// each has a set of its own (see Shard).
class TClients {
public:
    explicit TClients(int port)
        : FPort(port)
        , FEpoll(epoll_create1(0)) {}
    ~TClients() {
        CloseAll();
        ::close(FEpoll);
    }

    // `count` connections, to `port` or else the port given at construction; with `webSocket`
    // the port is the HTTP publisher's and each connection is upgraded at /ws.
    void Open(int count, int port = 0, bool webSocket = false) {
        FWebSocket = webSocket;
        const std::string upgrade =
            "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: "
            "Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: "
            "dGhlIHNhbXBsZSBub25jZQ==\r\nOrigin: http://127.0.0.1:" +
            std::to_string(port) + "\r\n\r\n";
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(port ? port : FPort));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
                Fail("connect failed (file limit?)");
            if (webSocket && !Upgrade(fd, upgrade))
                Fail("a WebSocket upgrade was refused");
            const int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            fcntl(fd, F_SETFL, O_NONBLOCK);
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u32 = static_cast<uint32_t>(FConns.size());
            epoll_ctl(FEpoll, EPOLL_CTL_ADD, fd, &ev);
            FConns.push_back({fd, {}, 0, 0, 0});
        }
    }

    void CloseAll() {
        for (TConn& c : FConns)
            ::close(c.Fd);
        FConns.clear();
    }

    // Sends a packet as Packet() wrote it.
    void Send(int index, const std::string& packet) {
        const std::string bytes =
            FWebSocket
                ? WebSocketFrame(0x1, gbk::Decode(QByteArrayView(packet).chopped(1)).toUtf8())
                      .toStdString()
                : packet;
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
    template <typename F> void Poll(int timeoutMs, F&& onPacket, int epoll = -1) {
        epoll_event events[256];
        const int n = epoll_wait(epoll < 0 ? FEpoll : epoll, events, 256, timeoutMs);
        char buf[65536];
        for (int e = 0; e < n; ++e) {
            const int index = static_cast<int>(events[e].data.u32);
            TConn& c = FConns[index];
            // One read per readiness unless it filled the buffer: what is left is reported again.
            for (;;) {
                const ssize_t got = ::recv(c.Fd, buf, sizeof buf, 0);
                if (got == 0)
                    Fail("the server closed a connection");
                if (got < 0)
                    break;
                c.In.append(buf, static_cast<size_t>(got));
                if (size_t(got) < sizeof buf)
                    break;
            }
            size_t start = 0, zero;
            if (FWebSocket) {
                int opcode = 0;
                bool fin = false;
                QByteArrayView payload;
                while (const qsizetype length = NextWebSocketFrame(
                           QByteArrayView(c.In).sliced(qsizetype(start)), opcode, fin, payload)) {
                    if (opcode != 0x1 || !fin)
                        Fail("the server sent a frame other than a whole text message");
                    onPacket(index, std::string_view(payload.data(), size_t(payload.size())));
                    start += size_t(length);
                }
            }
            while (!FWebSocket && (zero = c.In.find('\0', start)) != std::string::npos) {
                onPacket(index, std::string_view(c.In).substr(start, zero - start));
                start = zero + 1;
            }
            c.In.erase(0, start);
        }
    }
    void Poll(int timeoutMs) {
        Poll(timeoutMs, [](int, std::string_view) {});
    }
    // Reads until nothing has come for `quietMs`.
    void Drain(int quietMs) {
        bool any = true;
        while (any) {
            CheckDeadline();
            any = false;
            Poll(quietMs, [&](int, std::string_view) { any = true; });
        }
    }

    // An epoll set of its own for every `count`-th connection from `first`, for a reader thread.
    int Shard(int first, int count) {
        const int epoll = epoll_create1(0);
        for (size_t i = static_cast<size_t>(first); i < FConns.size(); i += size_t(count)) {
            epoll_ctl(FEpoll, EPOLL_CTL_DEL, FConns[i].Fd, nullptr);
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u32 = static_cast<uint32_t>(i);
            epoll_ctl(epoll, EPOLL_CTL_ADD, FConns[i].Fd, &ev);
        }
        return epoll;
    }

    // Logs every connection in as b00001... and waits for all answers.
    void LoginAll(int firstAccount, bool contactList = false) {
        for (size_t i = 0; i < FConns.size(); ++i)
            Send(static_cast<int>(i),
                 Packet(protocol::LOGIN, wire::TJsonWriter()
                                             .Add("userid", AccountId(firstAccount + int(i)))
                                             .Add("userpwd", "bench")
                                             .Text()));
        const std::string list = Packet(protocol::IM_FRIEND_LIST, QStringLiteral("{}"));
        size_t answered = 0, lists = 0;
        while (answered < FConns.size() || (contactList && lists < FConns.size())) {
            CheckDeadline();
            Poll(100, [&](int index, std::string_view p) {
                if (Code(p) == protocol::IM_FRIEND_LIST) {
                    ++lists;
                    return;
                }
                if (Code(p) != protocol::LOGIN)
                    return;
                if (p.find("\\\"errorid\\\":0") == std::string_view::npos)
                    Fail(("a login was refused: " + std::string(p.substr(0, 120))).c_str());
                ++FConns[index].Logins;
                ++answered;
                if (contactList)
                    Send(index, list);
            });
        }
    }

    void OnEnterPacket(int index, std::string_view p, size_t& lists, size_t& notices) {
        const int code = Code(p);
        if (code == protocol::ROOM_USER_LIST && FConns[index].Lists++ == 0)
            ++lists;
        else if (code == protocol::ENTER_ROOM) {
            ++FConns[index].Entered;
            ++notices;
        }
    }

    // Every member enters; with `wait` each waits for its user list before the next one enters.
    // Returns when every list and every announcement has arrived.
    void EnterAll(int roomId, bool wait) {
        const std::string enter =
            Packet(protocol::ENTER_ROOM, wire::TJsonWriter().Add("roomid", roomId).Text());
        size_t lists = 0, notices = 0;
        const size_t n = FConns.size();
        auto onPacket = [&](int index, std::string_view p) {
            OnEnterPacket(index, p, lists, notices);
        };
        for (size_t i = 0; i < n; ++i) {
            Send(static_cast<int>(i), enter);
            while (wait && lists <= i) {
                CheckDeadline();
                Poll(100, onPacket);
            }
        }
        // Each entry is announced to everyone inside, the newcomer included.
        while (lists < n || notices < n * (n + 1) / 2) {
            CheckDeadline();
            Poll(100, onPacket);
        }
    }

    // Connection i enters room i / `members` + 1; returns when every one has its user list.
    void EnterRooms(int members) {
        size_t lists = 0, notices = 0;
        for (size_t i = 0; i < FConns.size(); ++i)
            Send(static_cast<int>(i),
                 Packet(protocol::ENTER_ROOM,
                        wire::TJsonWriter().Add("roomid", int(i) / members + 1).Text()));
        while (lists < FConns.size()) {
            CheckDeadline();
            Poll(100,
                 [&](int index, std::string_view p) { OnEnterPacket(index, p, lists, notices); });
        }
        Drain(300);
    }

    void ExitAll(int roomId) {
        const std::string exit =
            Packet(protocol::EXIT_ROOM, wire::TJsonWriter().Add("roomid", roomId).Text());
        for (size_t i = 0; i < FConns.size(); ++i)
            Send(static_cast<int>(i), exit);
        Drain(300);
        for (TConn& c : FConns)
            c.Lists = c.Entered = 0;
    }

    size_t Size() const { return FConns.size(); }

private:
    // The upgrade on a blocking socket: request, and the answer's headers.
    static bool Upgrade(int fd, const std::string& request) {
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
            return false;
        std::string answer;
        char c;
        while (answer.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1)
            answer += c;
        return answer.rfind("HTTP/1.1 101", 0) == 0;
    }

    int FPort;
    int FEpoll;
    bool FWebSocket = false;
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

// User plus system CPU time in seconds of a process, or of one of its threads.
double CpuSeconds(qint64 pid, qint64 tid = 0) {
    std::ifstream stat("/proc/" + std::to_string(pid) +
                       (tid ? "/task/" + std::to_string(tid) : std::string()) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        Fail("cannot read the server's CPU time");
    // Fields after the command: state is field 3, utime 14, stime 15.
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (fields.size() < 13) {
        const size_t space = text.find(' ', at);
        fields.push_back(text.substr(at, space - at));
        at = space + 1;
    }
    return double(std::stoll(fields[11]) + std::stoll(fields[12])) / double(sysconf(_SC_CLK_TCK));
}

// The schema, room 1 of expert bzj and the accounts b00001… (`accounts` of them).
void Seed(const TServerSettings& settings, int accounts) {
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
    db.Db().transaction();
    for (int room = 1; room <= SmallRooms; ++room) {
        db.Exec(q,
                QStringLiteral("INSERT INTO T_ChatRoom (RoomID, RoomName, UserID) VALUES (?, "
                               "'bench', 'bzj')"),
                {room});
        db.Exec(q, QStringLiteral("INSERT INTO vx_room (RoomID, DeptID) VALUES (?, '01')"), {room});
    }
    db.Db().commit();
    // One cheap hash for every bench account: the benchmark measures the server, not PBKDF2.
    const QString hash = passwordhash::Hash(QStringLiteral("bench"), 1);
    db.Db().transaction();
    for (int i = 1; i <= accounts; ++i)
        db.Exec(q,
                QStringLiteral("INSERT INTO t_operator (OperID, OperName, Type, DeptID, UseFlag, "
                               "OperSex, Password) VALUES (?, ?, 1, '01', 1, 1, ?)"),
                {AccountId(i), QStringLiteral("bench %1").arg(i), hash});
    db.Db().commit();
}

struct TFanout {
    double DeliveriesPerS = 0;
    double P99Ms = 0;
    double ServerCpuS = 0;
    double LoopCpuS = 0; // of that, the event-loop thread
    qint64 Deliveries = 0;
    double ReaderCpuS = 0; // the benchmark's own reader threads
    double SenderCpuS = 0;
};

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Rooms 1… of `members` consecutive connections each; the first of each room's connections sends
// `messages` messages, at most `window` of them not yet received by every member of the room,
// with `content` after each message's room, sequence number and time.
TFanout Fanout(TClients& conns, int rooms, int members, int messages, int window, int readers,
               const QString& content, qint64 serverPid) {
    std::vector<std::atomic<int>> received(size_t(rooms) * size_t(messages));
    std::vector<std::atomic<int>> complete(static_cast<size_t>(rooms));
    std::atomic<int> completeAll{0};
    // Each reader keeps its own figures, on a cache line of its own.
    struct alignas(64) TReaderFigures {
        std::vector<qint64> Latencies;
        qint64 Last = 0;
    };
    std::vector<TReaderFigures> figures(size_t(qMax(1, readers)));
    auto onPacket = [&](size_t reader, std::string_view p) {
        if (Code(p) != protocol::SEND_MES)
            return;
        const size_t at = p.find("seq#");
        if (at == std::string_view::npos)
            return;
        long long room = -1, seq = -1, when = 0;
        const char* c = p.data() + at + 4;
        const char* end = p.data() + p.size();
        for (long long* field : {&room, &seq, &when}) {
            const auto [next, error] = std::from_chars(c, end, *field);
            if (error != std::errc() || next == end)
                return;
            c = next + 1;
        }
        if (room < 0 || room >= rooms || seq < 0 || seq >= messages)
            return;
        const qint64 now = NowNs();
        figures[reader].Latencies.push_back(now - when);
        figures[reader].Last = now;
        if (received[size_t(room * messages + seq)].fetch_add(1) + 1 == members) {
            complete[size_t(room)].fetch_add(1);
            completeAll.fetch_add(1);
        }
    };
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    std::vector<double> readerCpu(size_t(qMax(1, readers)));
    for (int r = 0; r < readers; ++r) {
        const int epoll = conns.Shard(r, readers);
        threads.emplace_back([&, r, epoll] {
            const double before = ThreadCpuSeconds();
            while (!done)
                conns.Poll(
                    20, [&](int, std::string_view p) { onPacket(size_t(r), p); }, epoll);
            readerCpu[size_t(r)] = ThreadCpuSeconds() - before;
            ::close(epoll);
        });
    }
    const double cpuBefore = CpuSeconds(serverPid);
    const double loopBefore = CpuSeconds(serverPid, serverPid);
    const double senderBefore = ThreadCpuSeconds();
    std::vector<int> sent(size_t(rooms), 0);
    qint64 firstSend = 0;
    while (completeAll < rooms * messages) {
        CheckDeadline();
        bool any = false;
        for (int room = 0; room < rooms; ++room) {
            int& n = sent[size_t(room)];
            if (n >= messages || n - complete[size_t(room)] >= window)
                continue;
            any = true;
            const qint64 now = NowNs();
            if (firstSend == 0)
                firstSend = now;
            conns.Send(
                room * members,
                Packet(protocol::SEND_MES,
                       wire::TJsonWriter()
                           .Add("roomid", room + 1)
                           .Add("content",
                                QStringLiteral("seq#%1 %2 %3 ").arg(room).arg(n).arg(now) + content)
                           .Add("font", "{\"name\":\"宋体\",\"size\":12}")
                           .Text()));
            ++n;
        }
        if (any)
            continue;
        if (readers == 0)
            conns.Poll(50, [&](int, std::string_view p) { onPacket(0, p); });
        else
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    TFanout f;
    f.ServerCpuS = CpuSeconds(serverPid) - cpuBefore;
    f.LoopCpuS = CpuSeconds(serverPid, serverPid) - loopBefore;
    f.SenderCpuS = ThreadCpuSeconds() - senderBefore;
    done = true;
    for (std::thread& t : threads)
        t.join();
    for (double cpu : readerCpu)
        f.ReaderCpuS += cpu;
    std::vector<qint64> all;
    qint64 last = 0;
    for (const TReaderFigures& r : figures) {
        all.insert(all.end(), r.Latencies.begin(), r.Latencies.end());
        last = std::max(last, r.Last);
    }
    std::sort(all.begin(), all.end());
    f.Deliveries = qint64(all.size());
    f.DeliveriesPerS = double(all.size()) / (double(last - firstSend) / 1e9);
    f.P99Ms = double(all[all.size() * 99 / 100]) / 1e6;
    return f;
}

// Starts vornex-chatd with `args` (and an ephemeral chat port) and returns its port; the HTTP
// publisher's goes to `httpPort` when it runs.
int StartServer(QProcess& server, const QString& program, QStringList args,
                int* httpPort = nullptr) {
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The server ends with the benchmark, however that ends.
    server.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    GServers.push_back(&server);
    server.start(program, args << QStringLiteral("--listen") << QStringLiteral("127.0.0.1:0"));
    if (!server.waitForStarted(10000) || !server.waitForReadyRead(20000))
        Fail("the server did not start");
    QString line = QString::fromLocal8Bit(server.readLine()).trimmed();
    if (line.startsWith(QLatin1String("http ")) && httpPort) {
        *httpPort = line.section(QLatin1Char(':'), -1).toInt();
        if (!server.canReadLine() && !server.waitForReadyRead(20000))
            Fail("the server did not start");
        line = QString::fromLocal8Bit(server.readLine()).trimmed();
    }
    if (!line.startsWith(QLatin1String("listening ")))
        Fail("unexpected server output");
    return line.section(QLatin1Char(':'), -1).toInt();
}

void Stop(QProcess& server) {
    server.terminate();
    server.waitForFinished(10000);
    GServers.erase(std::remove(GServers.begin(), GServers.end(), &server), GServers.end());
}

// The sender (connection 0, on the first node) sends `Missed` messages while Redis is away; the
// seconds from Redis's return until the members on the other nodes have them all.
double ClusterCatchup(TClients& room, TRedisProcess& redis, const QString& content) {
    const int members = int(room.Size());
    std::vector<std::atomic<int>> got(static_cast<size_t>(members));
    std::atomic<int> ownDone{0}, othersDone{0}, ownGot{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int r = 0; r < ReaderThreads; ++r) {
        const int epoll = room.Shard(r, ReaderThreads);
        threads.emplace_back([&, epoll] {
            while (!done)
                room.Poll(
                    20,
                    [&](int index, std::string_view p) {
                        if (Code(p) != protocol::SEND_MES ||
                            p.find("miss#") == std::string_view::npos)
                            return;
                        const bool own = index % ClusterNodes == 0;
                        if (own)
                            ownGot.fetch_add(1);
                        if (got[size_t(index)].fetch_add(1) + 1 == Missed)
                            (own ? ownDone : othersDone).fetch_add(1);
                    },
                    epoll);
            ::close(epoll);
        });
    }
    const int ownMembers = (members + ClusterNodes - 1) / ClusterNodes;
    redis.Kill();
    QThread::msleep(500); // every node has noticed
    for (int sent = 0; sent < Missed; ++sent) {
        // The sender's own node hands them out at once: a window keeps its members' queues short.
        while (qint64(sent) * ownMembers - ownGot > qint64(FullWindow) * ownMembers) {
            CheckDeadline();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        room.Send(0, Packet(protocol::SEND_MES,
                            wire::TJsonWriter()
                                .Add("roomid", 1)
                                .Add("content", QStringLiteral("miss#%1 ").arg(sent) + content)
                                .Add("font", "{\"name\":\"宋体\",\"size\":12}")
                                .Text()));
    }
    while (ownDone < ownMembers) {
        CheckDeadline();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const qint64 back = NowNs();
    if (!redis.Start())
        Fail(qPrintable(redis.Error()));
    while (othersDone < members - ownMembers) {
        CheckDeadline();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double seconds = double(NowNs() - back) / 1e9;
    done = true;
    for (std::thread& t : threads)
        t.join();
    return seconds;
}

void ClusterFanout(const QString& program, const QString& ini, const QString& content) {
    if (!TRedisProcess::Installed() || !TPostgresProcess::Installed()) {
        std::printf("cluster figures left out: %s\n",
                    qPrintable(TRedisProcess::Installed() ? TPostgresProcess::MissingText()
                                                          : TRedisProcess::MissingText()));
        return;
    }
    TRedisProcess redis(true);
    TPostgresProcess& postgres = TPostgresProcess::Shared();
    if (!redis.Ok() || !postgres.Ok())
        Fail(qPrintable(redis.Ok() ? postgres.Error() : redis.Error()));
    TServerSettings settings;
    settings.PostgresUrl = postgres.CreateDatabase(QStringLiteral("bench"));
    settings.DatabasePassword = postgres.Password();
    Seed(settings, RoomMembers);
    // The nodes read both passwords from their settings, never from the command line.
    QFile base(ini);
    QFile nodeIni(ini + QStringLiteral(".cluster"));
    if (!base.open(QIODevice::ReadOnly) || !nodeIni.open(QIODevice::WriteOnly))
        Fail("cannot write the nodes' settings file");
    nodeIni.write(base.readAll() + "[Database]\r\nPassword=" + postgres.Password().toUtf8() +
                  "\r\n[Cluster]\r\nPassword=" + redis.Password().toUtf8() + "\r\n");
    nodeIni.close();
    std::vector<std::unique_ptr<QProcess>> nodes;
    std::vector<int> ports;
    for (int n = 0; n < ClusterNodes; ++n) {
        nodes.push_back(std::make_unique<QProcess>());
        ports.push_back(
            StartServer(*nodes.back(), program,
                        {QStringLiteral("--config"), nodeIni.fileName(), QStringLiteral("--db"),
                         settings.PostgresUrl, QStringLiteral("--cluster"), redis.Url()}));
    }
    QThread::msleep(500); // every node has reached Redis
    TClients room(ports[0]);
    for (int i = 0; i < RoomMembers; ++i)
        room.Open(1, ports[size_t(i % ClusterNodes)]);
    room.LoginAll(1);
    room.EnterAll(1, true);
    const TFanout f = Fanout(room, 1, RoomMembers, Messages, FullWindow, ReaderThreads, content,
                             nodes[0]->processId());
    std::printf("figure: cluster_fanout_deliveries_per_s %.0f deliveries/s\n", f.DeliveriesPerS);
    std::printf("figure: cluster_fanout_p99_ms %.2f ms\n", f.P99Ms);
    std::fflush(stdout);
    std::printf("figure: cluster_catchup_s %.3f s\n", ClusterCatchup(room, redis, content));
    std::fflush(stdout);
    room.CloseAll();
    for (auto& node : nodes)
        Stop(*node);
}

double Seconds(qint64 fromNs) {
    return double(NowNs() - fromNs) / 1e9;
}

// On a server of its own, started for it: 10,000 connections log in at once, each asking for its
// contact list after its answer.
void LoginStorm(const QString& program, const QStringList& args, int firstAccount) {
    QProcess server;
    const int port = StartServer(server, program, args);
    const qint64 pid = server.processId();
    QThread::msleep(300);
    const long before = RssKib(pid);
    const double cpuBefore = CpuSeconds(pid);
    {
        TClients many(port);
        many.Open(ManyLogins);
        const qint64 t0 = NowNs();
        many.LoginAll(firstAccount, true);
        const double took = Seconds(t0);
        const double cpu = CpuSeconds(pid) - cpuBefore;
        many.Poll(500);
        QThread::msleep(500);
        many.Poll(100);
        std::printf("figure: logins_10000_s %.3f s\n", took);
        std::printf("figure: login_total_cpu_ms %.3f ms\n", cpu * 1000 / ManyLogins);
        std::printf("figure: server_idle_kib_per_conn_10000 %.2f KiB\n",
                    double(RssKib(pid) - before) / ManyLogins);
        std::fflush(stdout);
    }
    Stop(server);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur < ManyLogins + 200)
        Fail("the hard limit of open files is too low for 10,000 connections (ulimit -Hn)");

    QTemporaryDir dir;
    const QString dbFile = dir.filePath(QStringLiteral("bench.db"));
    TServerSettings settings;
    settings.DatabaseFile = dbFile;
    Seed(settings, Accounts);
    QFile ini(dir.filePath(QStringLiteral("bench.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        Fail("cannot write the settings file");
    // Entries replay nothing. Every bench client comes from one address: the login queue takes
    // them all.
    ini.write("[Server]\r\nReplayCount=0\r\nReplayInstructionCount=0\r\n"
              "IdleTimeout=600\r\nLoginTimeout=600\r\n"
              "MaxPendingLogins=100000\r\nMaxPendingLoginsPerAddress=100000\r\n"
              // The sender goes as fast as the server takes it.
              "[Flood]\r\nRoomCustomer=0,0,0,0\r\n");
    ini.close();

    QString program = qEnvironmentVariable("VX_BIN_DIR");
    program =
        (program.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")
                           : program) +
        QStringLiteral("/vornex-chatd");
    const QStringList args{QStringLiteral("--config"), ini.fileName(), QStringLiteral("--db"),
                           dbFile};
    int account = 1;
    LoginStorm(program, args, account);
    if (qEnvironmentVariableIntValue("VX_BENCH_LOGIN_ONLY") == 1)
        return 0;
    account += ManyLogins;
    QProcess server;
    int httpPort = 0;
    const int port = StartServer(
        server, program,
        args + QStringList{QStringLiteral("--http"), QStringLiteral("127.0.0.1:0")}, &httpPort);
    const qint64 pid = server.processId();
    QThread::msleep(300);

    {
        TClients first(port), second(port);
        first.Open(IdleConnections);
        first.LoginAll(account);
        account += IdleConnections;
        first.Poll(500);
        const long before = RssKib(pid);
        const double loopBefore = CpuSeconds(pid, pid);
        second.Open(IdleConnections);
        second.LoginAll(account, true);
        account += IdleConnections;
        const double loopCpu = CpuSeconds(pid, pid) - loopBefore;
        second.Poll(500);
        QThread::msleep(500);
        second.Poll(100);
        const long after = RssKib(pid);
        std::printf("figure: server_idle_kib_per_conn %.2f KiB\n",
                    double(after - before) / IdleConnections);
        std::printf("figure: login_cpu_ms %.3f ms\n", loopCpu * 1000 / IdleConnections);
        std::fflush(stdout);
    }
    QThread::msleep(500);

    // About 200 bytes in GBK: 100 Chinese characters.
    const QString chinese =
        QString(QStringLiteral("今日行情分析：铜价震荡上行，关注支撑位与压力位的突破情况。"))
            .repeated(4)
            .left(100);
    {
        TClients rooms(port);
        rooms.Open(SmallRooms * SmallRoomMembers);
        rooms.LoginAll(account);
        account += SmallRooms * SmallRoomMembers;
        rooms.EnterRooms(SmallRoomMembers);
        const TFanout f = Fanout(rooms, SmallRooms, SmallRoomMembers, SmallRoomMessages,
                                 SmallRoomWindow, ReaderThreads, chinese, pid);
        std::printf("figure: rooms100_deliveries_per_s %.0f deliveries/s\n", f.DeliveriesPerS);
        std::printf("figure: rooms100_p99_ms %.2f ms\n", f.P99Ms);
        std::printf("figure: rooms100_cpu_us_per_delivery %.3f us\n",
                    f.ServerCpuS * 1e6 / double(f.Deliveries));
        std::printf("rooms100 server: event loop %.3f us per delivery, other threads %.3f us\n",
                    f.LoopCpuS * 1e6 / double(f.Deliveries),
                    (f.ServerCpuS - f.LoopCpuS) * 1e6 / double(f.Deliveries));
        std::printf("rooms100 load generator: readers %.3f us per delivery on %d threads, sender "
                    "%.3f us per delivery, %.2f s wall\n",
                    f.ReaderCpuS * 1e6 / double(f.Deliveries), ReaderThreads,
                    f.SenderCpuS * 1e6 / double(f.Deliveries),
                    double(f.Deliveries) / f.DeliveriesPerS);
        std::printf("room history: one transaction per event-loop pass, on a writer thread; a "
                    "kill -9 loses at most the batches not yet written\n");
        std::fflush(stdout);
    }
    QThread::msleep(1000);

    {
        TClients room(port);
        room.Open(Members);
        room.LoginAll(account);
        account += Members;
        room.EnterAll(1, true);
        const TFanout f = Fanout(room, 1, Members, Messages, Window, 0, QString(), pid);
        std::printf("figure: fanout_deliveries_per_s %.0f deliveries/s\n", f.DeliveriesPerS);
        std::printf("figure: fanout_p99_ms %.2f ms\n", f.P99Ms);
        std::fflush(stdout);
    }
    QThread::msleep(500);

    TClients room(port);
    room.Open(RoomMembers);
    room.LoginAll(account);
    qint64 t0 = NowNs();
    room.EnterAll(1, false);
    std::printf("figure: room_enter_1000_s %.3f s\n", Seconds(t0));
    room.ExitAll(1);
    t0 = NowNs();
    room.EnterAll(1, true);
    std::printf("figure: room_enter_1000_waited_s %.3f s\n", Seconds(t0));
    std::fflush(stdout);

    const TFanout f =
        Fanout(room, 1, RoomMembers, Messages, FullWindow, ReaderThreads, chinese, pid);
    std::printf("figure: fanout_full_deliveries_per_s %.0f deliveries/s\n", f.DeliveriesPerS);
    std::printf("figure: fanout_full_p99_ms %.2f ms\n", f.P99Ms);
    std::printf("figure: fanout_cpu_us_per_delivery %.3f us\n",
                f.ServerCpuS * 1e6 / double(f.Deliveries));
    std::fflush(stdout);
    room.CloseAll();
    QThread::msleep(500);

    {
        TClients web(port);
        web.Open(RoomMembers, httpPort, true);
        web.LoginAll(account + RoomMembers);
        web.EnterAll(1, true);
        const TFanout w =
            Fanout(web, 1, RoomMembers, Messages, FullWindow, ReaderThreads, chinese, pid);
        std::printf("figure: ws_fanout_deliveries_per_s %.0f 1/s\n", w.DeliveriesPerS);
        std::printf("figure: ws_fanout_p99_ms %.2f ms\n", w.P99Ms);
        std::printf("figure: ws_fanout_cpu_us_per_delivery %.3f us\n",
                    w.ServerCpuS * 1e6 / double(w.Deliveries));
        std::fflush(stdout);
    }
    Stop(server);
    ClusterFanout(program, ini.fileName(), chinese);
    return 0;
}
