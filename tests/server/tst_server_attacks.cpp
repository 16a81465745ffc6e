// The server under attack from the loopback: login floods, garbage streams, a reconnect storm
// against the log, and a burst of connections at the listen queue. Attackers are raw sockets
// from 127.0.0.1; the real user comes from 127.0.0.2.

#include "TestServer.h"
#include "link/uProtocolConstant.h"
#include "link/uProtocolData.h"
#include "link/uWireJson.h"
#include "shell/uGbk.h"
#include "uChatServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace protocol;

namespace {

const QHostAddress RealUser(QStringLiteral("127.0.0.2"));

// Builds the bytes of one complete packet. The zero is given with its length, because appending
// the literal "\0" would add nothing.
QByteArray Packet(int code, const QString& inner) {
    return gbk::Encode(BuildProtocolData(code, inner)) + QByteArray(1, '\0');
}

// Each number gives another user id (x0, x1, ...), so the flood does not repeat an account.
QByteArray BogusLogin(int n) {
    return Packet(LOGIN, wire::TJsonWriter()
                             .Add("userid", QStringLiteral("x%1").arg(n))
                             .Add("userpwd", "guess")
                             .Text());
}

// Raw connections, closed at the end.
class TRawSockets {
public:
    ~TRawSockets() {
        for (int fd : FFds)
            ::close(fd);
    }
    // Connects from 127.0.0.`host`; with `wait` false the connect may still be under way.
    int Open(quint16 port, int host = 1, bool wait = true) {
        // Plain descriptors need no event loop on this side, so a test can open thousands in one
        // go. A blocking connect returns although the server has not accepted yet, since the
        // kernel completes the handshake through the listen queue.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK - 1 + quint32(host));
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        // Set before connect when not waiting, so that connect returns with EINPROGRESS, and after
        // it otherwise, so that only the later sends are non-blocking.
        if (!wait)
            fcntl(fd, F_SETFL, O_NONBLOCK);
        const int r = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        if (r != 0 && !(errno == EINPROGRESS && !wait))
            qFatal("connect: %s", strerror(errno));
        if (wait)
            fcntl(fd, F_SETFL, O_NONBLOCK);
        FFds.push_back(fd);
        return fd;
    }
    // Sends what the socket takes now.
    static void Push(int fd, const QByteArray& bytes) {
        // A full socket buffer cuts the data short, which the callers accept. MSG_NOSIGNAL turns
        // writing to a closed link into an error instead of a SIGPIPE that would end the test.
        [[maybe_unused]] const ssize_t n =
            ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    }
    // `fd` must come from Open and not have been closed yet, as erase needs an element that was
    // found. Dropping it from the list keeps the destructor from closing a number the system has
    // since given to another file.
    void Close(int fd) {
        ::close(fd);
        FFds.erase(std::find(FFds.begin(), FFds.end(), fd));
    }
    // Whether the server has closed the connection (what it sent is read and dropped).
    static bool ClosedByServer(int fd) {
        char buf[65536];
        for (;;) {
            // 0 is an orderly close, and an error other than "nothing to read" (a reset, for
            // instance) counts as closed too. Received data only leads to another read, until the
            // socket is empty or ended.
            const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                return true;
            if (n < 0)
                return false;
        }
    }
    const std::vector<int>& Fds() const { return FFds; }

private:
    std::vector<int> FFds;
};

// Counts the marker in the current log and in the one moved aside, so entries are still found
// after a move. A file that does not exist adds nothing.
int LogEntries(const QString& dir) {
    int entries = 0;
    for (const char* name : {"/Log.txt", "/Log.txt.1"}) {
        QFile log(dir + QLatin1String(name));
        if (log.open(QIODevice::ReadOnly))
            entries += int(log.readAll().count("[vornex-chatd]:"));
    }
    return entries;
}

} // namespace

