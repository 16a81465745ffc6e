// The HTTP publisher against hostile clients (slow, oversized, too many from one address), the
// headers that keep users' files from running as pages, and the WebSocket hand-off.

#include "net/uHttpPublisher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A plain blocking socket to the publisher, reads timing out after 10 s.
int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port and address go into sockaddr_in in network byte order, hence htons and htonl.
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const timeval wait{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    // Failure is reported as -1 with the descriptor already closed, so a caller has nothing to
    // clean up but must test the result before using it.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// What one connection brought back. A default-constructed value, with no bytes and Closed false,
// is also what a failed connect yields, so a test that requires Closed fails on it too.
struct TExchange {
    QByteArray Answer;
    bool Closed = false; // the server ended the connection (not a read timing out)
};

// Reads what the server sends on `fd` until it closes the connection or stays silent for 10 s.
TExchange ReadAll(int fd) {
    TExchange out;
    char buffer[65536];
    for (;;) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            out.Answer.append(buffer, got);
            continue;
        }
        // recv returns 0 when the peer closes in order. A reset counts as closing as well, because
        // the kernel sends one when a server closes a socket with request bytes still unread,
        // which is usual for a refused large request. A timeout sets errno to EAGAIN and leaves
        // Closed false. Bytes received before the end stay in Answer.
        out.Closed = got == 0 || errno == ECONNRESET;
        return out;
    }
}

// Sends `request` (from a thread of its own, as the server may answer before it is all sent)
// and reads the answer.
TExchange Exchange(int port, const QByteArray& request) {
    const int fd = Connect(port);
    if (fd < 0)
        return {};
    // The thread reads the caller's `request` by reference, so it has to be joined before this
    // function returns.
    std::thread sender([fd, &request] {
        for (qsizetype sent = 0; sent < request.size();) {
            // MSG_NOSIGNAL turns a send to a closed connection into an error return. Without it
            // SIGPIPE would end the whole test program as soon as the publisher refused a request
            // early.
            const ssize_t n =
                send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            // send may take only part of the data, so the loop goes on from the first unsent byte.
            sent += n;
        }
    });
    TExchange out = ReadAll(fd);
    // The order matters here: shutdown wakes a sender still blocked because the server stopped
    // reading, join then can't hang, and close comes last so that the descriptor's number can't be
    // reused while the thread still sends on it.
    shutdown(fd, SHUT_RDWR);
    sender.join();
    close(fd);
    return out;
}

// Asks for the connection to be closed after the answer; on a kept connection ReadAll would sit
// out its 10 s timeout. The path goes out exactly as given, with no normalising or escaping, which
// lets tests send "..", "%00" and the like.
QByteArray Get(int port, const QByteArray& path) {
    return Exchange(port, "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
        .Answer;
}

// The value of header `name` in a raw answer, empty when it has none.
QByteArray HeaderOf(const QByteArray& answer, const QByteArray& name) {
    // Only the part before the blank line is searched, so body text that looks like a header can't
    // match.
    const QByteArray head = answer.left(answer.indexOf("\r\n\r\n"));
    // Names are compared without regard to case, and the colon is part of the match, so
    // "Connection" doesn't match a longer name that begins with it. For "Content-Type:
    // text/html\r" the name has 12 characters, mid(13) leaves " text/html\r", and trimmed drops
    // the space and the '\r' that splitting at '\n' leaves behind. The first match wins.
    for (const QByteArray& line : head.split('\n'))
        if (line.toLower().startsWith(name.toLower() + ':'))
            return line.mid(name.size() + 1).trimmed();
    return {};
}

// The resident memory of this process in kB, from the VmRSS line of Linux's /proc. "VmRSS:   5120
// kB" loses its 6-character label, is trimmed to "5120 kB" and gives 5120. The publisher runs
// inside the test process, so its memory is included. The result is 0 when the file or the line is
// missing.
qint64 ResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Creates the missing folders first, then writes the file, which is flushed and closed when `file`
// goes out of scope. A failing QVERIFY in here returns from this helper only; the test is marked
// as failed but the caller runs on.
void WriteFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Connections that have sent the start of a request and add one byte a second while the test
// waits in the event loop; from 127.0.0.2 to 127.0.0.5 in turn, below the cap of one address.
class TTricklers {
public:
    TTricklers(int port, int count,
               const QByteArray& start = "GET / HTTP/1.1\r\nHost: x\r\nX-Slow: ") {
        for (int i = 0; i < count; ++i) {
            auto* socket = new QTcpSocket;
            socket->bind(QHostAddress(QHostAddress(QHostAddress::LocalHost).toIPv4Address() + 2 +
                                      quint32(i % 4)));
            // Connecting is asynchronous, and the write that follows is buffered until the
            // connection stands. Nothing moves before the test enters the event loop.
            socket->connectToHost(QHostAddress::LocalHost, quint16(port));
            socket->write(start);
            FSockets.emplace_back(socket);
        }
        // The timer fires only while events are processed. During a blocking call such as Get or
        // Exchange on the test's thread the trickle stands still, so tests that need it running
        // must wait with qWait or qWaitFor.
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            for (const auto& socket : FSockets)
                socket->write("a");
        });
        FTimer.start(1000);
    }
    // Counts by the client side's state, which learns of a close by the server only once the event
    // loop has handled it. Poll it through qWaitFor rather than after a blocking call.
    int Open() const {
        return int(std::count_if(FSockets.begin(), FSockets.end(), [](const auto& s) {
            return s->state() == QAbstractSocket::ConnectedState;
        }));
    }

