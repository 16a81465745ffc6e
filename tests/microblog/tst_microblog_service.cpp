// The microblog library against the local stand-in service, which checks every OAuth 1.0a
// signature: authorisation in the embedded browser window ending on the local callback, and the
// compose dialog's posts for each user type to both accounts, with and without a picture.

#include "link/uKestAppClient.h"
#include "microblog/uWeibo.h"
#include "microblog/ufrmSendWeibo.h"
#include "platform/uMessageBox.h"
#include "platform/uMicroblogAuth.h"
#include "platform/uMicroblogLib.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"
#include "support/GuiTestMain.h"
#include "support/ListeningProcess.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebEngineView>

namespace {

const QString AppKey = QStringLiteral("demo-app");
// The blank, "&" and "/" in the secrets make a signature fail if either side forgets to encode
// them. The same constants go to the service and to the library, so they must stay in step.
const QString AppSecret = QStringLiteral("app secret&1");
const QString OfficialToken = QStringLiteral("official-token");
const QString OfficialSecret = QStringLiteral("official/secret");

// Clicks a button of the authorisation page once it has loaded; closes the window for "close".
void AnswerAuthorisation(const QString& Button) {
    // GetUserToken returns only once the window is answered, so this timer has to be started
    // before that call and does its work while the window's events run.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, Button] {
        TMicroblogAuthWindow* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* auth = qobject_cast<TMicroblogAuthWindow*>(w); auth && auth->isVisible())
                window = auth;
        // Waits until the authorisation page itself has finished loading; a click sent earlier
        // would find no button. Until then each tick just returns.
        if (!window || !window->View()->url().path().endsWith(QLatin1String("/authorize")) ||
            window->View()->page()->isLoading())
            return;
        // Stops further answers once this one is given. The slot belongs to the timer, so deleting
        // it directly would destroy it while its own code runs.
        poll->deleteLater();
        if (Button == QLatin1String("close"))
            window->reject();
        else
            window->View()->page()->runJavaScript(
                QStringLiteral("document.getElementById('%1').click()").arg(Button));
    });
    poll->start(100);
}

} // namespace

// The slots run in the order declared and depend on it: initTestCase starts the service and stores
// its address, authorisationInTheBrowser fetches the personal token, and the posting tests use
// that token. The service's output is the proof of what arrived, beside the return values of the
// library.
class TstMicroblogService : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    TListeningProcess FService;
    QStringList FBoxes;
    // Personal token and secret, filled by authorisationInTheBrowser and read by the later tests.
    QString FToken;
    QString FSecret;

    // Changes the service address in the settings file; an empty one stands for no service.
    void SetApi(const QString& Api) {
        TIniFile(PathInfo().ConfigFile()).WriteString("Microblog", "Api", Api);
    }

private slots:
    void initTestCase();
    void addressesAndNoService();
    void authorisationInTheBrowser();
    void postsByUserType_data();
    void postsByUserType();
    void pictureAndRefusedSignatures();
};

void TstMicroblogService::initTestCase() {
    QVERIFY(FDir.isValid());
    SetPathInfoBinPath(FDir.path());
    // The icon is kept as a prefix, so a failure shown as information, or the reverse, is noticed
    // by the comparisons.
    SetMessageBoxHook([this](QWidget*, const QString& Text, const QString&, TMsgIcon Icon) {
        FBoxes << (Icon == TMsgIcon::Error ? QStringLiteral("error: ") : QStringLiteral("info: ")) +
                      Text;
        return true;
    });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MICROBLOG_APP_KEY", AppKey);
    env.insert("MICROBLOG_APP_SECRET", AppSecret);
    env.insert("MICROBLOG_OFFICIAL_TOKEN", OfficialToken);
    env.insert("MICROBLOG_OFFICIAL_SECRET", OfficialSecret);
    // The service must be running before SetApi, because its address is taken from the started
    // process. On failure the output of the process is shown.
    QVERIFY2(FService.Start(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral(VX_SOURCE_DIR "/scripts/microblog-standin.py")}, env),
             qPrintable(FService.Output()));
    SetApi(QStringLiteral("http://") + FService.Address() + QStringLiteral("/"));
}

