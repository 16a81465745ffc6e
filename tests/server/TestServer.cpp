/*
 * Runs a chat server inside the test process and talks to it over real sockets. A TTestServer
 * fills in the settings, opens and seeds a database and then starts listening, so that a test
 * begins with a working server. TRawClient is the other end: Read cuts the incoming bytes into
 * packets, at zero bytes or WebSocket frames, and Take queues them until Wait removes them by
 * code. The waits run the event loop instead of blocking, so this thread's sockets keep working
 * meanwhile.
 */
#include "TestServer.h"

#include "LocalServices.h"
#include "handlers/uFileShareHandler.h"
#include "link/uProtocolConstant.h"
#include "link/uProtocolData.h"
#include "link/uWireJson.h"
#include "net/uHttpPublisher.h"
#include "net/uWebSocketGate.h"
#include "shell/uGbk.h"
#include "shell/uPathInfo.h"
#include "store/uDbWorkers.h"
#include "store/uDemoSeed.h"
#include "store/uServerDatabase.h"
#include "uChatServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <cstdio>
#include <cstdlib>

// The constructor seeds the demo accounts with this password and TRawClient::Join logs in with it,
// so both sides must use the same constant.
const QString TTestServer::Password = QStringLiteral("t3st-pass");

// Relies on a default-constructed TFloodRate meaning no limit. The signature fits the
// constructor's `tweak`, so it can be passed there directly.
void NoFloodLimits(TServerSettings& settings) {
    TFloodLimits& f = settings.Flood;
    f.RoomCustomer = f.RoomStaff = f.PrivateCustomer = f.PrivateStaff = TFloodRate();
}

bool TTestServer::OnPostgres() {
    return qEnvironmentVariable("VX_TEST_DB") == QLatin1String("postgres");
}

// Gives each caller a database of its own, named vx_test_1, vx_test_2 and so on by a counter that
// lasts as long as the process. Does not return on failure: missing programs end the run as
// skipped, anything else is fatal.
QString TTestServer::FreshPostgresDatabase() {
    TPostgresProcess& postgres = TPostgresProcess::Shared();
    if (postgres.Missing()) {
        // ctest counts this exit status as a skipped test.
        std::printf("SKIP: %s\n", qPrintable(postgres.Error()));
        std::fflush(stdout);
        std::exit(SkippedExitCode);
    }
    // The schema is made once; every test's database is a copy of it.
    static const QString schema = QStringLiteral("vx_schema");
    // As a static initialiser this runs once, on the first call. `db` is local to the lambda so
    // that it is gone before the first copy is made: PostgreSQL refuses to copy a database that
    // other sessions are connected to.
    static const bool made = [&] {
        TServerSettings settings;
        settings.PostgresUrl = postgres.CreateDatabase(schema);
        settings.DatabasePassword = postgres.Password();
        TServerDatabase db;
        QString error;
        if (settings.PostgresUrl.isEmpty() || !db.Open(settings, &error) || !db.InitSchema(&error))
            qFatal("test server: %s", qPrintable(error + postgres.Error()));
        return true;
    }();
    static int counter = 0;
    const QString url = postgres.CreateDatabase(QStringLiteral("vx_test_%1").arg(++counter),
                                                made ? schema : QString());
    if (url.isEmpty())
        qFatal("test server: %s", qPrintable(postgres.Error()));
    return url;
}

