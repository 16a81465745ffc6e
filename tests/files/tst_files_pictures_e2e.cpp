// End to end: a picture inserted into a room message goes up by FTP from the sender's main window,
// the receiver's pane shows the waiting picture, and once the server relays the upload's end the
// pane shows the picture from the chat server's HTTP publishing. Real vornex-chatd, pyftpdlib.

#include "FtpTestServer.h"
#include "link/uKestAppClient.h"
#include "main/ufrmMain.h"
#include "platform/uMessageBox.h"
#include "platform/uWebPane.h"
#include "render/uClientFuns.h"
#include "render/uLocalImageUrl.h"
#include "rooms/uImageList.h"
#include "rooms/ufrmPictureBar.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"
#include "support/GuiTestMain.h"
#include "support/PaneScript.h"

#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTextEdit>

namespace {

// Logs `Client` in and enters the demo expert's room.
bool JoinRoom(TKestAppClient& Client, const QString& UserID, int Port) {
    Client.SetHostOverride(QStringLiteral("127.0.0.1"));
    Client.SetPortOverride(Port);
    Client.MeInfo.UserId = UserID;
    Client.MeInfo.UserPwd = QStringLiteral("demo-pw");
    bool entered = false;
    auto previousLogin = Client.OnLogin;
    Client.OnLogin = [&, previousLogin](QObject* Sender, int errorid) {
        if (previousLogin)
            previousLogin(Sender, errorid);
        if (errorid == 0)
            Client.Connect();
    };
    Client.OnConnect = [&](QObject*, bool IsOk) {
        if (IsOk)
            Client.EnterRoom(QStringLiteral("01"), 1, QStringLiteral("zj01"), QString());
    };
    Client.OnEnterRoom = [&](QObject*, std::unique_ptr<TMeInfo> User, const TRoomItem&, bool IsOk,
                             const QString&) {
        if (IsOk && User && User->UserId.compare(UserID, Qt::CaseInsensitive) == 0)
            entered = true;
    };
    Client.Login();
    const bool ok = QTest::qWaitFor([&] { return entered; }, 20000);
    Client.OnLogin = previousLogin;
    Client.OnConnect = nullptr;
    Client.OnEnterRoom = nullptr;
    return ok;
}

} // namespace

class TestFilesPicturesE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void roomPictureReachesTheReceiver();

private:
    QTemporaryDir FBin;
    std::unique_ptr<TFtpTestServer> FFtp;
    QProcess FChatd;
    int FChatPort = 0;
};

void TestFilesPicturesE2e::initTestCase() {
    SetPathInfoBinPath(FBin.path());
    QVERIFY(QDir().mkpath(PathInfo().ImagesPath()));
    QVERIFY(QFile::copy(qEnvironmentVariable("VX_BIN_DIR") + "/images/WaitImg.gif",
                        PathInfo().WaitImgFile()));
    SetMessageBoxHook([](QWidget*, const QString& Text, const QString&, TMsgIcon) {
        qWarning() << "message box:" << Text;
        return true;
    });
    FFtp = std::make_unique<TFtpTestServer>();
    QVERIFY(FFtp->Port() > 0);
    QVERIFY(QDir(FFtp->Root()).mkdir("images"));

    TIniFile ini(FBin.filePath("chatd.ini"));
    ini.WriteString("Service", "FtpHost", "127.0.0.1");
    ini.WriteInteger("Service", "FtpPort", FFtp->Port());
    ini.WriteString("Service", "FtpUser", QString::fromLatin1(TFtpTestServer::User));
    ini.WriteString("Service", "FtpPassword", QString::fromLatin1(TFtpTestServer::Password));
    ini.WriteString("Service", "FtpRootDir", "/");
    ini.WriteString("Http", "Root", FFtp->Root());
    const QString chatd = qEnvironmentVariable("VX_BIN_DIR") + "/vornex-chatd";
    FChatd.start(chatd, {"--config", FBin.filePath("chatd.ini"), "--init-db", "--demo",
                         "--demo-password", "demo-pw", "--listen", "127.0.0.1:0", "--http",
                         "127.0.0.1:0", "--db", FBin.filePath("chat.db")});
    const QRegularExpression listening("^listening \\S+:(\\d+)\\s*$",
                                       QRegularExpression::MultilineOption);
    QString output;
    QVERIFY(QTest::qWaitFor(
        [&] {
            output += QString::fromUtf8(FChatd.readAllStandardOutput());
            return output.contains(
                       QRegularExpression("^http ", QRegularExpression::MultilineOption)) &&
                   listening.match(output).hasMatch();
        },
        30000));
    FChatPort = listening.match(output).captured(1).toInt();
}

