// Shared-file records, phone messages with their credit, replies through the HTTP endpoint and
// the read-only publishing of the file server's folder.

#include "TestServer.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "net/uHttpPublisher.h"
#include "uChatServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QtTest>

using namespace protocol;

namespace {

const QString SaveName = QStringLiteral("0123456789abcdef0123456789abcdef.txt");

// One GET with a Range header over a plain socket; the whole answer as it came.
QByteArray RawGet(quint16 port, const QByteArray& path, const QByteArray& range) {
    // Gives back an empty array when the connection fails, so the caller's check of the status
    // line fails instead of the test hanging.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nRange: " + range +
                 "\r\n\r\n");
    QByteArray answer;
    // The request asks for Connection: close, so the server's hang-up ends the wait; without it
    // the last round would sit out its 5 seconds. The second condition picks up bytes that arrived
    // together with the hang-up.
    while (socket.waitForReadyRead(5000) || socket.bytesAvailable() > 0) {
        answer += socket.readAll();
        // Stops reading at 10 MiB, so a server that repeats the file without end cannot use up the
        // test's memory.
        if (answer.size() > 10 * 1024 * 1024)
            break;
    }
    return answer;
}

} // namespace

// The slots share no state: each builds its server or publisher and its clients as locals, so
// credit, records and files changed by one are not counted on by another. Clients speak the wire
// protocol, while Dump looks into the database behind the server's back to confirm what the
// answers claim.
class TestServices : public QObject {
    Q_OBJECT

private slots:
    void sharedFilesFromAddToDelete() {
        TTestServer server;
        TRawClient owner(server.Port()), viewer(server.Port());
        QCOMPARE(owner.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
        QCOMPARE(viewer.Login(QStringLiteral("gw01"), TTestServer::Password), 0);
        // The request claims another userid, yet the record must turn up under kh01, the id of the
        // login. The size lies above 32 bits: cut to an unsigned 32-bit number, 5000000000 would
        // come back as 705032704.
        owner.Send(ADD_FILE_SHARE, wire::TJsonWriter()
                                       .Add("userid", "forged")
                                       .Add("filename", "报告.txt")
                                       .Add("filesize", qint64(5000000000))
                                       .Add("savename", SaveName)
                                       .Add("pwd", "")
                                       .Add("mark", "m")
                                       .Add("isok", false)
                                       .Add("date", "2024-01-01 10:00:00")
                                       .Text());
        const auto added = owner.Wait(ADD_FILE_SHARE);
        QVERIFY(added && wire::Bool(*added, QLatin1String("ok")));
        // The id is the server's choice and the only handle on the record; the finish, edit and
        // delete requests below all pass it back.
        const int id = wire::Int(*added, QLatin1String("fileid"));

        // Others see a file once its upload has finished.
        auto list = [&](TRawClient& who) {
            // The answer carries the list as a string that is itself JSON, so it is parsed a
            // second time. A missing answer gives an empty array.
            who.Send(SHARE_FILE_LIST, wire::TJsonWriter().Add("userid", "kh01").Text());
            const auto answer = who.Wait(SHARE_FILE_LIST);
            return answer ? QJsonDocument::fromJson(
                                wire::Str(*answer, QLatin1String("filelist")).toUtf8())
                                .array()
                          : QJsonArray();
        };
        QCOMPARE(list(viewer).size(), 0);
        // This request, not the isok flag of the add request, marks the upload as finished; the
        // viewer's list goes from 0 to 1 entries across it.
        owner.Send(FILE_UP_END, wire::TJsonWriter().Add("fileid", id).Text());
        QVERIFY(owner.Wait(FILE_UP_END));
        const QJsonArray seen = list(viewer);
        QCOMPARE(seen.size(), 1);
        const QJsonObject file = seen[0].toObject();
        QCOMPARE(wire::Str(file, QLatin1String("userid")), QStringLiteral("kh01"));
        QCOMPARE(wire::Int64(file, QLatin1String("filesize")), qint64(5000000000));
        QVERIFY(wire::Bool(file, QLatin1String("isok")));

        owner.Send(EDIT_FILE_SHARE, wire::TJsonWriter()
                                        .Add("fileid", id)
                                        .Add("filename", "新名字.txt")
                                        .Add("pwd", "p")
                                        .Add("mark", "m2")
                                        .Text());
        const auto edited = owner.Wait(EDIT_FILE_SHARE);
        QVERIFY(edited && wire::Bool(*edited, QLatin1String("ok")));
        // As with the list, fileinfo is JSON text inside a JSON string and needs its own parse.
        const QJsonObject info = wire::ParseObject(wire::Str(*edited, QLatin1String("fileinfo")));
        QCOMPARE(wire::Str(info, QLatin1String("filename")), QStringLiteral("新名字.txt"));
        QCOMPARE(wire::Int(info, QLatin1String("fileid")), id);

        owner.Send(DEL_FILE_SHARE, wire::TJsonWriter().Add("fileid", id).Text());
        const auto deleted = owner.Wait(DEL_FILE_SHARE);
        QVERIFY(deleted && wire::Bool(*deleted, QLatin1String("ok")));
        QCOMPARE(list(owner).size(), 0);
    }

    void phoneMessagesSpendCredit() {
        TTestServer server;
        // Dump also runs statements that change data. A credit of 2 is one short of the three
        // numbers sent first and exactly enough for the two sent last.
        server.Dump(QStringLiteral("UPDATE t_operator SET SmsNum = 2 WHERE OperID = 'gw01'"));
        TRawClient adviser(server.Port());
        QCOMPARE(adviser.Login(QStringLiteral("gw01"), TTestServer::Password), 0);
        // Sends as the logged-in gw01 while fromuser names kf01, so each call also tries a false
        // sender.
        auto send = [&](const char* numbers, const QString& content) {
            adviser.Send(PHONE_MESSAGE, wire::TJsonWriter()
                                            .Add("fromuser", "kf01")
                                            .Add("touserlist", numbers)
                                            .Add("content", content)
                                            .Add("isontime", false)
                                            .Add("senddate", "20240101100000")
                                            .Text());
            return adviser.Wait(PHONE_MESSAGE);
        };
        auto answer =
            send("13900000001,13900000002,13900000003", QStringLiteral("顾问老周[gw01]:hi"));
        // Three numbers against a credit of 2 refuse the whole message: the count stays at 2 and
        // none of the numbers is served in part.
        QVERIFY(answer && !wire::Bool(*answer, QLatin1String("ok")));
        QCOMPARE(wire::Int(*answer, QLatin1String("smscount")), 2);
        // One malformed number refuses the list together with its valid neighbour; the outbox at
        // the end holds no row from this call.
        answer = send("13900000001,bad;rm", QStringLiteral("hi"));
        QVERIFY(answer && !wire::Bool(*answer, QLatin1String("ok")));
        // Blanks around the numbers are accepted and cut off, as the outbox rows show. Two numbers
        // cost two credits, 2 - 2 = 0.
        answer = send(" 13900000001 , 13900000002", QStringLiteral("顾问老周[gw01]:hi"));
        QVERIFY(answer && wire::Bool(*answer, QLatin1String("ok")));
        QCOMPARE(wire::Int(*answer, QLatin1String("smscount")), 0);
        QCOMPARE(server.Dump(QStringLiteral("SELECT SmsNum FROM t_operator WHERE OperID = 'gw01'")),
                 QStringLiteral("0"));
        // The signature is the session's own, whatever the request claimed.
        QCOMPARE(
            server.Dump(
                QStringLiteral("SELECT PhoneNum, Content, State FROM vx_sms_outbox ORDER BY ID")),
            QStringLiteral("13900000001|顾问老周[gw01]:hi|0\n13900000002|顾问老周[gw01]:hi|0"));
    }

    void instructionCopiesCostTheSubscriberOneCredit() {
        TTestServer server;
        // Turns on message copies for this one pair of expert and customer; the copy and its
        // charge below hang on this row.
        server.Dump(QStringLiteral(
            "UPDATE t_userrel SET GetSms = 1 WHERE expertid = 'zj01' AND custid = 'kh01'"));
        TRawClient expert(server.Port()), customer(server.Port());
        QVERIFY(expert.Join(QStringLiteral("zj01")));
        QVERIFY(expert.Enter(1));
        // The customer logs in but does not enter room 1, so the copy goes out by the relation to
        // the expert and not by presence in the room.
        QCOMPARE(customer.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
        expert.Send(
            SEND_CMD,
            wire::TJsonWriter().Add("roomid", 1).Add("content", "<b>买入</b>&nbsp;IF").Text());
        // Waiting for this packet first keeps the database reads below from running ahead of the
        // server's work.
        QVERIFY(customer.Wait(DECREASE_CMS_COUNT));
        QCOMPARE(server.Dump(QStringLiteral("SELECT SmsNum FROM t_operator WHERE OperID = 'kh01'")),
                 QStringLiteral("9"));
        // The copy is plain text: the tags are gone, the &nbsp; has become a blank, and the
        // expert's name and id are put in front.
        QCOMPARE(server.Dump(QStringLiteral("SELECT PhoneNum, Content FROM vx_sms_outbox")),
                 QStringLiteral("13900000001|王专家[zj01]:买入 IF"));
    }

    void publishingAndPhoneReplies() {
        TTestServer server([](TServerSettings& s) { s.SmsReplyToken = QStringLiteral("tok-1"); });
        const QString root = server.Settings().PublishRoot;
        QVERIFY(QDir().mkpath(root + QStringLiteral("/images")));
        QFile image(root + QStringLiteral("/images/a.png"));
        QVERIFY(image.open(QIODevice::WriteOnly));
        image.write("PNGDATA");
        image.close();
        QFile secret(server.Dir() + QStringLiteral("/secret.txt"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("SECRET");
        secret.close();
        // The link's own path lies inside the published folder and only its target lies elsewhere,
        // so a check of the path's text alone would let it through.
        QVERIFY(QFile::link(secret.fileName(), root + QStringLiteral("/images/link.txt")));

        // The callback copies this pointer. The server is declared before the publisher and so is
        // destroyed after it, which keeps the pointer valid for as long as the callback can run.
        TChatServer* chat = &server.Server();
        THttpPublisher http(root, server.Settings().SmsReplyToken,
                            [chat](const QString& to, const QString& phone, const QString& text) {
                                chat->DeliverPhoneReply(to, phone, text);
                            });
        QString error;
        // Port 0 lets the system pick a free port, so parallel runs don't collide; the port really
        // taken is read back for the base address.
        QVERIFY2(http.Start(QStringLiteral("127.0.0.1"), 0, &error), qPrintable(error));
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(http.Port());

        const THttpAnswer file = Http(base + QStringLiteral("/images/a.png"));
        QCOMPARE(file.Status, 200);
        QCOMPARE(file.Body, QByteArray("PNGDATA"));
        // Folders with and without the slash, climbing paths, plain or with %2e for the dot, the
        // link and a missing file all get the same 404, so the status does not tell which of them
        // exists.
        for (const char* path :
             {"/images/", "/images", "/", "/images/../../secret.txt",
              "/images/%2e%2e/%2e%2e/secret.txt", "/images/link.txt", "/images/missing.png"})
            QCOMPARE(Http(base + QLatin1String(path)).Status, 404);

        // Logged in before the reply is posted, so that there is a session to push it to.
        TRawClient customer(server.Port());
        QCOMPARE(customer.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
        // The content is percent-encoded UTF-8: E6 94 B6 and E5 88 B0 are the two characters
        // expected back below.
        const QByteArray form = "to=kh01&phone=13800000002&content=%E6%94%B6%E5%88%B0";
        // A wrong token and an absent one are both answered 401; only the configured one gets 202
        // and reaches the callback.
        QCOMPARE(Http(base + QStringLiteral("/sms/reply"), form, "wrong").Status, 401);
        QCOMPARE(Http(base + QStringLiteral("/sms/reply"), form).Status, 401);
        QCOMPARE(Http(base + QStringLiteral("/sms/reply"), form, "tok-1").Status, 202);
        const auto reply = customer.Wait(PHONE_REC_MES);
        QVERIFY(reply);
        QCOMPARE(wire::Str(*reply, QLatin1String("content")), QStringLiteral("收到"));
        // The form names just the receiver, the phone and the text, so the server has to find the
        // sender gw01 from the phone number.
        QCOMPARE(wire::Str(*reply, QLatin1String("fromuser")), QStringLiteral("gw01"));
        QCOMPARE(wire::Str(*reply, QLatin1String("phonenum")), QStringLiteral("13800000002"));
    }

    void rangeRequests_data() {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body"); // of a 206 answer
        // 701 ranges that each cover the whole 7-byte file: served one by one they would make 4907
        // bytes of body, well over the 1024 that the test allows.
        QByteArray overlapping = "bytes=0-";
        for (int i = 0; i < 700; ++i)
            overlapping += ",0-";
        // The file is PNGDATA, bytes 0 to 6, and both ends of a range count: 1-3 is NGD.
        QTest::newRow("one range")
            << QByteArray("bytes=1-3") << QByteArray("206") << QByteArray("NGD");
        QTest::newRow("the last bytes")
            << QByteArray("bytes=-3") << QByteArray("206") << QByteArray("ATA");
        QTest::newRow("from an offset")
            << QByteArray("bytes=4-") << QByteArray("206") << QByteArray("ATA");
        // An end beyond the file is cut to its last byte, so 4-100 means 4-6.
        QTest::newRow("ending past the end")
            << QByteArray("bytes=4-100") << QByteArray("206") << QByteArray("ATA");
        QTest::newRow("700 overlapping ranges") << overlapping << QByteArray("416") << QByteArray();
        // Both ranges are valid and apart from each other, yet refused: the publisher serves a
        // single range per request.
        QTest::newRow("two ranges")
            << QByteArray("bytes=0-1,4-5") << QByteArray("416") << QByteArray();
        QTest::newRow("after the end")
            << QByteArray("bytes=50-60") << QByteArray("416") << QByteArray();
        QTest::newRow("backwards") << QByteArray("bytes=5-2") << QByteArray("416") << QByteArray();
    }

    void rangeRequests() {
        QFETCH(QByteArray, range);
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        QTemporaryDir root;
        QFile file(root.filePath(QStringLiteral("a.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PNGDATA");
        file.close();
        THttpPublisher http(root.path(), QString(),
                            [](const QString&, const QString&, const QString&) {});
        QString error;
        QVERIFY2(http.Start(QStringLiteral("127.0.0.1"), 0, &error), qPrintable(error));
        const QByteArray answer = RawGet(quint16(http.Port()), "/a.png", range);
        QVERIFY(answer.startsWith("HTTP/1.1 " + status));
        QVERIFY(answer.size() < 1024); // never many times the file
        if (status == "206") {
            // Skips the four characters of the blank line that ends the headers; what follows is
            // compared whole, so surplus bytes fail too.
            QCOMPARE(answer.mid(answer.indexOf("\r\n\r\n") + 4), body);
            // Fits each 206 row because their bodies are all 3 bytes long; a new row with another
            // length needs this figure derived from body.
            QVERIFY(answer.contains("Content-Length: 3\r\n"));
        }
    }
};

QTEST_GUILESS_MAIN(TestServices)
#include "tst_server_services.moc"
