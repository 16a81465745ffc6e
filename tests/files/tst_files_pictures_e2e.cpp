// End to end: an expert inserts a picture into a room message in the desktop program's room
// window; the picture goes up by FTP from the main window, the customer's room pane shows the
// waiting picture, and once the server relays the upload's end, the picture from the chat
// server's HTTP publishing. Real vornex-chatd, the demo's FTP server (the expert uploads with the
// own account of its login answer) and room windows on both sides.

#include "FtpTestServer.h"
#include "compose/ufrmComposeBox.h"
#include "link/uKestAppClient.h"
#include "main/ufrmMain.h"
#include "platform/uMessageBox.h"
#include "platform/uProcess.h"
#include "platform/uWebPane.h"
#include "render/uDataManage.h"
#include "render/uLocalImageUrl.h"
#include "rooms/ufrmChat.h"
#include "rooms/ufrmChatMain.h"
#include "rooms/ufrmRoomPictures.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"
#include "shell/ufrmLogin.h"
#include "support/GuiTestMain.h"
#include "support/LiveRooms.h"
#include "support/PaneScript.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>

namespace {

const QString Password = QStringLiteral("demo-pw");
const QString RoomName = QStringLiteral("王专家的实盘指导");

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
    QStringList FBoxes;
};

void TestFilesPicturesE2e::initTestCase() {
    SetPathInfoBinPath(FBin.path());
    QVERIFY(QFile::copy(qEnvironmentVariable("VX_BIN_DIR") + "/images/WaitImg.gif",
                        PathInfo().ImagesPath() + "WaitImg.gif"));
    SetMessageBoxHook([this](QWidget*, const QString& Text, const QString&, TMsgIcon) {
        FBoxes << Text;
        return true;
    });
    SetHaltHook([](int) {});
    RegisterRoomPictureFeatures();
    FFtp = std::make_unique<TFtpTestServer>(QStringLiteral("demo"));
    QVERIFY(FFtp->Port() > 0);

    TIniFile chatdIni(FBin.filePath("chatd.ini"));
    chatdIni.WriteString("Service", "FtpHost", "127.0.0.1");
    chatdIni.WriteInteger("Service", "FtpPort", FFtp->Port());
    chatdIni.WriteString("Service", "UploadKey", QString::fromLatin1(TFtpTestServer::UploadKey));
    chatdIni.WriteString("Service", "FtpRootDir", "/");
    chatdIni.WriteString("Http", "Root", FFtp->Root());
    FChatd.start(qEnvironmentVariable("VX_BIN_DIR") + "/vornex-chatd",
                 {"--config", FBin.filePath("chatd.ini"), "--init-db", "--demo", "--demo-password",
                  Password, "--listen", "127.0.0.1:0", "--http", "127.0.0.1:0", "--db",
                  FBin.filePath("chat.db")});
    const QRegularExpression listening("^listening (\\S+):(\\d+)\\s*$",
                                       QRegularExpression::MultilineOption);
    const QRegularExpression http("^http ", QRegularExpression::MultilineOption);
    QString output;
    QVERIFY(QTest::qWaitFor(
        [&] {
            output += QString::fromUtf8(FChatd.readAllStandardOutput());
            return output.contains(http) && listening.match(output).hasMatch();
        },
        30000));
    const QRegularExpressionMatch m = listening.match(output);
    TIniFile ini(PathInfo().ConfigFile());
    ini.WriteString("Server", "Host", m.captured(1));
    ini.WriteInteger("Server", "Port", m.captured(2).toInt());
}

void TestFilesPicturesE2e::cleanupTestCase() {
    FChatd.terminate();
    FChatd.waitForFinished(10000);
}