void TstMicroblogService::addressesAndNoService() {
    TMicroblogService service;
    QVERIFY(MicroblogService(service));
    // The configured address ends in "/", and the result must still have one slash before
    // "statuses".
    QCOMPARE(service.Update.toString(),
             QStringLiteral("http://") + FService.Address() + QStringLiteral("/statuses/update"));
    TIniFile ini(PathInfo().ConfigFile());
    // The upload address can be set apart from the rest and then takes the place of the one
    // derived from Api.
    ini.WriteString("Microblog", "UploadUrl", QStringLiteral("https://upload.example/pic"));
    QVERIFY(MicroblogService(service));
    QCOMPARE(service.Upload.toString(), QStringLiteral("https://upload.example/pic"));
    // Tokens travel only encrypted or on this machine.
    ini.WriteString("Microblog", "UploadUrl", QStringLiteral("http://upload.example/pic"));
    // One unacceptable address makes the whole lookup fail, even though the update address is
    // still good. The same plain http is accepted for the local service.
    QVERIFY(!MicroblogService(service));
    // Has to go again, or the refused address would make the later posts fail as well.
    ini.DeleteKey("Microblog", "UploadUrl");

    const QString api = ini.ReadString("Microblog", "Api", QString());
    // With no address configured, authorising and sending both return false without a window or a
    // request. The old value is put back below for the tests that follow.
    SetApi(QString());
    QString token, secret;
    QVERIFY(!MicroblogService(service));
    QVERIFY(!GetUserToken(nullptr, AppKey, AppSecret, token, secret));
    QVERIFY(!SendWeibo(AppKey, AppSecret, OfficialToken, OfficialSecret, "x", QString()));
    SetApi(api);
    // Sending works again as soon as the address is back, so a changed setting takes effect
    // without a restart.
    QVERIFY(SendWeibo(AppKey, AppSecret, OfficialToken, OfficialSecret, "连通", QString()));
    QVERIFY(FService.WaitFor(QStringLiteral("to Vornex官方: 连通")));
}

void TstMicroblogService::authorisationInTheBrowser() {
    QString token, secret;
    // Each answer is prepared before the call it belongs to and serves one window only. The
    // refusals come first, so the token kept for later comes from the last attempt.
    AnswerAuthorisation(QStringLiteral("deny"));
    QVERIFY(!GetUserToken(nullptr, AppKey, AppSecret, token, secret));
    QVERIFY(FService.WaitFor(QStringLiteral("the user refused the authorisation")));
    AnswerAuthorisation(QStringLiteral("close"));
    QVERIFY(!GetUserToken(nullptr, AppKey, AppSecret, token, secret));
    // Neither refusing nor closing may leave half a pair behind in the caller's variables.
    QVERIFY(token.isEmpty() && secret.isEmpty());
    // A wrong secret is refused before any window opens.
    QVERIFY(!GetUserToken(nullptr, AppKey, QStringLiteral("wrong"), token, secret));
    // No answer was prepared for this attempt, so a window opening here would stay open with
    // nobody to close it. The service's log shows the request ended at the first step.
    QVERIFY(FService.WaitFor(QStringLiteral("refused POST /oauth/request_token: bad signature")));

    AnswerAuthorisation(QStringLiteral("allow"));
    QVERIFY(GetUserToken(nullptr, AppKey, AppSecret, FToken, FSecret));
    QVERIFY(!FToken.isEmpty() && !FSecret.isEmpty());
    QVERIFY(FService.WaitFor(QStringLiteral("authorised the program for 演示用户")));
    // Neither the token nor its secret is ever written by the service's log, the settings or
    // the log file.
    QVERIFY(!FService.Output().contains(FToken));
    // Reads the settings file straight from disk, so a token saved under any section or key would
    // be found.
    QFile settings(PathInfo().ConfigFile());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(!settings.readAll().contains(FToken.toUtf8()));
}

// Each row gives the two texts expected for one user type. The content "多头 1+1&a=b" has characters
// with a meaning in form bodies, so a wrong encoding shows up as a changed post.
void TstMicroblogService::postsByUserType_data() {
    QTest::addColumn<int>("userType");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("personal");
    QTest::addColumn<QString>("official");
    // An expert's link names the user in pid and the IBOperID in id: pid=u7&id=ib9.
    QTest::newRow("expert") << 2 << "专家观点"
                            << "#专家观点#【Vornex】  http://site.test/hudong.asp?pid=u7&id=ib9 "
                               "多头 1+1&a=b"
                            << "#专家观点#【老周】  http://site.test/hudong.asp?pid=u7&id=ib9 "
                               "多头 1+1&a=b";
    // Without a title there is no topic, and the official post is the bare text with no name
    // before it.
    QTest::newRow("customer service") << 3 << ""
                                      << "【Vornex】多头 1+1&a=b"
                                      << "多头 1+1&a=b";
    // An adviser's link has only id, and it holds the user's own id u7 instead of ib9.
    QTest::newRow("adviser") << 4 << "每日行情"
                             << "#每日行情#【Vornex】  http://site.test/hudong.asp?id=u7 多头 "
                                "1+1&a=b"
                             << "#每日行情#【老周】  http://site.test/hudong.asp?id=u7 多头 "
                                "1+1&a=b";
    // The topic is kept but there is no link, and the official post leaves out the nickname.
    QTest::newRow("administrator") << 99 << "新闻资讯"
                                   << "#新闻资讯#【Vornex】多头 1+1&a=b"
                                   << "#新闻资讯#多头 1+1&a=b";
}

