// End to end: two desktop main windows (a customer and customer service) and a command-line
// client on a real vornex-chatd. They see each other come online, talk both ways through the
// conversation windows, a picture waits until its upload is announced, and every message lands
// once in each side's local store. An emoticon picked and a picture pasted into the message box
// reach the peer as the markups and the picture list that a box holding their codes sent.

#include "compose/ufrmComposeBox.h"
#include "compose/ufrmFace.h"
#include "link/uKestAppClient.h"
#include "main/ufrmFriendTree.h"
#include "main/ufrmMain.h"
#include "main/ufrmTalk.h"
#include "platform/uCameraSubArea.h"
#include "platform/uMessageBox.h"
#include "platform/uProcess.h"
#include "platform/uWebPane.h"
#include "render/uClientFuns.h"
#include "render/uDataManage.h"
#include "shell/uPathInfo.h"
#include "support/ChatdProcess.h"
#include "support/GuiTestMain.h"
#include "support/PaneScript.h"
#include "support/RecordedBoxes.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

const QString Password = QStringLiteral("demo-pw-2");

// One desktop user: the main window logged in without the dialog, its popups noted.
struct TTalkDesk {
    explicit TTalkDesk(const QString& UserId) {
        Main.Terminate = [] {};
        Main.ShowHintNotice = [this](const QString& Title, const QString& Html) -> QWidget* {
            Popups << Title + QLatin1Char('|') + Html;
            return nullptr;
        };
        TKestAppClient& c = Main.AppClient();
        c.MeInfo.UserId = UserId;
        c.MeInfo.UserPwd = Password;
        c.Login();
    }
    ~TTalkDesk() { Main.AppClient().DisConnect(); }

    // Private messages in the local store, as "from>to:content".
    QStringList Stored() {
        QStringList rows;
        QSqlQuery q(Main.DataManage().GetAdoCon());
        q.exec(QStringLiteral("SELECT FromUser, ToUser, Content FROM T_ImMessages ORDER BY ID"));
        while (q.next())
            rows << q.value(0).toString() + '>' + q.value(1).toString() + ':' +
                        q.value(2).toString();
        return rows;
    }

    TfrmMain Main;
    QStringList Popups;
};

// The document of a pane as it stands (its DOM, written back as HTML).
QString PaneHtml(TWebPane* Pane) {
    QString html;
    bool done = false;
    Pane->page()->toHtml([&](const QString& Text) {
        html = Text;
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done; }, 5000);
    return html;
}

bool PaneShows(TWebPane* Pane, const QString& Text) {
    return QTest::qWaitFor([&] { return PaneHtml(Pane).contains(Text); }, 10000);
}

void Type(TfrmTalk* Talk, const QString& Text) {
    Talk->MmoMes->setPlainText(Text);
}

} // namespace

class TstFormsTalk : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void twoDesktopsAndACommandLineClientTalk();
    void emoticonAndPastedPictureGoOutAsBefore();

private:
    QTemporaryDir FDir;
    std::unique_ptr<TChatdProcess> FServer;
    QStringList FBoxes;
};

void TstFormsTalk::initTestCase() {
    QVERIFY(FDir.isValid());
    SetPathInfoBinPath(FDir.path());
    RecordMessageBoxes(FBoxes);
    SetHaltHook([](int) {});
    FServer = std::make_unique<TChatdProcess>(Password);
    QVERIFY(FServer->Port() > 0);
}

void TstFormsTalk::cleanupTestCase() {
    FServer.reset();
}