// The order matters: defaults first, then `tweak`, which may override them, then the PostgreSQL
// settings that `tweak` left empty, and only then the database and the server that use the result.
// A failure at any step is fatal, so a constructed object has a listening server.
TTestServer::TTestServer(const std::function<void(TServerSettings&)>& tweak) {
    // Port 0 lets the system choose a free port; Port() tells which one it was.
    FSettings.ListenPort = 0;
    FSettings.DatabaseFile = FDir.filePath(QStringLiteral("chat.db"));
    FSettings.PasswordIterations = 1000; // fast logins; the format is the same
    FSettings.PublishRoot = FDir.filePath(QStringLiteral("ftproot"));
    if (tweak)
        tweak(FSettings);
    if (OnPostgres()) {
        // A test that opens the same database again names it and leaves the password to us.
        if (FSettings.PostgresUrl.isEmpty())
            FSettings.PostgresUrl = FreshPostgresDatabase();
        if (FSettings.DatabasePassword.isEmpty())
            FSettings.DatabasePassword = TPostgresProcess::Shared().Password();
    }
    SetPathInfoBinPath(FDir.path());
    FDb = std::make_unique<TServerDatabase>();
    QString error;
    if (!FDb->Open(FSettings, &error) || !FDb->InitSchema(&error) ||
        !SeedDemo(*FDb, Password, FSettings.PasswordIterations, &error))
        qFatal("test server: %s", qPrintable(error));
    FServer = std::make_unique<TChatServer>(FSettings, *FDb);
    if (!FServer->Listen(&error))
        qFatal("test server: %s", qPrintable(error));
}

// Defined here because the header only forward-declares the types behind the unique_ptr members.
// Members go in reverse order of declaration: the server first, then the database it refers to,
// and the temporary folder last.
TTestServer::~TTestServer() = default;

quint16 TTestServer::Port() const {
    return FServer->Port();
}

// Cells are joined by "|", so the rows (1, a) and (2, b) give "1|a\n2|b". A NULL reads as an empty
// cell, no rows give an empty string, and a query that fails gives the text "error".
QString TTestServer::Dump(const QString& sql) {
    FServer->RoomStore().Settle(); // the room history accepted so far is in the database
    QSqlQuery q(FDb->Db());
    QStringList rows;
    if (!q.exec(sql))
        return QStringLiteral("error");
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

// The share guard and the WebSocket gate are attached before Start, so that they are in place for
// the first request. The web base can only be set afterwards, because the port is not known until
// the publisher listens.
std::unique_ptr<THttpPublisher> TTestServer::StartPublisher() {
    auto http = std::make_unique<THttpPublisher>(FSettings.PublishRoot, QString(), nullptr);
    http->SetShareGuard(FServer->Files().PublisherGuard());
    TWebSocketGate::Attach(*FServer, *http, QStringLiteral("127.0.0.1"));
    if (!http->Start(QStringLiteral("127.0.0.1"), 0, nullptr))
        return nullptr;
    FServer->SetWebBase(QStringLiteral("http://127.0.0.1:%1/").arg(http->Port()));
    return http;
}

// A null `postBody` means GET, while an empty but non-null one such as QByteArray("") is still a
// POST. Without an answer within ten seconds the Status is 0.
THttpAnswer Http(const QString& url, const QByteArray& postBody, const QByteArray& token) {
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply =
        postBody.isNull() ? network.get(request) : network.post(request, postBody);
    (void)QTest::qWaitFor([&] { return reply->isFinished(); }, 10000);
    THttpAnswer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                       reply->readAll(), reply->rawHeader("Cache-Control")};
    delete reply;
    return answer;
}

// Posts one blocking job per worker. A worker stuck in acquire() cannot take a second job, so with
// 4 workers the 4 jobs hold all of them, once each has finished what was queued before. The jobs
// capture the semaphore itself, not this object.
TWorkerGate::TWorkerGate(TChatServer& server)
    : FGate(std::make_unique<QSemaphore>())
    , FWorkers(server.Workers().Size()) {
    QSemaphore* gate = FGate.get();
    for (int i = 0; i < FWorkers; ++i)
        server.Workers().Post([gate](TServerDatabase&, bool) { gate->acquire(); });
}

TWorkerGate::~TWorkerGate() {
    Open();
}

// Releases one permit per blocked worker. The count is then zeroed, so that the destructor's call
// after an explicit Open releases nothing more.
void TWorkerGate::Open() {
    FGate->release(FWorkers);
    FWorkers = 0;
}