void TestFilesPicturesE2e::cleanupTestCase() {
    FChatd.terminate();
    FChatd.waitForFinished(10000);
}

void TestFilesPicturesE2e::roomPictureReachesTheReceiver() {
    // The receiver: a client in the room whose pane shows what arrives.
    TKestAppClient receiver;
    QVERIFY(JoinRoom(receiver, "kh01", FChatPort));
    TWebPane pane;
    pane.resize(400, 300);
    pane.show();
    // A warm pane (the first local picture takes a while), so the waiting picture shows well
    // within the pause before the upload is announced.
    QVERIFY(QTest::qWaitFor([&] { return !pane.IsLoading(); }, 15000));
    pane.AppendHtml("<img id=\"warm\" src=\"" + LocalImageUrl(PathInfo().WaitImgFile()) + "\">");
    QVERIFY(QTest::qWaitFor(
        [&] {
            return EvaluateInPane(pane, "document.getElementById('warm').naturalWidth").toInt() ==
                   16;
        },
        20000));
    QString pictureId, pictureName;
    receiver.OnRecMes = [&](QObject*, const TMessageItem& Item) {
        QString html = RenderReceivedContent(Item.Content);
        const QJsonObject data = QJsonDocument::fromJson(Item.ImgData.toUtf8()).object();
        for (const QJsonValue& entry : data.value("imagelist").toArray()) {
            pictureName = entry.toObject().value("filename").toString();
            pictureId = pictureName.section('.', 0, 0);
            html.replace(ImgCode(pictureId),
                         ImgTagHtml(pictureId, LocalImageUrl(PathInfo().WaitImgFile())));
        }
        WriteHtmlToWeb(&pane, html, true, false);
    };
    int swapped = 0;
    receiver.OnImageUploadEnd = [&](QObject*, int RoomID, const QString& MD5) {
        if (RoomID == 1 && LoadCustomImage({&pane}, receiver.ImageWebRoot, MD5))
            ++swapped;
    };

    // The sender: the expert's main window and a message box with the picture tools.
    TfrmMain main;
    main.Terminate = [] {};
    QVERIFY(JoinRoom(main.AppClient(), "zj01", FChatPort));
    QTextEdit memo;
    TfrmPictureBar bar(&memo, &main, main.NowWindowState);
    const QString picture = FBin.filePath("chart.png");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 40));
    QVERIFY(image.save(picture));
    bar.ChoosePictureFile = [&](QWidget*) { return picture; };
    memo.setPlainText("看图 ");
    memo.moveCursor(QTextCursor::End);
    bar.OpenImage();

    TMessageItem message;
    message.RoomID = 1;
    message.Deptid = "01";
    message.Content = EncodeMesText(memo.toPlainText(), true);
    message.FontString = FontToStr(TFont());
    message.ImgData = bar.BuildImageData(UT_RoomImg, 1, QString());
    main.AppClient().SendMes(message);
    bar.ClearImageList();

    // First the waiting picture...
    QVERIFY(QTest::qWaitFor([&] { return !pictureId.isEmpty(); }, 10000));
    const QString img = "document.getElementById('" + pictureId + "')";
    QVERIFY(QTest::qWaitFor(
        [&] { return EvaluateInPane(pane, img + ".naturalWidth").toInt() == 16; }, 10000));
    QCOMPARE(swapped, 0);
    // ...then, once the upload is announced, the uploaded one from the web root.
    QVERIFY(QTest::qWaitFor([&] { return swapped == 1; }, 30000));
    QCOMPARE(FFtp->Read("images/" + pictureName).isEmpty(), false);
    QCOMPARE(EvaluateInPane(pane, img + ".getAttribute('src')").toString(),
             receiver.ImageWebRoot + pictureName);
    QVERIFY(receiver.ImageWebRoot.startsWith("http://127.0.0.1:"));
    QVERIFY(QTest::qWaitFor(
        [&] { return EvaluateInPane(pane, img + ".naturalWidth").toInt() == 40; }, 10000));
    main.AppClient().DisConnect();
    receiver.DisConnect();
}

VX_GUI_TEST_MAIN(TestFilesPicturesE2e)
#include "tst_files_pictures_e2e.moc"
