// Every request family against a scripted server on one connection: the code and the inner
// object text exactly as the server receives it (keys in order, wire escaping, values).

#include "ScriptServer.h"
#include "link/uKestAppClient.h"
#include "link/uProtocolConstant.h"
#include "shell/uPathInfo.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace pc = protocol;

using TCall = std::function<void(TKestAppClient&)>;
// QTest data columns hold metatypes, so the std::function type has to be registered before
// addColumn and QFETCH can use it. The rows wrap each lambda in TCall(...) because a bare lambda
// has a type of its own and would not match the column.
Q_DECLARE_METATYPE(TCall)

namespace {

// Fixed playback state for the SendMusicPositon row. That row expects these values back as
// musicfilename, musicplaytype 1 for PT_Pause, isloop and postion, so a change here must be made
// there too.
class TFakePlayer : public TMusicPlayState {
public:
    // A full Windows path on purpose: the row expects only rain.mp3 on the wire.
    QString FileName() const override { return QStringLiteral("C:\\music\\rain.mp3"); }
    TPlayType PlayType() const override { return PT_Pause; }
    bool IsLoop() const override { return true; }
    int Postion() const override { return 1234; }
};

// One text with each kind of character that escaping might touch: quotation mark, backslash,
// slash, line break and non-ASCII letters.
const QString Tricky = QStringLiteral("say \"hi\" \\ a/b\n中文");
// The expected wire form of Tricky. Quotation marks, the backslash and the slash gain a backslash
// (a/b becomes a\/b), while the line break and the Chinese letters stay as they are.
const QString TrickyJson = QStringLiteral("say \\\"hi\\\" \\\\ a\\/b\n中文");

} // namespace

// The test functions share one logged-in client and one server queue, so they depend on each
// other: whatever a call sends must be read before the next call, or the next test would read the
// wrong packet.
class TstClientRequests : public QObject {
    Q_OBJECT
    QTemporaryDir FBin;
    // Declared before the client and so destroyed after it: the server outlives the client's
    // connection.
    TScriptServer FServer;
    TKestAppClient FClient;

private slots:
    // Qt Test runs this once before the other slots. The profile filled in here supplies the
    // sender fields in the expected texts below, so changing a value means changing those rows.
    void initTestCase() {
        SetPathInfoBinPath(FBin.path());
        FClient.SetHostOverride(QStringLiteral("127.0.0.1"));
        FClient.SetPortOverride(FServer.Port());
        TMeInfo& me = FClient.MeInfo;
        me.UserId = QStringLiteral("u1");
        // The quotation mark makes the password a test of escaping wherever it is sent: p"w
        // becomes p\"w in the inner text and p\\\"w in the envelope, which carries the inner text
        // as a string.
        me.UserPwd = QStringLiteral("p\"w");
        me.NickName = QStringLiteral("Zhang");
        me.UserType = 99;
        me.Sex = 1;
        me.Deptid = QStringLiteral("d1");
        me.IBTeach = true;
        FClient.Login();
        QVERIFY(FServer.WaitForClient());
        TScriptServer::TPacket login;
        // Reading the login packet here also empties the queue, so the first data row starts with
        // its own packet.
        QVERIFY(FServer.Next(login));
        QCOMPARE(login.Code, pc::LOGIN);
        QCOMPARE(login.Inner, QStringLiteral("{\"userid\":\"u1\",\"userpwd\":\"p\\\"w\"}"));
        // The quotation mark is escaped again inside the envelope.
        QVERIFY(login.Envelope.contains(QStringLiteral("\\\"userpwd\\\":\\\"p\\\\\\\"w\\\"")));
        // The client takes ownership of the player. It must be in place before the
        // SendMusicPositon row runs, since that call gets its file name, state and position from
        // it.
        FClient.MusicPlay = std::make_unique<TFakePlayer>();
    }