// The source address must be bound before connecting. If the connection is not up within five
// seconds the macro records a test failure and returns, which leaves an object whose IsConnected()
// is false.
TRawClient::TRawClient(quint16 port, const QHostAddress& from)
    : FSocket(std::make_unique<QTcpSocket>()) {
    QObject::connect(FSocket.get(), &QTcpSocket::readyRead, [this] { Read(); });
    if (!from.isNull())
        FSocket->bind(from);
    FSocket->connectToHost(QHostAddress::LocalHost, port);
    QTRY_VERIFY_WITH_TIMEOUT(FSocket->state() == QAbstractSocket::ConnectedState, 5000);
}

// `extraHeaders` must bring a "\r\n" after each header, since only the blank line that ends the
// request is added here. A client is returned whatever the outcome, so callers check
// UpgradeStatus, which stays 0 when no answer came.
std::unique_ptr<TRawClient> TRawClient::OverWebSocket(quint16 httpPort, const QByteArray& origin,
                                                      const QHostAddress& from,
                                                      const QByteArray& extraHeaders,
                                                      const QByteArray& firstFrames) {
    auto client = std::make_unique<TRawClient>(httpPort, from);
    // Set before the request goes out, so that Read takes the answer as an HTTP head and not as
    // zero-terminated packets.
    client->FMode = TMode::Upgrading;
    client->SendBytes("GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                      "Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nOrigin: " +
                      origin + "\r\n" + extraHeaders + "\r\n" + firstFrames);
    (void)QTest::qWaitFor([&] { return client->UpgradeStatus != 0 || !client->IsConnected(); },
                          5000);
    return client;
}