private:
    std::vector<std::unique_ptr<QTcpSocket>> FSockets;
    QTimer FTimer;
};

const QByteArray SampleKey = "dGhlIHNhbXBsZSBub25jZQ=="; // RFC 6455's example

// Each line in `extraHeaders` must bring its own "\r\n", since only the blank line that ends the
// headers is added here.
QByteArray Upgrade(const QByteArray& extraHeaders) {
    return "GET /ws?room=r1 HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" +
           extraHeaders + "\r\n";
}

} // namespace

// The tests share one folder, FRoot, filled once by initTestCase and not changed afterwards.
// Nearly everything else is local to a test, above all the publisher, so limits and open
// connections don't carry over from one test to the next.
class TestPublisher : public QObject {
    Q_OBJECT

    QTemporaryDir FRoot;

    // Gives a publisher on loopback with the limits already set when it starts. Port 0 lets the
    // system choose a free port, so tests have to ask Port() for it. "tok-1" is the token the form
    // requests send as their Bearer value. A failed start is only logged here; the test then fails
    // at its first connection.
    std::unique_ptr<THttpPublisher> Start(const THttpPublisher::TLimits& limits = {}) {
        auto http =
            std::make_unique<THttpPublisher>(FRoot.path(), QStringLiteral("tok-1"),
                                             [](const QString&, const QString&, const QString&) {});
        http->SetLimits(limits);
        QString error;
        if (!http->Start(QStringLiteral("127.0.0.1"), 0, &error))
            qWarning("%s", qPrintable(error));
        return http;
    }

private slots:
    // QtTest runs this once before the tests. The files cover a page of the site, a picture,
    // active content lying among the pictures, and shared files. The last name holds Chinese
    // characters, a space and quotes, which can't all go unchanged into a quoted header value.
    void initTestCase() {
        WriteFile(FRoot.filePath(QStringLiteral("index.html")), "<p>home</p>");
        WriteFile(FRoot.filePath(QStringLiteral("images/a.png")), "PNGDATA");
        WriteFile(FRoot.filePath(QStringLiteral("images/page.html")), "<script>1</script>");
        WriteFile(FRoot.filePath(QStringLiteral("images/drawing.svg")), "<svg/>");
        WriteFile(FRoot.filePath(QStringLiteral("ShareFiles/kh01/page.html")),
                  "<script>steal()</script>");
        WriteFile(FRoot.filePath(QStringLiteral("ShareFiles/kh01/报告 \"1\".pdf")), "%PDF");
    }

