// The desktop program's microblog windows against a real vornex-chatd, its FTP server and the
// microblog stand-in, which checks every OAuth 1.0a signature: the authorisation in the embedded
// browser window, ending on the local callback, conducted by the server; and the compose dialog's
// posts for each user type to both accounts, asking for the authorisation first when the user has
// none, with a picture that goes up by FTP first.

#include "files/FtpTestServer.h"
#include "link/uKestAppClient.h"
#include "microblog/uWeibo.h"
#include "microblog/ufrmSendWeibo.h"
#include "platform/uMicroblogAuth.h"
#include "support/ChatdProcess.h"
#include "support/GuiTestMain.h"
#include "support/MicroblogStandin.h"
#include "support/RecordedBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebEngineView>

namespace {

const QString Password = QStringLiteral("demo-pw");

// Clicks a button of the authorisation page once it has loaded; closes the window for "close".
void AnswerAuthorisation(const QString& Button) {
    // Returns at once and works from a timer, so a test calls it before the step that opens the
    // window. The timer has no parent and deletes itself after giving its one answer.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, Button] {
        TMicroblogAuthWindow* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* auth = qobject_cast<TMicroblogAuthWindow*>(w); auth && auth->isVisible())
                window = auth;
        // A tick without a match just waits for the next one. Before the page at /authorize has
        // finished loading, the button may not exist yet and the click script would find nothing.
        if (!window || !window->View()->url().path().endsWith(QLatin1String("/authorize")) ||
            window->View()->page()->isLoading())
            return;
        // deleteLater, because this code runs inside the timer's own signal.
        poll->deleteLater();
        // "close" bypasses the page and rejects the window itself. Another value is used as an
        // element id, so "allow" clicks the element with the id allow.
        if (Button == QLatin1String("close"))
            window->reject();
        else
            window->View()->page()->runJavaScript(
                QStringLiteral("document.getElementById('%1').click()").arg(Button));
    });
    poll->start(100);
}

// A user logged in to the chat server, with the microblog wrapper.
struct TUser {
    TKestAppClient Client;
    // -1 means no answer yet; 0 is success and a positive value an error, so LogIn can wait for
    // anything from 0 up.
    int LoginError = -1;

    bool LogIn(const QString& UserID) {
        Client.MeInfo.UserId = UserID;
        Client.MeInfo.UserPwd = Password;
        // The handler is set before Login so that no answer is missed. It captures this, so a
        // TUser must stay where it was built.
        Client.OnLogin = [this](QObject*, int e) { LoginError = e; };
        InstallWeibo(Client);
        Client.Login();
        // Without an answer LoginError stays -1 and the result is false after ten seconds, the
        // same as for a refused login.
        return QTest::qWaitFor([this] { return LoginError >= 0; }, 10000) && LoginError == 0;
    }
};

} // namespace

class TstMicroblogService : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    TFtpTestServer FFtp{QStringLiteral("demo")}; // uploads with the login's own token account
    TListeningProcess FService;
    std::unique_ptr<TChatdProcess> FChatd;
    QStringList FBoxes;
    // Shared by the test functions and filled by a handler, so a test clears it before the step it
    // checks.
    QStringList FNotices;

private slots:
    void initTestCase();
    void authorisationInTheBrowser();
    void postsByUserType_data();
    void postsByUserType();
    void pictureGoesUpFirst();
};

void TstMicroblogService::initTestCase() {
    QVERIFY(FDir.isValid());
    QVERIFY(FFtp.Port() > 0);
    // Moves the client's paths into the temporary directory; authorisationInTheBrowser later reads
    // the settings file through PathInfo.
    SetPathInfoBinPath(FDir.path());
    RecordMessageBoxes(FBoxes);
    WeiboNotice() = [this](const QString& Text) { FNotices << Text; };
    QVERIFY2(StartMicroblogStandin(FService), qPrintable(FService.Output()));
    FChatd = std::make_unique<TChatdProcess>(
        Password, MicroblogIni(FService) +
                      QStringLiteral("FtpPort=%1\r\nUploadKey=%2\r\n[Http]\r\nRoot=%3\r\n")
                          .arg(QString::number(FFtp.Port()),
                               QLatin1String(TFtpTestServer::UploadKey), FFtp.Root()));
    QVERIFY(FChatd->Port() > 0);
}

void TstMicroblogService::authorisationInTheBrowser() {
    TUser user;
    QVERIFY(user.LogIn(QStringLiteral("gw01")));
    QVERIFY(user.Client.WeiboService && !user.Client.MeInfo.HasWeiboToken);
    // One full attempt, which ends with a message box. The old boxes are cleared first, or the
    // wait would end on the previous attempt's box, and the answer is armed before the window is
    // asked for.
    const auto authorise = [&](const QString& Button) {
        FBoxes.clear();
        AnswerAuthorisation(Button);
        AuthorizeWeibo(user.Client, nullptr);
        return QTest::qWaitFor([&] { return !FBoxes.isEmpty(); }, 20000);
    };
    QVERIFY(authorise(QStringLiteral("deny")));
    QCOMPARE(FBoxes, QStringList{"提示: 很遗憾，授权不成功！"});
    QVERIFY(FService.WaitFor(QStringLiteral("the user refused the authorisation")));
    QVERIFY(authorise(QStringLiteral("close")));
    QCOMPARE(FBoxes, QStringList{"提示: 很遗憾，授权不成功！"});
    QVERIFY(!user.Client.MeInfo.HasWeiboToken);

    // The server keeps this pair for gw01. The row "adviser, authorised before" relies on it, and
    // Qt Test runs the slots in the order of their declaration.
    QVERIFY(authorise(QStringLiteral("allow")));
    QCOMPARE(FBoxes, QStringList{"提示: 恭喜你，授权成功！"});
    QVERIFY(FService.WaitFor(QStringLiteral("authorised the program for 演示用户")));
    QVERIFY(user.Client.MeInfo.HasWeiboToken);
    // The pair stayed with the server: nothing of it is in the client's settings.
    QFile settings(PathInfo().ConfigFile());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(!settings.readAll().toLower().contains("token"));
}