class TestAttacks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Both ends of a link live in this process, so 3,000 links need about 6,000 descriptors.
        // The soft limit is raised to the hard one, and the run stops here if even that is too
        // low.
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        QVERIFY(limit.rlim_cur > 8000);
    }

    void aRealLoginIsAnsweredDuringALoginFlood_data() {
        QTest::addColumn<int>("flood");
        QTest::addColumn<bool>("close"); // each bogus link closes right after its login
        QTest::newRow("3,000 bogus logins at once") << 3000 << false;
        QTest::newRow("2,000 connect-login-close cycles") << 2000 << true;
    }

    void aRealLoginIsAnsweredDuringALoginFlood() {
        QFETCH(int, flood);
        QFETCH(bool, close);
        // Checks as costly as in production.
        TTestServer server([](TServerSettings& s) { s.PasswordIterations = 60000; });
        TRawSockets bogus;
        auto attack = [&](int from, int to) {
            // The server shares this thread, so in the variant that keeps its links open the event
            // loop gets a turn every 100 connections to accept some of them.
            for (int i = from; i < to; ++i) {
                const int fd = bogus.Open(server.Port());
                TRawSockets::Push(fd, BogusLogin(i));
                if (close)
                    bogus.Close(fd);
                else if (i % 100 == 0)
                    QCoreApplication::processEvents();
            }
        };
        // The real login is sent between the halves: with a flood of 3000, bogus logins 0 to 1499
        // come before it and 1500 to 2999 after it.
        attack(0, flood / 2);
        TRawClient real(server.Port(), RealUser);
        QElapsedTimer waited;
        waited.start();
        real.Send(
            LOGIN,
            wire::TJsonWriter().Add("userid", "kh01").Add("userpwd", TTestServer::Password).Text());
        attack(flood / 2, flood);
        const auto answer = real.Wait(LOGIN, 10000);
        QVERIFY(answer);
        QCOMPARE(wire::Int(*answer, QLatin1String("errorid")), 0);
        qInfo("a real login waited %lld ms", waited.elapsed());
        // The clock started before the second half was sent, so the limit covers the time spent on
        // that as well.
        QVERIFY(waited.elapsed() < 2000);
    }

    void garbageStreamsAreClosedAndOthersAreServed() {
        TTestServer server;
        TRawClient good(server.Port(), RealUser);
        QVERIFY(good.Join(QStringLiteral("kh01")));
        TRawSockets garbage;
        const QByteArray empties(256 * 1024, '\0'); // one empty packet after another
        for (int i = 0; i < 32; ++i)
            TRawSockets::Push(garbage.Open(server.Port()), empties);
        std::vector<qint64> trips;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            QVERIFY(good.Sync());
            trips.push_back(t.elapsed());
        }
        // The median, element 10 of the 20 sorted times, keeps a single slow trip from failing the
        // test.
        std::sort(trips.begin(), trips.end());
        qInfo("round trip median %lld ms", trips[trips.size() / 2]);
        QVERIFY(trips[trips.size() / 2] < 200);
        // Checked after the round trips, so the good user is measured while the garbage is being
        // handled.
        for (int fd : garbage.Fds())
            QTRY_VERIFY_WITH_TIMEOUT(TRawSockets::ClosedByServer(fd), 5000);
    }

    void malformedPacketsCloseALink_data() {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<int>("packets");
        QTest::addColumn<bool>("closed");
        // The rows stand one packet below each limit and right on it, so a limit off by one fails
        // a row. The 2 and the row names are fixed text and have to follow if the constants
        // change.
        QTest::newRow("2 before login") << false << 2 << false;
        QTest::newRow("3 before login") << false << TChatServer::MaxMalformedBeforeLogin << true;
        QTest::newRow("31 after login") << true << TChatServer::MaxMalformed - 1 << false;
        QTest::newRow("32 after login") << true << TChatServer::MaxMalformed << true;
    }

    void malformedPacketsCloseALink() {
        QFETCH(bool, loggedIn);
        QFETCH(int, packets);
        QFETCH(bool, closed);
        TTestServer server;
        TRawClient client(server.Port());
        if (loggedIn)
            QVERIFY(client.Join(QStringLiteral("kh01")));
        QByteArray bad;
        // Length 9 takes in the literal's closing zero after the 8 characters, which makes each
        // copy a packet of its own.
        for (int i = 0; i < packets; ++i)
            bad += QByteArray("not json", 9);
        client.SendBytes(bad);
        if (closed) {
            QVERIFY(client.WaitDisconnected());
            return;
        }
        // The link has to be still usable, not just open: a login on it must succeed after the bad
        // packets.
        if (!loggedIn)
            QCOMPARE(client.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
        QVERIFY(client.Sync());
    }

    void theLogStaysSmallInAReconnectStorm_data() {
        QTest::addColumn<int>("addresses");
        QTest::addColumn<int>("logMaxKB");
        QTest::addColumn<int>("maxEntries");
        QTest::newRow("one address") << 1 << 10240 << 5;
        QTest::newRow("forty addresses") << 40 << 10240 << 30;
        QTest::newRow("moved aside at 2 KB") << 40 << 2 << 30;
    }

    void theLogStaysSmallInAReconnectStorm() {
        QFETCH(int, addresses);
        QFETCH(int, logMaxKB);
        QFETCH(int, maxEntries);
        TTestServer server([&](TServerSettings& s) { s.LogMaxKB = logMaxKB; });
        TRawSockets storm;
        // Three malformed packets of 9, 4 and 4 bytes, each with its zero; the 18th byte is the
        // literal's own closing zero. This is enough to get a link closed before login.
        const QByteArray bad("not json\0{{{\0[1,\0", 18);
        for (int round = 0; round < 10; ++round) {
            for (int a = 0; a < addresses; ++a) {
                const int fd = storm.Open(server.Port(), 10 + a);
                TRawSockets::Push(fd, bad);
            }
            // Waiting for the closes makes the next round a true reconnect. Sockets of earlier
            // rounds are still in the list and simply report closed again.
            for (int fd : storm.Fds())
                QTRY_VERIFY_WITH_TIMEOUT(TRawSockets::ClosedByServer(fd), 5000);
        }
        const int entries = LogEntries(server.Dir());
        qInfo("%d log entries for %d bad packets", entries, 10 * addresses * 3);
        QVERIFY(entries >= 1);
        // With forty addresses, 10 rounds make 400 links and 1,200 bad packets, for which 30
        // entries at most may be written.
        QVERIFY(entries <= maxEntries);
        // Applies to the 2 KB row only: the log must have been moved aside, and the current file
        // may not exceed 2,048 bytes.
        if (logMaxKB < 1024) {
            QVERIFY(QFile::exists(server.Dir() + QStringLiteral("/Log.txt.1")));
            QVERIFY(QFileInfo(server.Dir() + QStringLiteral("/Log.txt")).size() <= logMaxKB * 1024);
        }
    }

    void aBurstOfConnectionsIsQueuedNotDropped() {
        TTestServer server;
        // The event loop does not turn here, so nothing is accepted: every connection has to
        // wait in the listen queue, which a small backlog would overflow into SYN retries.
        TRawSockets burst;
        for (int i = 0; i < 400; ++i)
            burst.Open(server.Port(), 1, false);
        std::vector<pollfd> fds;
        for (int fd : burst.Fds())
            fds.push_back({fd, POLLOUT, 0});
        QElapsedTimer t;
        t.start();
        int connected = 0;
        // Linux repeats an unanswered SYN after about a second, so a connection that was dropped
        // at first cannot make it within these 500 ms.
        while (t.elapsed() < 500) {
            ::poll(fds.data(), nfds_t(fds.size()), 50);
            // poll rewrites the result of every entry, so this is a full count each time and not a
            // sum over the rounds.
            connected = int(std::count_if(fds.begin(), fds.end(),
                                          [](const pollfd& p) { return p.revents & POLLOUT; }));
            if (connected == int(fds.size()))
                break;
        }
        QCOMPARE(connected, 400);
        // Only now does the event loop turn, and the server has to accept the whole queue.
        QTRY_COMPARE(server.Server().ConnectionCount(), 400);
    }
};

QTEST_GUILESS_MAIN(TestAttacks)
#include "tst_server_attacks.moc"