    void slowClientsDoNotHoldUpOthers() {
        const auto http = Start();
        TTricklers slow(http->Port(), 100);
        // Long enough for the connections to be made and for one tick of the 1 s timer.
        QTest::qWait(1500); // they are in and trickling
        QElapsedTimer clock;
        clock.start();
        // An asynchronous client is needed: the blocking Get would stop the event loop, and with
        // it the tricklers this test relies on.
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(http->Port()))));
        QVERIFY(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
        QCOMPARE(reply->readAll(), QByteArray("<p>home</p>"));
        // All 100 still being connected proves that the page was served beside them, not after
        // they had been dropped.
        QCOMPARE(slow.Open(), 100); // slow is not yet too slow
        delete reply;
    }

    // Each row is the start of a request that a byte a second can't finish in time. The headers
    // never reach their blank line, and the form announces 900 bytes but has sent the 3 of "to=",
    // leaving 897 seconds to go.
    void requestsMustArriveInTime_data() {
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("headers") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nX-Slow: ");
        QTest::newRow("a form") << QByteArray(
            "POST /sms/reply HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer tok-1\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 900\r\n\r\nto=");
    }

    void requestsMustArriveInTime() {
        QFETCH(QByteArray, start);
        THttpPublisher::TLimits limits;
        limits.RequestSeconds = 2;
        const auto http = Start(limits);
        TTricklers slow(http->Port(), 5, start);
        QTest::qWait(500);
        // Checked before the 2 s are up, so that the later count of 0 means connections that were
        // cut off and not ones that never came about.
        QCOMPARE(slow.Open(), 5);
        // A byte a second never lets the connection go idle, yet it is cut off.
        QVERIFY(QTest::qWaitFor([&] { return slow.Open() == 0; }, 10000));
        // The publisher must still serve others after cutting the slow ones off.
        QCOMPARE(Get(http->Port(), "/").left(12), QByteArray("HTTP/1.1 200"));
    }

    void oversizeHeadersAreRefused_data() {
        QTest::addColumn<QByteArray>("headers");
        QByteArray lines;
        // One line "X-A: b\r\n" is 8 bytes, so a million of them make exactly 8,000,000.
        lines.reserve(8'000'000);
        for (int i = 0; i < 1'000'000; ++i)
            lines += "X-A: b\r\n";
        QTest::newRow("a million header lines") << lines;
        QTest::newRow("a 1 MB header") << "X-Big: " + QByteArray(1 << 20, 'a') + "\r\n";
        // These 150 lines come to 1390 bytes in all (10 of 8, 90 of 9 and 50 of 10), so it is
        // their number and not their size that must get them refused.
        QByteArray many;
        for (int i = 0; i < 150; ++i)
            many += "X-" + QByteArray::number(i) + ": 1\r\n";
        QTest::newRow("150 short header lines") << many;
    }

    void oversizeHeadersAreRefused() {
        QFETCH(QByteArray, headers);
        const auto http = Start();
        // The refusal may arrive while megabytes are still being sent, which is why Exchange sends
        // and reads at the same time.
        const TExchange refused =
            Exchange(http->Port(), "GET / HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n");
        // Either status passes, as which of the limits or parsing rules strikes first is not what
        // is tested.
        QVERIFY2(refused.Answer.startsWith("HTTP/1.1 431") ||
                     refused.Answer.startsWith("HTTP/1.1 400"),
                 refused.Answer.left(40).constData());
        QVERIFY(refused.Closed);
        QCOMPARE(Get(http->Port(), "/").left(12), QByteArray("HTTP/1.1 200"));
    }

    void connectionsAreKept() {
        const auto http = Start();
        // Both requests go out in one piece. The first doesn't ask for a close, so under HTTP/1.1
        // the connection stays open for the second, whose "Connection: close" lets the read end
        // without a timeout. Ending in PNGDATA shows that the answers come in the order of the
        // requests.
        const QByteArray answers =
            Exchange(http->Port(),
                     "GET / HTTP/1.1\r\nHost: x\r\n\r\n"
                     "GET /images/a.png HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                .Answer;
        QCOMPARE(answers.count("HTTP/1.1 200 OK"), 2);
        QVERIFY(answers.endsWith("PNGDATA"));
    }

    void oversizeFormIsRefused() {
        const auto http = Start();
        // 24 bytes of fields plus 102,400 of content, 102,424 in all. The token and the length are
        // correct, so only the size is left as the reason to refuse.
        const QByteArray form = "to=kh01&phone=1&content=" + QByteArray(100 * 1024, 'a');
        const TExchange refused = Exchange(
            http->Port(), "POST /sms/reply HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer tok-1\r\n"
                          "Content-Length: " +
                              QByteArray::number(form.size()) + "\r\n\r\n" + form);
        QCOMPARE(refused.Answer.left(12), QByteArray("HTTP/1.1 413"));
        // The connection can't be kept after this: unread form data would be taken for the next
        // request.
        QVERIFY(refused.Closed);
    }

    void manyHeaderLinesKeepMemoryBounded() {
        const auto http = Start();
        QByteArray request = "GET / HTTP/1.1\r\nHost: x\r\n";
        request.reserve(8'100'000);
        for (int i = 0; i < 1'000'000; ++i)
            request += "X-A: b\r\n";
        request += "\r\n";
        // Measured after `request` is built, so that its 8 MB don't count as growth. The clients
        // share this one copy by reference.
        const qint64 before = ResidentKb();
        std::vector<std::thread> clients;
        std::atomic<int> refused{0};
        for (int i = 0; i < 14; ++i)
            clients.emplace_back([&] {
                if (Exchange(http->Port(), request).Closed)
                    ++refused;
            });
        for (auto& client : clients)
            client.join();
        // A client whose connect failed or whose read timed out doesn't count, so 14 means that
        // the server ended each connection itself.
        QCOMPARE(refused.load(), 14);
        const qint64 grown = ResidentKb() - before;
        // Holding all the requests whole would take 14 × 8,000,027 bytes, about 109,375 kB, which
        // is above the limit of 102,400 kB.
        QVERIFY2(grown < 100 * 1024, qPrintable(QStringLiteral("grew by %1 kB").arg(grown)));
    }

    void connectionsPerAddressAreCapped() {
        THttpPublisher::TLimits limits;
        limits.PerAddress = 4;
        const auto http = Start(limits);
        std::vector<int> held;
        for (int i = 0; i < 4; ++i) {
            held.push_back(Connect(http->Port()));
            QVERIFY(held.back() >= 0);
        }
        // connect returns once the kernel has queued the connection, which can be before the
        // publisher accepts and counts it.
        QTest::qWait(300); // accepted
        const TExchange over = Exchange(http->Port(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(over.Closed);
        // A connection over the cap is closed without any HTTP answer.
        QVERIFY(over.Answer.isEmpty());
        close(held.back());
        held.pop_back();
        // The publisher notices the freed place in its own time, so the request is repeated until
        // one gets through.
        QVERIFY(QTest::qWaitFor([&] { return Get(http->Port(), "/").startsWith("HTTP/1.1 200"); },
                                5000));
        for (int fd : held)
            close(fd);
    }

    // An empty `type` means the Content-Type isn't checked, while an empty `disposition` means
    // there must be no Content-Disposition. The files behind the two 404 rows for a page and a
    // drawing do exist, so these are refusals and not misses.
    void usersFilesNeverRunAsPages_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("disposition");
        QTest::newRow("the site's page")
            << QByteArray("/") << 200 << QByteArray("text/html") << QByteArray();
        QTest::newRow("a picture")
            << QByteArray("/images/a.png") << 200 << QByteArray("image/png") << QByteArray();
        QTest::newRow("a page among pictures")
            << QByteArray("/images/page.html") << 404 << QByteArray() << QByteArray();
        QTest::newRow("a drawing among pictures")
            << QByteArray("/images/drawing.svg") << 404 << QByteArray() << QByteArray();
        QTest::newRow("a shared page")
            << QByteArray("/ShareFiles/kh01/page.html") << 200 << QByteArray("text/html")
            << QByteArray("attachment; filename=\"page.html\"; filename*=UTF-8''page.html");
        // The plain filename replaces what a quoted ASCII value can't hold: the two Chinese
        // characters and both quotes become '_', the space stays, giving "__ _1_.pdf". filename*
        // carries the true name as percent-encoded UTF-8. The address says KH01 while the folder
        // on disk is kh01, and it must be found all the same.
        QTest::newRow("a shared file with a Chinese name")
            << QByteArray("/ShareFiles/KH01/%E6%8A%A5%E5%91%8A%20%221%22.pdf") << 200
            << QByteArray("application/pdf")
            << QByteArray("attachment; filename=\"__ _1_.pdf\"; "
                          "filename*=UTF-8''%E6%8A%A5%E5%91%8A%20%221%22.pdf");
        // Decoded and passed on as a C string, this path would end at the NUL and name
        // /images/a.png, which exists.
        QTest::newRow("a NUL in the path")
            << QByteArray("/images/a.png%00.html") << 404 << QByteArray() << QByteArray();
        QTest::newRow("nothing") << QByteArray("/missing") << 404 << QByteArray() << QByteArray();
    }

    void usersFilesNeverRunAsPages() {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, disposition);
        const auto http = Start();
        const QByteArray answer = Get(http->Port(), path);
        QCOMPARE(answer.left(12), "HTTP/1.1 " + QByteArray::number(status));
        // Required on the 404 answers too, not just on files.
        QCOMPARE(HeaderOf(answer, "X-Content-Type-Options"), QByteArray("nosniff"));
        if (!type.isEmpty())
            QCOMPARE(HeaderOf(answer, "Content-Type"), type);
        QCOMPARE(HeaderOf(answer, "Content-Disposition"), disposition);
    }

    // The web client's folder at /web/, under its policy; nothing of the FTP root through it,
    // nothing of the web folder outside it.
    void webClientIsPublishedAtWeb_data() {
        // An empty `body` is not compared. `policy` tells whether the web client's
        // Content-Security-Policy must be there; where it is false the header must be absent, so
        // the policy can't spill over to the rest of the site.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("policy");
        QTest::newRow("its page") << QByteArray("/web/") << 200 << QByteArray("<p>web</p>") << true;
        QTest::newRow("its script")
            << QByteArray("/web/app.js") << 200 << QByteArray("run()") << true;
        QTest::newRow("without the slash") << QByteArray("/web") << 301 << QByteArray() << false;
        // Both files asked for in this row and the next exist in FRoot, so a 404 shows that /web/
        // doesn't fall back to it.
        QTest::newRow("up into the FTP root")
            << QByteArray("/web/../index.html") << 404 << QByteArray() << false;
        QTest::newRow("the FTP root's pictures")
            << QByteArray("/web/images/a.png") << 404 << QByteArray() << false;
        QTest::newRow("the FTP root is still there")
            << QByteArray("/index.html") << 200 << QByteArray("<p>home</p>") << false;
    }

    void webClientIsPublishedAtWeb() {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, policy);
        QTemporaryDir web;
        WriteFile(web.filePath(QStringLiteral("index.html")), "<p>web</p>");
        WriteFile(web.filePath(QStringLiteral("app.js")), "run()");
        THttpPublisher http(FRoot.path(), QString(), nullptr);
        // The web folder is set before the start, and `web` is declared before `http`, so the
        // folder is removed only after the publisher is gone.
        http.SetWebRoot(web.path());
        QString error;
        QVERIFY2(http.Start(QStringLiteral("127.0.0.1"), 0, &error), qPrintable(error));
        const QByteArray answer = Get(http.Port(), path);
        QCOMPARE(answer.left(12), "HTTP/1.1 " + QByteArray::number(status));
        if (!body.isEmpty())
            QVERIFY(answer.endsWith(body));
        QCOMPARE(HeaderOf(answer, "Content-Security-Policy"),
                 policy ? QByteArray(THttpPublisher::WebPolicy) : QByteArray());
        if (status == 301)
            QCOMPARE(HeaderOf(answer, "Location"), QByteArray("/web/"));
    }

    void webSocketAcceptFollowsTheRfc() {
        QCOMPARE(THttpPublisher::WebSocketAccept(SampleKey),
                 QByteArray("s3pPLMBiTxaQ9kYGzzhZRbK+xOo="));
    }

    void webSocketsAreHandedOver() {
        auto http = Start();
        // Guards the variables the two callbacks fill, so the test can poll them whichever thread
        // the publisher calls from.
        std::mutex lock;
        std::optional<THttpUpgrade> asked;
        int consumer = -1;
        QByteArray early;
        // Asked first: true accepts the upgrade, false refuses it. The request is copied because
        // the test looks at it after the call has returned.
        http->OnWebSocketRequest = [&](const THttpUpgrade& upgrade) {
            std::lock_guard guard(lock);
            asked = upgrade;
            return upgrade.Origin == "http://chat.example";
        };
        // Called for an accepted upgrade with the connection's descriptor, which from then on is
        // the callback's to close, and with the bytes that had already been read past the headers.
        http->OnWebSocket = [&](THttpUpgrade, int fd, QByteArray extra) {
            std::lock_guard guard(lock);
            consumer = fd;
            early = extra;
        };
        const int client = Connect(http->Port());
        // "early" is sent in one piece with the headers, like a client that doesn't wait for the
        // 101 answer.
        const QByteArray request =
            Upgrade("Origin: http://chat.example\r\nSec-WebSocket-Version: 13\r\n"
                    "Sec-WebSocket-Key: " +
                    SampleKey + "\r\n") +
            "early";
        QCOMPARE(send(client, request.constData(), size_t(request.size()), 0),
                 ssize_t(request.size()));
        QVERIFY(QTest::qWaitFor(
            [&] {
                std::lock_guard guard(lock);
                return consumer >= 0;
            },
            5000));
        {
            std::lock_guard guard(lock);
            QCOMPARE(asked->Path, QByteArray("/ws"));
            QCOMPARE(asked->Arguments.value(QStringLiteral("room")), QStringLiteral("r1"));
            QCOMPARE(asked->Key, SampleKey);
            QCOMPARE(asked->PeerAddress, QStringLiteral("127.0.0.1"));
        }
        // The consumer's descriptor outlives the publisher and carries both ways.
        http.reset();
        QByteArray got = early;
        char buffer[64];
        // How "early" is divided depends on how much the publisher read with the headers. If
        // `extra` held "ea", the other 3 bytes come from the descriptor; if it held all 5, the
        // loop is skipped.
        while (got.size() < 5) {
            const ssize_t n = read(consumer, buffer, sizeof buffer);
            QVERIFY(n > 0);
            got.append(buffer, n);
        }
        QCOMPARE(got, QByteArray("early"));
        QCOMPARE(write(consumer, "frame", 5), ssize_t(5));
        // Closing this end first is what lets ReadAll on the client finish at once.
        close(consumer);
        const TExchange answer = ReadAll(client);
        close(client);
        QVERIFY(answer.Closed);
        QVERIFY(answer.Answer.startsWith("HTTP/1.1 101"));
        QCOMPARE(HeaderOf(answer.Answer, "Connection"), QByteArray("Upgrade"));
        QCOMPARE(HeaderOf(answer.Answer, "Upgrade"), QByteArray("websocket"));
        QCOMPARE(HeaderOf(answer.Answer, "Sec-WebSocket-Accept"),
                 QByteArray("s3pPLMBiTxaQ9kYGzzhZRbK+xOo="));
        // The 101 answer has no body, so the consumer's bytes must follow directly after its blank
        // line.
        QVERIFY(answer.Answer.endsWith("\r\n\r\nframe"));
    }

    // `handled` tells whether the callbacks are installed. No row carries the one origin the
    // callback accepts, so 426 and 400 show that a wrong version or key outweighs the callback's
    // refusal, which would give 403.
    void webSocketRequestsRefused_data() {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QByteArray>("status");
        const QByteArray good =
            "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: " + SampleKey + "\r\n";
        QTest::newRow("refused by the server")
            << "Origin: http://elsewhere.example\r\n" + good << true << QByteArray("403");
        QTest::newRow("no one takes them") << good << false << QByteArray("404");
        QTest::newRow("another version")
            << "Sec-WebSocket-Version: 8\r\nSec-WebSocket-Key: " + SampleKey + "\r\n"
            << true << QByteArray("426");
        QTest::newRow("a short key")
            << QByteArray("Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: YWJj\r\n") << true
            << QByteArray("400");
        QTest::newRow("no key") << QByteArray("Sec-WebSocket-Version: 13\r\n") << true
                                << QByteArray("400");
    }

    void webSocketRequestsRefused() {
        QFETCH(QByteArray, headers);
        QFETCH(bool, handled);
        QFETCH(QByteArray, status);
        const auto http = Start();
        std::atomic<bool> handedOver{false};
        if (handled) {
            http->OnWebSocketRequest = [](const THttpUpgrade& u) {
                return u.Origin == "http://chat.example";
            };
            http->OnWebSocket = [&](THttpUpgrade, int fd, QByteArray) {
                handedOver = true;
                close(fd);
            };
        }
        // The added "Connection: close" has the refusal end the connection, sparing ReadAll its
        // timeout.
        const QByteArray answer =
            Exchange(http->Port(), Upgrade("Connection: close\r\n" + headers)).Answer;
        QCOMPARE(answer.left(12), "HTTP/1.1 " + status);
        QVERIFY(!handedOver);
    }
};

// Runs with a QCoreApplication and no GUI, which supplies the event loop that the Qt sockets,
// timers and waits here depend on.
QTEST_GUILESS_MAIN(TestPublisher)
#include "tst_server_publisher.moc"