void TstMicroblogService::postsByUserType_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("personal");
    QTest::addColumn<QString>("official");
    // The text holds characters that need escaping: in an unescaped form body 1+1&a=b would read
    // as "1 1" plus a separate field a. The expert's link carries pid, the adviser's below carries
    // id.
    QTest::newRow("expert, authorising first")
        << "zj01"
        << "专家观点"
        << "#专家观点#【Vornex】  http://site.test/hudong.asp?pid=zj01 多头 1+1&a=b"
        << "#专家观点#【王专家】  http://site.test/hudong.asp?pid=zj01 多头 1+1&a=b";
    // No link for this user type, and the official text has no name in front either. The empty
    // title leaves out the #...# part.
    QTest::newRow("customer service, authorising first") << "kf01"
                                                         << ""
                                                         << "【Vornex】多头 1+1&a=b"
                                                         << "多头 1+1&a=b";
    QTest::newRow("adviser, authorised before")
        << "gw01"
        << "每日行情"
        << "#每日行情#【Vornex】  http://site.test/hudong.asp?id=gw01 多头 1+1&a=b"
        << "#每日行情#【顾问老周】  http://site.test/hudong.asp?id=gw01 多头 1+1&a=b";
}

void TstMicroblogService::postsByUserType() {
    QFETCH(QString, user);
    QFETCH(QString, title);
    QFETCH(QString, personal);
    QFETCH(QString, official);
    TUser u;
    QVERIFY(u.LogIn(user));
    // Read before the click, because an authorisation during the sending turns the flag true.
    const bool paired = u.Client.MeInfo.HasWeiboToken;
    TfrmSendWeibo dialog(u.Client, QStringLiteral("http://site.test"));
    dialog.show();
    QVERIFY(dialog.CbToOfficial->isChecked() && dialog.CbToPerson->isChecked());
    dialog.mmContent->setPlainText(QStringLiteral("多头 1+1&a=b"));
    dialog.cmbItem->setCurrentText(title);
    FBoxes.clear();
    FNotices.clear();
    // Armed just for a user without a pair; otherwise no window would come and the timer would go
    // on polling.
    if (!paired)
        AnswerAuthorisation(QStringLiteral("allow"));
    QTest::mouseClick(dialog.BtnSend, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 20000); // done
    // The two adjacent literals join into one string, so exactly one box is expected.
    QCOMPARE(FBoxes, paired ? QStringList()
                            : QStringList{"提示: 请先登录你的微博进行授权，才可以发送微博！"
                                          "现在就要去授权吗？"});
    QCOMPARE(FNotices, (QStringList{"发送微博到个人微博成功！", "发送微博到官方微博成功！"}));
    // The closing newline makes the match cover the end of the text, so anything appended to it
    // fails the test.
    QVERIFY2(FService.WaitFor(QStringLiteral("to 演示用户: ") + personal + QLatin1Char('\n')),
             qPrintable(FService.Output()));
    QVERIFY2(FService.WaitFor(QStringLiteral("to Vornex官方: ") + official + QLatin1Char('\n')),
             qPrintable(FService.Output()));
}

void TstMicroblogService::pictureGoesUpFirst() {
    // The blank and the non-ASCII character in the name have to survive the upload.
    const QString picture = FDir.filePath(QStringLiteral("图 1.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));
    const qint64 size = QFileInfo(picture).size();
    TUser u;
    QVERIFY(u.LogIn(QStringLiteral("admin")));
    TfrmSendWeibo dialog(u.Client, QStringLiteral("http://site.test"));
    dialog.show();
    // With the personal account off, this user needs no authorisation.
    dialog.CbToPerson->setChecked(false);
    dialog.mmContent->setPlainText(QStringLiteral("带图"));
    // The leading blank must not keep the file from being found.
    dialog.BtnEdtImage->setText(QStringLiteral(" ") + picture);
    FNotices.clear();
    QTest::mouseClick(dialog.BtnSend, Qt::LeftButton);
    // Checked right after the click: while the sending runs, a second click cannot post again.
    QVERIFY(!dialog.BtnSend->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 20000);
    QCOMPARE(FNotices, QStringList{"发送微博到官方微博成功！"});
    // The size comes from the saved file, so the match shows that the whole picture arrived.
    QVERIFY(FService.WaitFor(QStringLiteral("to Vornex官方: 带图 (picture, %1 bytes)").arg(size)));

    // A path naming no file posts without a picture.
    TfrmSendWeibo again(u.Client, QStringLiteral("http://site.test"));
    again.show();
    again.CbToPerson->setChecked(false);
    again.mmContent->setPlainText(QStringLiteral("无图"));
    again.BtnEdtImage->setText(FDir.filePath(QStringLiteral("missing.png")));
    QTest::mouseClick(again.BtnSend, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!again.isVisible(), 20000);
    // The newline directly after the text rules out a picture note like the one above.
    QVERIFY(FService.WaitFor(QStringLiteral("to Vornex官方: 无图\n")));
}

VX_GUI_TEST_MAIN(TstMicroblogService)
#include "tst_microblog_service.moc"