    // A row holds a call, the expected protocol code and the expected inner text. The text is
    // compared as a string, not as parsed JSON, so key order and escaping count. A new row must
    // send exactly one packet.
    void request_data() {
        QTest::addColumn<TCall>("call");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("inner");
        using C = TKestAppClient;
        QTest::newRow("Login while connected") << TCall([](C& c) { c.Login(); }) << pc::LOGIN
                                               << "{\"userid\":\"u1\",\"userpwd\":\"p\\\"w\"}";
        QTest::newRow("Connect")
            << TCall([](C& c) { c.Connect(); }) << pc::CONNECT
            << "{\"userid\":\"u1\",\"sex\":1,\"userpwd\":\"p\\\"w\",\"usertype\":99,"
               "\"deptid\":\"d1\"}";
        // The user id passed in (e1) goes out as userid, while the logged-in user (u1) goes out as
        // workuser. Distinct values keep the two from being mixed up unnoticed.
        QTest::newRow("CreateRoom")
            << TCall([](C& c) { c.CreateRoom("r", "pw", "mark", "notice", "e1", "d2"); })
            << pc::CREATE_ROOM
            << "{\"roomname\":\"r\",\"roompwd\":\"pw\",\"userid\":\"e1\",\"deptid\":\"d2\","
               "\"roommark\":\"mark\",\"roomnotice\":\"notice\",\"workuser\":\"u1\"}";
        QTest::newRow("EditRoom")
            << TCall([](C& c) { c.EditRoom(5, "r", "pw", "m", "d2", "e1"); }) << pc::EDIT_ROOM
            << "{\"roomid\":5,\"roomname\":\"r\",\"roompwd\":\"pw\",\"roommark\":\"m\","
               "\"deptid\":\"d2\",\"createuser\":\"e1\"}";
        // No department is passed, so deptid comes from the profile (d1). Rows whose call takes a
        // department pass d2 instead, which shows that the argument wins over the profile.
        QTest::newRow("DeleteRoom")
            << TCall([](C& c) { c.DeleteRoom(5, "e1"); }) << pc::DELETE_ROOM
            << "{\"roomid\":5,\"deptid\":\"d1\",\"userid\":\"u1\",\"createuser\":\"e1\"}";
        // The nickname travels as username here but as nickname in ExitRoom, so the two requests
        // can't share one set of keys.
        QTest::newRow("EnterRoom")
            << TCall([](C& c) { c.EnterRoom("d2", 5, "e1", "rp"); }) << pc::ENTER_ROOM
            << "{\"userid\":\"u1\",\"username\":\"Zhang\",\"userpwd\":\"p\\\"w\",\"usertype\":99,"
               "\"deptid\":\"d2\",\"sex\":1,\"roomid\":5,\"roompwd\":\"rp\",\"createuser\":\"e1\"}";
        QTest::newRow("ExitRoom")
            << TCall([](C& c) { c.ExitRoom(5, "e1", "d2"); }) << pc::EXIT_ROOM
            << "{\"userid\":\"u1\",\"nickname\":\"Zhang\",\"usertype\":99,\"roomid\":5,"
               "\"deptid\":\"d2\",\"createuser\":\"e1\"}";
        QTest::newRow("SendMes")
            << TCall([](C& c) {
                   TMessageItem m;
                   m.Deptid = "d2";
                   m.RoomID = 5;
                   m.TouserType = 1;
                   m.ToUser = "u9";
                   m.Content = Tricky;
                   m.FontString = "{}";
                   m.IsAlone = true;
                   m.ImgData = "img";
                   m.Kuaixun = "k";
                   m.GoodsType = "g";
                   // Must not appear in the expected text: the sender is taken from the profile,
                   // so a caller can't set it through the message item.
                   m.FromUser = "ignored";
                   c.SendMes(m);
               })
            << pc::SEND_MES
            << "{\"deptid\":\"d2\",\"roomid\":5,\"fromusertype\":99,\"fromuseribteach\":true,"
               "\"fromuser\":\"u1\",\"fromnickname\":\"Zhang\",\"tousertype\":1,\"touser\":\"u9\","
               "\"content\":\"" +
                   TrickyJson +
                   "\",\"font\":\"{}\",\"isalone\":true,\"imgdata\":\"img\",\"kuaixun\":\"k\","
                   "\"goodstype\":\"g\"}";
        // The profile's user type is 99, yet this request carries usertype 2. The other rows that
        // send the user's own type expect 99.
        QTest::newRow("SendCmd always as an expert")
            << TCall([](C& c) {
                   TOrderItem o;
                   o.RoomID = 5;
                   o.Deptid = "d2";
                   o.Content = "buy";
                   o.FontString = "f";
                   o.HideString = "IF1403|1";
                   c.SendCmd(o);
               })
            << pc::SEND_CMD
            << "{\"roomid\":5,\"deptid\":\"d2\",\"usertype\":2,\"userid\":\"u1\","
               "\"fromnickname\":\"Zhang\",\"content\":\"buy\",\"font\":\"f\","
               "\"hidestr\":\"IF1403|1\"}";
        QTest::newRow("SendNotice")
            << TCall([](C& c) { c.SendNotice(5, 2, "n"); }) << pc::SEND_NOTICE
            << "{\"deptid\":\"d1\",\"userid\":\"u1\",\"usertype\":99,\"roomid\":5,"
               "\"noticetype\":2,\"content\":\"n\"}";
        // The call takes a single id and ends it with a bar, u2 becoming u2|, the same form that
        // the list requests below use.
        QTest::newRow("SetAssistant adds the bar")
            << TCall([](C& c) { c.SetAssistant(5, "u2", "d2"); }) << pc::SET_ASSISTANT
            << "{\"deptid\":\"d2\",\"userid\":\"u2|\",\"roomid\":5}";
        QTest::newRow("KickUser adds the bar")
            << TCall([](C& c) { c.KickUser(5, "u2", "d2"); }) << pc::KICK_USER
            << "{\"deptid\":\"d2\",\"userid\":\"u2|\",\"roomid\":5}";
        // Here the caller passes a finished list. It goes out untouched, with no second bar after
        // a|b|.
        QTest::newRow("ChageBackList")
            << TCall([](C& c) { c.ChageBackList(5, "a|b|", "d2"); }) << pc::CHANGE_BACK_LIST
            << "{\"deptid\":\"d2\",\"backlist\":\"a|b|\",\"roomid\":5}";
        QTest::newRow("ChageAssistant")
            << TCall([](C& c) { c.ChageAssistant(5, "a|", "d2"); }) << pc::CHANGE_ASSISTANT
            << "{\"deptid\":\"d2\",\"assistant\":\"a|\",\"roomid\":5}";
        QTest::newRow("SendImageUploadEnd")
            << TCall([](C& c) { c.SendImageUploadEnd(5, "abc.jpg"); }) << pc::IMAGE_UPLOAD_END
            << "{\"roomid\":5,\"md5filename\":\"abc.jpg\"}";
        QTest::newRow("SendIMMessage")
            << TCall([](C& c) {
                   TMessageItem m;
                   m.TouserType = 2;
                   m.ToUser = "e1";
                   m.Content = "hi";
                   m.FontString = "f";
                   m.ImgData = "i";
                   c.SendIMMessage(m);
               })
            << pc::IM_MESSAGE
            << "{\"fromusertype\":99,\"fromuser\":\"u1\",\"fromnickname\":\"Zhang\","
               "\"tousertype\":2,\"touser\":\"e1\",\"content\":\"hi\",\"font\":\"f\","
               "\"imgdata\":\"i\"}";
        QTest::newRow("SendIMImageUploadEnd")
            << TCall([](C& c) { c.SendIMImageUploadEnd("e1", "abc.png"); })
            << pc::IM_IMAGE_UPLOAD_END
            << "{\"fromuserid\":\"u1\",\"touserid\":\"e1\",\"md5filename\":\"abc.png\"}";
        // The content is built as nickname, id in square brackets, colon, text: Zhang, u1 and hi
        // give Zhang[u1]:hi.
        QTest::newRow("SendPhoneMessage prefixes the sender")
            << TCall([](C& c) {
                   TPhoneMesItem p;
                   p.ToUserList = "u2,u3";
                   p.Content = "hi";
                   p.IsOnTime = true;
                   p.SendDate = "2024-03-05 10:00:00";
                   c.SendPhoneMessage(p);
               })
            << pc::PHONE_MESSAGE
            << "{\"fromusertype\":99,\"fromuser\":\"u1\",\"fromnickname\":\"Zhang\","
               "\"touserlist\":\"u2,u3\",\"content\":\"Zhang[u1]:hi\",\"isontime\":true,"
               "\"senddate\":\"2024-03-05 10:00:00\"}";
        QTest::newRow("DisConnectUser")
            << TCall([](C& c) { c.DisConnectUser("u2", "bye"); }) << pc::DISCONNECT_USER
            << "{\"userid\":\"u2\",\"reason\":\"bye\"}";
        QTest::newRow("SetNoDisturb")
            << TCall([](C& c) { c.SetNoDisturb(false); }) << pc::NO_DISTURB
            << "{\"deptid\":\"d1\",\"userid\":\"u1\",\"allowdisturb\":false}";
        QTest::newRow("AddFileShare sends only the file name")
            << TCall([](C& c) {
                   TFileItem f;
                   f.FileName = "C:\\docs\\plan.pdf";
                   // Larger than 32 bits can hold (4294967295 at most), so a narrowed size would
                   // show up, as would a number written in exponent form.
                   f.FileSize = 5000000000LL;
                   f.SaveName = "md5.pdf";
                   f.Pwd = "x";
                   f.Mark = "m";
                   f.IsOk = false;
                   f.Date = "2024-03-05";
                   c.AddFileShare(f);
               })
            << pc::ADD_FILE_SHARE
            << "{\"userid\":\"u1\",\"filename\":\"plan.pdf\",\"filesize\":5000000000,"
               "\"savename\":\"md5.pdf\",\"pwd\":\"x\",\"mark\":\"m\",\"isok\":false,"
               "\"date\":\"2024-03-05\"}";
        // With the last argument left at its default, the clearpwd key is absent altogether rather
        // than sent as false. The next row passes true and expects the key at the end.
        QTest::newRow("EditFileShare")
            << TCall([](C& c) { c.EditFileShare(8, "a.txt", "p", "m"); }) << pc::EDIT_FILE_SHARE
            << "{\"userid\":\"u1\",\"fileid\":8,\"filename\":\"a.txt\",\"pwd\":\"p\","
               "\"mark\":\"m\"}";
        QTest::newRow("EditFileShare clearing the password")
            << TCall([](C& c) { c.EditFileShare(8, "a.txt", "", "m", true); })
            << pc::EDIT_FILE_SHARE
            << "{\"userid\":\"u1\",\"fileid\":8,\"filename\":\"a.txt\",\"pwd\":\"\","
               "\"mark\":\"m\",\"clearpwd\":true}";
        QTest::newRow("GetShareFileLink") << TCall([](C& c) { c.GetShareFileLink(8, "s3"); })
                                          << pc::SHARE_FILE_LINK << "{\"fileid\":8,\"pwd\":\"s3\"}";
        QTest::newRow("DelFileShare")
            << TCall([](C& c) { c.DelFileShare(8, "s.txt"); }) << pc::DEL_FILE_SHARE
            << "{\"userid\":\"u1\",\"savename\":\"s.txt\",\"fileid\":8}";
        QTest::newRow("FileUpEnd") << TCall([](C& c) { c.FileUpEnd(8); }) << pc::FILE_UP_END
                                   << "{\"userid\":\"u1\",\"fileid\":8}";
        QTest::newRow("GetCmdCms") << TCall([](C& c) { c.GetCmdCms("e1", true); })
                                   << pc::GET_CMD_CMS << "{\"expertid\":\"e1\",\"isgetcms\":true}";
        QTest::newRow("PlayMusic")
            << TCall([](C& c) {
                   TMusicItem m;
                   m.RoomID = 5;
                   m.Deptid = "d2";
                   m.FileName = "a.mp3";
                   // PT_Resume is expected as 2 on the wire, so the numeric values of this enum
                   // are part of the protocol and can't be reordered freely.
                   m.PlayType = PT_Resume;
                   m.IsLoop = true;
                   c.PlayMusic(m);
               })
            << pc::PLAY_MUSIC
            << "{\"roomid\":5,\"deptid\":\"d2\",\"usertype\":99,\"userid\":\"u1\","
               "\"fromnickname\":\"Zhang\",\"musicfilename\":\"a.mp3\",\"musicplaytype\":2,"
               "\"isloop\":true}";
        QTest::newRow("SendMusicPositon reads the player")
            << TCall([](C& c) { c.SendMusicPositon(5, "u2"); }) << pc::MUSIC_POSITION
            << "{\"touser\":\"u2\",\"roomid\":5,\"deptid\":\"d1\",\"usertype\":99,"
               "\"userid\":\"u1\",\"fromnickname\":\"Zhang\",\"musicfilename\":\"rain.mp3\","
               "\"musicplaytype\":1,\"isloop\":true,\"postion\":1234}";
        QTest::newRow("WeiboPost")
            << TCall([](C& c) { c.WeiboPost(3, "official", "多头", "ab.png"); })
            << pc::MICROBLOG_POST
            << "{\"requestid\":3,\"account\":\"official\",\"text\":\"多头\","
               "\"picture\":\"ab.png\"}";
        // Shares its protocol code with WeiboVerify; the step key tells the two apart. The slashes
        // in the callback address are escaped as in the other texts.
        QTest::newRow("WeiboAuthorize")
            << TCall([](C& c) { c.WeiboAuthorize("http://127.0.0.1:5/callback"); })
            << pc::MICROBLOG_AUTH
            << "{\"step\":\"start\",\"callback\":\"http:\\/\\/127.0.0.1:5\\/callback\"}";
        QTest::newRow("WeiboVerify")
            << TCall([](C& c) { c.WeiboVerify("t", "v"); }) << pc::MICROBLOG_AUTH
            << "{\"step\":\"verify\",\"token\":\"t\",\"verifier\":\"v\"}";
        // SendData takes a whole envelope instead of building one. The server should read code and
        // inner text straight from it, so protocol 10030 has to match FILE_UP_END and the data
        // string {} comes back as the inner text.
        QTest::newRow("SendData goes out unchanged") << TCall([](C& c) {
            c.SendData("{\"protocol\":10030,\"data\":\"{}\",\"version\":34}");
        }) << pc::FILE_UP_END << "{}";
    }