QByteArray WebSocketFrame(int opcode, QByteArrayView payload, bool fin, bool masked) {
    QByteArray frame;
    frame.append(char((fin ? 0x80 : 0) | (opcode & 0x0f)));
    const char mask = masked ? char(0x80) : char(0);
    const quint64 size = quint64(payload.size());
    // The length takes 7 bits up to 125; the markers 126 and 127 announce a 16-bit or 64-bit
    // big-endian length instead. A masked payload of 300 bytes gives 0xFE (0x80 | 126), 0x01,
    // 0x2C.
    if (size < 126) {
        frame.append(char(mask | char(size)));
    } else if (size < 65536) {
        frame.append(char(mask | 126));
        frame.append(char(size >> 8)).append(char(size));
    } else {
        frame.append(char(mask | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.append(char(size >> shift));
    }
    const quint32 key = masked ? QRandomGenerator::global()->generate() : 0;
    if (masked)
        for (int shift = 24; shift >= 0; shift -= 8)
            frame.append(char(key >> shift));
    // The payload starts here, and masking is done in place: byte i is XORed with key byte i % 4,
    // highest byte first, so bytes 0 and 4 both use the top 8 bits of the key.
    const qsizetype head = frame.size();
    frame.append(payload);
    if (masked)
        for (qsizetype i = 0; i < payload.size(); ++i)
            frame[head + i] = char(frame[head + i] ^ char(key >> (24 - 8 * (i % 4))));
    return frame;
}

// An envelope that does not resolve is dropped without a sign; a test notices it only as a Wait
// that finds nothing.
void TRawClient::Take(const QString& envelope) {
    int code = 0, version = 0;
    QString data;
    if (ResolveProtocolData(envelope, code, data, version))
        FPackets.append({code, wire::ParseObject(data)});
}

// Handles whatever part of the stream has arrived: an incomplete head, frame or packet stays in
// FBuffer until the next call.
void TRawClient::Read() {
    FBuffer += FSocket->readAll();
    if (FMode == TMode::Upgrading) {
        const qsizetype end = FBuffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // The status follows the nine characters of "HTTP/1.1 ". Only the head is removed, because
        // frames may have come in the same read; they fall through to ReadFrames below.
        UpgradeStatus = FBuffer.mid(9, 3).toInt(); // "HTTP/1.1 101 ..."
        FBuffer.remove(0, end + 4);
        FMode = TMode::WebSocket;
    }
    if (FMode == TMode::WebSocket) {
        ReadFrames();
        return;
    }
    qsizetype zero;
    // Splitting the raw bytes before decoding works because no GBK character contains a zero byte.
    while ((zero = FBuffer.indexOf('\0')) >= 0) {
        Take(gbk::Decode(QByteArrayView(FBuffer.constData(), zero)));
        FBuffer.remove(0, zero + 1);
    }
}

// Returns 0 and leaves the outputs untouched while the frame is incomplete; a whole frame is at
// least 2 bytes, so 0 is unambiguous. No masking key is expected, as servers send unmasked frames.
// `payload` points into `bytes` and is valid only as long as they are unchanged.
qsizetype NextWebSocketFrame(QByteArrayView bytes, int& opcode, bool& fin,
                             QByteArrayView& payload) {
    if (bytes.size() < 2)
        return 0;
    const auto byte = [&](qsizetype i) { return quint8(bytes[i]); };
    quint64 size = byte(1) & 0x7f;
    qsizetype head = 2;
    // Reads the extended length, most significant byte first: after the marker 126, the bytes 0x01
    // 0x2C make 1 and then 256 + 44 = 300, with a head of 4 bytes, so the frame is whole at 304.
    if (size >= 126) {
        head += size == 126 ? 2 : 8;
        if (bytes.size() < head)
            return 0;
        size = 0;
        for (qsizetype i = 2; i < head; ++i)
            size = (size << 8) | byte(i);
    }
    // The head is subtracted from what is there rather than added to `size`, since a huge 64-bit
    // length could overflow the sum.
    if (quint64(bytes.size() - head) < size)
        return 0;
    opcode = byte(0) & 0x0f;
    fin = byte(0) & 0x80;
    payload = bytes.sliced(head, qsizetype(size));
    return head + qsizetype(size);
}

void TRawClient::ReadFrames() {
    int opcode = 0;
    bool fin = false;
    QByteArrayView view;
    while (const qsizetype length = NextWebSocketFrame(FBuffer, opcode, fin, view)) {
        // Copied before the buffer is cut, because `view` points into FBuffer.
        const QByteArray payload = view.toByteArray();
        FBuffer.remove(0, length);
        if (opcode == 0x8) {
            // The status is the first two payload bytes, big-endian: 0x03 0xE8 is 1000. Any reason
            // text after it is ignored.
            CloseCode = payload.size() >= 2 ? (quint8(payload[0]) << 8) | quint8(payload[1]) : 1005;
        } else if (opcode == 0xa) {
            Pongs << payload;
        } else if (opcode == 0x1 || opcode == 0x0) {
            // Fragments are collected as bytes and decoded only at FIN, because a UTF-8 character
            // may be split between two frames. Opcodes not handled here, such as pings and binary
            // frames, are dropped unanswered.
            FMessage += payload;
            if (fin)
                Take(QString::fromUtf8(std::exchange(FMessage, {})));
        }
    }
}

void TRawClient::Send(int code, const QString& inner, int version) {
    QString envelope = BuildProtocolData(code, inner);
    // BuildProtocolData takes no version, so an envelope for any other one is written by hand,
    // which lets a test pose as a client of that version.
    if (version != protocol::ProtocolVersion)
        envelope = wire::TJsonWriter()
                       .Add("protocol", code)
                       .Add("data", inner)
                       .Add("version", version)
                       .Text();
    if (FMode == TMode::WebSocket) {
        SendBytes(WebSocketFrame(0x1, envelope.toUtf8()));
        return;
    }
    QByteArray bytes = gbk::Encode(envelope);
    bytes.append('\0');
    SendBytes(bytes);
}

void TRawClient::SendBytes(const QByteArray& bytes) {
    FSocket->write(bytes);
    FSocket->flush();
}

// Takes the oldest packet of `code` and leaves the others queued in order: with codes 1, 2, 1
// waiting, Wait(2) leaves 1, 1. A packet that arrived earlier is returned at once, and a lost
// connection ends the wait before the timeout.
std::optional<QJsonObject> TRawClient::Wait(int code, int timeoutMs) {
    auto take = [&]() -> std::optional<QJsonObject> {
        for (int i = 0; i < FPackets.size(); ++i)
            if (FPackets[i].Code == code)
                return FPackets.takeAt(i).Inner;
        return std::nullopt;
    };
    // The queue is searched before the connection is checked, so an answer sent just ahead of a
    // disconnect is still found.
    std::optional<QJsonObject> found;
    (void)QTest::qWaitFor([&] { return (found = take()).has_value() || !IsConnected(); },
                          timeoutMs);
    if (!found)
        found = take();
    return found;
}

// No earlier heartbeat answer may be left in the queue: Wait would take that one and return before
// the round trip is done.
bool TRawClient::Sync() {
    Send(protocol::HEARTBEAT, QStringLiteral("{}"));
    return Wait(protocol::HEARTBEAT).has_value();
}

QList<QJsonObject> TRawClient::Received(int code) const {
    QList<QJsonObject> out;
    for (const TPacket& p : FPackets)
        if (p.Code == code)
            out.append(p.Inner);
    return out;
}

int TRawClient::Login(const QString& userId, const QString& password, int version) {
    Send(protocol::LOGIN, wire::TJsonWriter().Add("userid", userId).Add("userpwd", password).Text(),
         version);
    const auto answer = Wait(protocol::LOGIN);
    if (!answer)
        return -1;
    // Kept for a refused login too, so that a test can look at the whole answer. Enter later
    // compares against UserId.
    LoginAnswer = *answer;
    UserId = userId;
    return wire::Int(*answer, QLatin1String("errorid"));
}

bool TRawClient::Join(const QString& userId) {
    if (Login(userId, TTestServer::Password) != 0)
        return false;
    Send(protocol::CONNECT, QStringLiteral("{}"));
    return Wait(protocol::ROOM_LIST).has_value();
}

// Needs an earlier Login, which sets UserId. Entries of other members that arrive first are taken
// from the queue and lost to later Received calls. The timeout applies to each Wait, so a busy
// room can make the whole call last longer than five seconds.
bool TRawClient::Enter(int roomId, const QString& roomPwd) {
    Send(protocol::ENTER_ROOM,
         wire::TJsonWriter().Add("roomid", roomId).Add("roompwd", roomPwd).Text());
    // Others' entries arrive with the same code; the own one (or a refusal) ends the wait.
    while (const auto answer = Wait(protocol::ENTER_ROOM)) {
        if (!wire::Bool(*answer, QLatin1String("ok")))
            return false;
        if (wire::Str(*answer, QLatin1String("userid")).compare(UserId, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TRawClient::SetReading(bool reading) {
    if (reading) {
        FSocket->setReadBufferSize(0);
        QObject::connect(FSocket.get(), &QTcpSocket::readyRead, [this] { Read(); });
        // Bytes that arrived during the pause may not raise readyRead again, so they are fetched
        // here; emptying the buffer also lets the socket go on reading.
        Read();
        return;
    }
    QObject::disconnect(FSocket.get(), &QTcpSocket::readyRead, nullptr, nullptr);
    // With a one-byte limit Qt soon stops fetching from the kernel, whose own buffers then fill up
    // and hold back the sender. A size of 0, as set above, means no limit.
    FSocket->setReadBufferSize(1);
}

// True at once for a client that never connected, since any state other than ConnectedState counts
// as disconnected.
bool TRawClient::WaitDisconnected(int timeoutMs) {
    return QTest::qWaitFor([&] { return !IsConnected(); }, timeoutMs);
}