void TstFormsTalk::twoDesktopsAndACommandLineClientTalk() {
    TTalkDesk service(QStringLiteral("kf01"));
    QTRY_VERIFY_WITH_TIMEOUT(service.Main.tvFriend->GroupNode(1), 10000);
    TTalkDesk customer(QStringLiteral("kh01"));
    QTRY_VERIFY_WITH_TIMEOUT(customer.Main.tvFriend->GroupNode(3), 10000);

    // Each sees the other online, and customer service hears of the customer's arrival.
    QTRY_VERIFY_WITH_TIMEOUT(service.Main.AppClient().FindFriendInfoByID("kh01")->IsOnline, 10000);
    QCOMPARE(service.Main.tvFriend->GroupNode(1)->child(0)->text(0),
             QStringLiteral("客户张三[kh01]"));
    QVERIFY(customer.Main.AppClient().FindFriendInfoByID("kf01")->IsOnline);
    QCOMPARE(customer.Main.tvFriend->GroupNode(3)->text(0), QStringLiteral("Vornex客服[1/1]"));
    QTRY_VERIFY(!service.Popups.filter(QStringLiteral("上线提醒|")).isEmpty());
    QVERIFY(service.Popups.filter(QStringLiteral("上线提醒|"))
                .first()
                .contains(QStringLiteral("【kh01】客户张三上线了！")));

    // The customer writes through the conversation window.
    TfrmTalk* mine = customer.Main.ShowTalkForm(QStringLiteral("kf01"), true);
    QVERIFY(mine);
    QCOMPARE(mine->windowTitle(), QStringLiteral("与 客服小林 交谈中"));
    Type(mine, QStringLiteral("您好，我想问一下开户"));
    QTest::mouseClick(mine->BtnSend, Qt::LeftButton);
    QVERIFY(mine->MmoMes->toPlainText().isEmpty());

    // Customer service gets a minimised window for the customer.
    QTRY_VERIFY_WITH_TIMEOUT(service.Main.FindTalkForm(QStringLiteral("kh01")), 10000);
    TfrmTalk* theirs = service.Main.FindTalkForm(QStringLiteral("kh01"));
    QVERIFY(theirs->isMinimized());
    QCOMPARE(theirs->windowTitle(), QStringLiteral("与 客户张三 交谈中"));
    QVERIFY(PaneShows(theirs->WebIMmes, QStringLiteral("您好，我想问一下开户")));
    QVERIFY(PaneShows(mine->WebIMmes, QStringLiteral("您好，我想问一下开户"))); // the echo

    // The answer goes back with Ctrl+Enter, a picture in it.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString file = FDir.filePath("answer.png");
    QVERIFY(picture.save(file));
    Type(theirs, QStringLiteral("可以的，请看图 "));
    theirs->MmoMes->moveCursor(QTextCursor::End);
    QVERIFY(theirs->InsertPicture(file));
    const QString md5 = theirs->ImageList().first().Md5;
    QTest::keyClick(theirs->MmoMes, Qt::Key_Return, Qt::ControlModifier);
    // This server hands out no upload account: the upload is not tried, and the sender is told.
    QCOMPARE(FBoxes, QStringList{QStringLiteral("提示: 服务器没有提供上传帐号，图片无法上传！")});
    FBoxes.clear();
    QVERIFY(theirs->MmoMes->toPlainText().isEmpty());
    QVERIFY(theirs->ImageList().isEmpty());
    QVERIFY(PaneShows(mine->WebIMmes, QStringLiteral("可以的，请看图")));
    QVERIFY(
        PaneShows(mine->WebIMmes,
                  QStringLiteral("id=\"%1\" border=\"0\" src=\"vximg:/WaitImg.gif\"").arg(md5)));

    // The upload is announced to both ends; both windows show the uploaded picture.
    const QString root = customer.Main.AppClient().ImageWebRoot;
    QVERIFY(!root.isEmpty());
    service.Main.AppClient().SendIMImageUploadEnd(QStringLiteral("kh01"), md5 + ".png");
    for (TfrmTalk* talk : {mine, theirs})
        QVERIFY(PaneShows(talk->WebIMmes, QStringLiteral("src=\"%1%2.png\"").arg(root, md5)));

    // Each store holds each message once; the stored picture has its final address.
    QTRY_COMPARE_WITH_TIMEOUT(customer.Stored().size(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(service.Stored().size(), 2, 10000);
    for (TTalkDesk* desk : {&customer, &service}) {
        const QStringList rows = desk->Stored();
        QVERIFY(rows[0].startsWith(QStringLiteral("kh01>kf01:您好，我想问一下开户")));
        QVERIFY(rows[1].startsWith(QStringLiteral("kf01>kh01:可以的，请看图")));
        QVERIFY2(rows[1].contains(QStringLiteral("src=\"%1%2.png\"").arg(root, md5)),
                 qPrintable(rows[1]));
    }

    // A message from the command-line client opens the minimised window and is stored once.
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VX_PASSWORD", Password);
    cli.setProcessEnvironment(env);
    cli.start(
        qEnvironmentVariable("VX_BIN_DIR") + "/vornex-cli",
        {"--user", "zj01", "--host", "127.0.0.1", "--port", QString::number(FServer->Port())});
    QVERIFY(
        QTest::qWaitFor([&] { return cli.readAllStandardOutput().contains("OnLogin"); }, 15000));
    cli.write(QJsonDocument(
                  QJsonObject{{"request", "SendIMMessage"},
                              {"args", QJsonArray{QJsonObject{{"ToUser", "kh01"},
                                                              {"Content", "明天早盘关注螺纹钢"}}}}})
                  .toJson(QJsonDocument::Compact) +
              '\n');
    QTRY_VERIFY_WITH_TIMEOUT(customer.Main.FindTalkForm(QStringLiteral("zj01")), 10000);
    TfrmTalk* fromCli = customer.Main.FindTalkForm(QStringLiteral("zj01"));
    QVERIFY(fromCli->isMinimized());
    QCOMPARE(fromCli->windowTitle(), QStringLiteral("与 王专家 交谈中"));
    QVERIFY(PaneShows(fromCli->WebIMmes, QStringLiteral("明天早盘关注螺纹钢")));
    QTRY_COMPARE_WITH_TIMEOUT(customer.Stored().size(), 3, 10000);
    QTest::qWait(300);
    QCOMPARE(customer.Stored().filter(QStringLiteral("zj01>kh01:明天早盘关注螺纹钢")).size(), 1);
    QCOMPARE(customer.Stored().size(), 3);
    cli.kill();
    cli.waitForFinished();

    customer.Main.setWindowState(Qt::WindowNoState);
    mine->showNormal();
    mine->resize(680, 560);
    QTest::qWait(300);
    const QString shot = QStringLiteral(QT_TESTCASE_BUILDDIR) + "/tst_forms_talk.png";
    QVERIFY(mine->grab().save(shot));
    qInfo("screenshot: %s", qPrintable(shot));
    QVERIFY2(FBoxes.isEmpty(), qPrintable(FBoxes.join('\n')));
}

void TstFormsTalk::emoticonAndPastedPictureGoOutAsBefore() {
    const QDir installed(qEnvironmentVariable("VX_BIN_DIR") + "/images/face");
    for (const QString& name : installed.entryList(QDir::Files))
        QFile::copy(installed.filePath(name), PathInfo().FacePath() + name);
    TTalkDesk service(QStringLiteral("kf01"));
    TTalkDesk customer(QStringLiteral("kh01"));
    QTRY_VERIFY_WITH_TIMEOUT(customer.Main.AppClient().FindFriendInfoByID("kf01") &&
                                 customer.Main.AppClient().FindFriendInfoByID("kf01")->IsOnline,
                             10000);
    QList<TMessageItem> received;
    TKestAppClient& theirs = service.Main.AppClient();
    const TKestAppClient::TOnRecImSendMes mainWindow = theirs.OnRecImSendMes;
    theirs.OnRecImSendMes = [&](QObject* Sender, const TMessageItem& MessageItem) {
        received << MessageItem;
        mainWindow(Sender, MessageItem);
    };

    TfrmTalk* mine = customer.Main.ShowTalkForm(QStringLiteral("kf01"), true);
    QVERIFY(QTest::qWaitForWindowExposed(mine));
    TComposeBox* box = mine->MmoMes;
    Type(mine, QStringLiteral("请看"));
    box->moveCursor(QTextCursor::End);
    QTest::keyClick(box, Qt::Key_Return); // a line break: Ctrl+Enter sends
    // The picker is a popup: on a display shared with other test programs, another program's
    // popup may take its grab and close it before the click arrives; then it is opened again.
    const QString withFace = QStringLiteral("请看\n\ufffc");
    for (int attempt = 0; attempt < 3 && box->toPlainText() != withFace; ++attempt) {
        QTest::mouseClick(mine->BtnFace, Qt::LeftButton);
        QPointer<TfrmFace> face = mine->findChild<TfrmFace*>();
        QVERIFY(face);
        QSignalSpy loaded(face->WebFace, &TWebPane::PageLoaded);
        if (!face.isNull() && loaded.wait(15000) && !face.isNull())
            EvaluateInPane(*face->WebFace,
                           "document.querySelector('a[href=\"05.Gif\"]').click(); 1");
        QTRY_VERIFY_WITH_TIMEOUT(face.isNull(), 10000);
    }
    QCOMPARE(box->toPlainText(), withFace);
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::cyan);
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash(ImageAsJpeg(picture), QCryptographicHash::Md5).toHex());
    QApplication::clipboard()->setImage(picture);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(mine->ImageList().size(), 1);
    QCOMPARE(box->toPlainText(), QString("请看\n\ufffc\ufffc")); // two pictures, no codes
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(FBoxes, QStringList{QStringLiteral("提示: 服务器没有提供上传帐号，图片无法上传！")});
    FBoxes.clear();
    QVERIFY(box->toPlainText().isEmpty());

    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 10000);
    QCOMPARE(received.first().Content, "请看&nbsp;<br>\n[face:05.gif][img:" + md5 + "]");
    QCOMPARE(received.first().ImgData, "{\"imagelist\":[{\"filename\":\"" + md5 + ".jpg\"}]}");
    QCOMPARE(received.first().FontString, FontToStr(customer.Main.IMMessageFont()));
    mine->close();
}

VX_GUI_TEST_MAIN(TstFormsTalk)
#include "tst_forms_talk.moc"