    // Runs once per row on the shared connection. The packet is taken off the queue before the
    // comparisons, so a mismatch in one row doesn't leave its packet behind for the next.
    void request() {
        QFETCH(TCall, call);
        QFETCH(int, code);
        QFETCH(QString, inner);
        call(FClient);
        TScriptServer::TPacket packet;
        QVERIFY(FServer.Next(packet));
        QCOMPARE(packet.Code, code);
        QCOMPARE(packet.Inner, inner);
    }

    // The request is queued in the client and sent after ShareFileListDelayMs. The timer starts
    // before the call, so it covers both the time the caller was held and the full delay.
    void shareFileListIsSentLaterWithoutHoldingTheCaller() {
        QElapsedTimer held;
        held.start();
        FClient.GetShareFileList(QStringLiteral("e1"));
        QVERIFY(held.elapsed() < TKestAppClient::ShareFileListDelayMs);
        QVERIFY(FClient.PendingSendCount() > 0);
        // Holds only if the earlier tests read all they caused to be sent. With nothing waiting,
        // the Next call below has to wait for the delayed packet.
        QCOMPARE(FServer.Unread(), 0);
        TScriptServer::TPacket packet;
        QVERIFY(FServer.Next(packet));
        QVERIFY(held.elapsed() >= TKestAppClient::ShareFileListDelayMs);
        QCOMPARE(packet.Code, pc::SHARE_FILE_LIST);
        QCOMPARE(packet.Inner, QStringLiteral("{\"userid\":\"e1\"}"));
    }
};

// Starts a core application without a GUI, so the test has an event loop for sockets and timers
// but needs no display.
QTEST_GUILESS_MAIN(TstClientRequests)
#include "tst_client_requests.moc"