void TestFilesPicturesE2e::roomPictureReachesTheReceiver() {
    // The expert: the desktop program's main window, logged in through its dialog.
    TfrmMain main;
    main.Terminate = [] {};
    QVERIFY2(LogInThroughDialog(main, QStringLiteral("zj01"), Password),
             qPrintable(FBoxes.join('\n')));
    QCOMPARE(main.AppClient().FtpUser, QStringLiteral("zj01"));
    main.setWindowState(Qt::WindowNoState);
    main.resize(1280, 960);
    main.show();
    main.Action(QStringLiteral("mnChatRoom"))->trigger();
    QVERIFY(main.ChatMain());

    // The customer: a client and a room list of its own.
    TKestAppClient customerClient;
    customerClient.MeInfo.UserId = QStringLiteral("kh01");
    customerClient.MeInfo.UserPwd = Password;
    int loginError = -1;
    customerClient.OnLogin = [&](QObject*, int errorid) { loginError = errorid; };
    customerClient.Login();
    QTRY_COMPARE_WITH_TIMEOUT(loginError, 0, 10000);
    TDataManage customerStore;
    customerStore.SetUserID(QStringLiteral("kh01"));
    TfrmChatMain customer(customerClient, customerStore);
    customer.resize(1100, 700);
    customer.show();

    TfrmChat* expertRoom = EnterRoom(*main.ChatMain(), RoomName);
    TfrmChat* customerRoom = EnterRoom(customer, RoomName);
    QVERIFY(expertRoom && customerRoom);
    TWebPane& pane = *customerRoom->WebPublic;
    // Reads of a pane can take seconds on a busy machine, longer than the waiting picture stays:
    // the page itself notes every address its pictures take, in order.
    const QString watch =
        "(function(){if(!window.vxSeen){window.vxSeen=[];"
        "var note=function(n){if(n.tagName=='IMG')vxSeen.push(n.id+'='+n.getAttribute('src'));};"
        "new MutationObserver(function(ms){ms.forEach(function(m){"
        "if(m.type=='attributes')note(m.target);"
        "else m.addedNodes.forEach(function(a){if(a.nodeType!=1)return;note(a);"
        "a.querySelectorAll('img').forEach(note);});});})"
        ".observe(document.documentElement,"
        "{subtree:true,childList:true,attributes:true,attributeFilter:['src']});}"
        "return true;})()";
    QVERIFY(QTest::qWaitFor(
        [&] { return !pane.IsLoading() && EvaluateInPane(pane, watch).toBool(); }, 60000));
    const auto seen = [&] {
        return EvaluateInPane(pane, "window.vxSeen?vxSeen.join('\\n'):''").toString().split('\n');
    };

    // The expert picks a picture file and sends it with a line of text.
    const QString picture = FBin.filePath("chart.png");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 40));
    QVERIFY(image.save(picture));
    TRoomPictures::Of(*expertRoom).ChoosePictureFile = [&](QWidget*) { return picture; };
    expertRoom->CbMesWeibo->setChecked(false); // no microblog service here
    expertRoom->MmoMesContent->setPlainText(QStringLiteral("看图 "));
    expertRoom->MmoMesContent->moveCursor(QTextCursor::End);
    QTest::mouseClick(expertRoom->BtnOPenImg, Qt::LeftButton);
    const QString code = expertRoom->MmoMesContent->MarkupText().mid(3);
    QVERIFY2(code.startsWith("[img:") && code.size() == 38, qPrintable(code));
    const QString md5 = code.mid(5, 32);
    QTest::mouseClick(expertRoom->BtnSendMes, Qt::LeftButton);
    QCOMPARE(TRoomPictures::Of(*expertRoom).ImageList.Count(), 0);

    // First the waiting picture, then, once the upload is announced, the uploaded one from the
    // web root.
    QVERIFY(customerClient.ImageWebRoot.startsWith("http://127.0.0.1:"));
    const QString waiting = md5 + "=" + LocalImageUrl(PathInfo().WaitImgFile());
    const QString uploaded = md5 + "=" + customerClient.ImageWebRoot + md5 + ".png";
    QVERIFY(QTest::qWaitFor([&] { return seen().contains(uploaded); }, 60000));
    const QStringList order = seen();
    QVERIFY2(order.indexOf(waiting) >= 0 && order.indexOf(waiting) < order.indexOf(uploaded),
             qPrintable(order.join('\n')));
    QVERIFY(!FFtp->Read("images/" + md5 + ".png").isEmpty());
    QVERIFY(QTest::qWaitFor(
        [&] {
            return EvaluateInPane(pane, "document.getElementById('" + md5 + "').naturalWidth")
                       .toInt() == 40;
        },
        60000));
    QVERIFY2(FBoxes.isEmpty(), qPrintable(FBoxes.join('\n')));
    QVERIFY(
        customer.grab().save(QStringLiteral(QT_TESTCASE_BUILDDIR) + "/tst_files_pictures_e2e.png"));

    customerClient.DisConnect();
    main.AppClient().DisConnect();
}

VX_GUI_TEST_MAIN(TestFilesPicturesE2e)
#include "tst_files_pictures_e2e.moc"