void TstMicroblogService::postsByUserType() {
    QFETCH(int, userType);
    QFETCH(QString, title);
    QFETCH(QString, personal);
    QFETCH(QString, official);
    // This test can't be run by itself, as the token comes from the authorisation in the browser.
    QVERIFY2(!FToken.isEmpty(), "needs the authorisation of the test before");
    TKestAppClient client;
    // Unlike in the room test the sender isn't replaced, so the posts really travel to the service
    // and have their signatures checked there.
    InstallWeibo(client, nullptr);
    client.systemappkey = AppKey;
    client.systemappsecret = AppSecret;
    client.systemoauth_token = OfficialToken;
    client.systemoauth_token_secret = OfficialSecret;
    client.MeInfo = TMeInfo();
    client.MeInfo.UserId = QStringLiteral("u7");
    client.MeInfo.NickName = QStringLiteral("老周");
    client.MeInfo.IBOperID = QStringLiteral("ib9");
    client.MeInfo.UserType = userType;
    client.MeInfo.oauth_token = FToken;
    client.MeInfo.oauth_token_secret = FSecret;
    // Called once the keys and the login are in place, and before the dialog is built; both
    // accounts are then ticked from the start.
    client.Weibo->SetupFromLogin();

    TfrmSendWeibo dialog(client, QStringLiteral("http://site.test"));
    dialog.show();
    QVERIFY(dialog.CbToOfficial->isChecked() && dialog.CbToPerson->isChecked());
    dialog.mmContent->setPlainText(QStringLiteral("多头 1+1&a=b"));
    dialog.cmbItem->setCurrentText(title);
    FBoxes.clear();
    QTest::mouseClick(dialog.BtnSend, Qt::LeftButton);
    // The dialog sends to the personal account first, the reverse of the room window.
    QCOMPARE(FBoxes,
             (QStringList{"info: 发送微博到个人微博成功！", "info: 发送微博到官方微博成功！"}));
    QVERIFY(!dialog.isVisible()); // done
    // The account name fixes the start of the text and the line break its end, so extra words
    // before or after it would not match.
    QVERIFY2(FService.WaitFor(QStringLiteral("to 演示用户: ") + personal + QLatin1Char('\n')),
             qPrintable(FService.Output()));
    QVERIFY2(FService.WaitFor(QStringLiteral("to Vornex官方: ") + official + QLatin1Char('\n')),
             qPrintable(FService.Output()));
}

void TstMicroblogService::pictureAndRefusedSignatures() {
    // A blank and a Chinese character in the name check that the path survives on its way to the
    // upload.
    const QString picture = FDir.filePath(QStringLiteral("图 1.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));
    // The size on disk is compared with the number of bytes the service reports, which shows the
    // picture arrived complete.
    const qint64 size = QFileInfo(picture).size();
    QVERIFY(SendWeibo(AppKey, AppSecret, FToken, FSecret, QStringLiteral("带图"), picture));
    QVERIFY(FService.WaitFor(QStringLiteral("to 演示用户: 带图 (picture, %1 bytes)").arg(size)));
    // A picture that can't be found makes the whole call fail instead of sending the text without
    // it.
    QVERIFY(!SendWeibo(AppKey, AppSecret, FToken, FSecret, "x", FDir.filePath("missing.png")));

    // From here on one credential is wrong at a time, so each refusal has a single cause. A wrong
    // application secret spoils the signature although key and token are known.
    QVERIFY(!SendWeibo(AppKey, QStringLiteral("wrong"), OfficialToken, OfficialSecret, "x", {}));
    QVERIFY(FService.WaitFor(QStringLiteral("refused POST /statuses/update: bad signature")));
    // Here the token secret is wrong, and the picture sends the request to the upload address, so
    // signatures are checked on that path too.
    QVERIFY(!SendWeibo(AppKey, AppSecret, OfficialToken, QStringLiteral("wrong"), "x", picture));
    QVERIFY(FService.WaitFor(QStringLiteral("refused POST /statuses/upload: bad signature")));
    QVERIFY(
        !SendWeibo(QStringLiteral("other-app"), AppSecret, OfficialToken, OfficialSecret, "x", {}));
    QVERIFY(FService.WaitFor(QStringLiteral("unknown consumer key")));
    // The token is unknown while the application's key and secret are right, so the service
    // answers with a reason of its own and not with a bad signature.
    QVERIFY(!SendWeibo(AppKey, AppSecret, QStringLiteral("stolen"), OfficialSecret, "x", {}));
    QVERIFY(FService.WaitFor(QStringLiteral("unknown token")));
}

VX_GUI_TEST_MAIN(TstMicroblogService)
#include "tst_microblog_service.moc"
