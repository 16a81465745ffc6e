// The login dialog on its real widgets, logging in through the real application client to a
// scripted chat server on loopback.

#include "link/uKestAppClient.h"
#include "link/uProtocolConstant.h"
#include "link/uProtocolData.h"
#include "link/uWireJson.h"
#include "platform/uMessageBox.h"
#include "platform/uProcess.h"
#include "shell/uAppConfig.h"
#include "shell/uGbk.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"
#include "shell/ufrmLogin.h"
#include "support/GuiTestMain.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Answers each login request with `ErrorId`, or never when `Silent`.
class TScriptedChatServer : public QObject {
public:
    // Any value but 0 makes the test's login handler treat the answer as a refusal. Tests change
    // this and Silent between attempts, and the next request already follows the new values.
    int ErrorId = 5;
    bool Silent = false;
    // Filled before Silent is looked at, so requests left unanswered are recorded too.
    QList<QPair<QString, QString>> Logins; // user id, password as received
    // Falls again on disconnect, which lets a test check that the client really dropped its
    // connection and not just that it stopped waiting.
    int OpenConnections = 0;

    TScriptedChatServer() {
        // Without a port argument the system picks a free one; init() passes it on through Port().
        FServer.listen(QHostAddress::LocalHost);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection()) {
                ++OpenConnections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    --OpenConnections;
                    // The socket is inside its own signal here, so it is deleted later from the
                    // event loop and not on the spot.
                    socket->deleteLater();
                });
            }
        });
    }
    quint16 Port() const { return FServer.serverPort(); }

private:
    // TCP keeps no message boundaries: one read may bring half a message or several. The bytes are
    // collected per socket and cut at the zero byte that ends each message. With "A", zero, "B" in
    // the buffer, "A" is handled, two bytes are removed and "B" waits for the next read.
    void Read(QTcpSocket* Socket) {
        QByteArray& buffer = FBuffers[Socket];
        buffer += Socket->readAll();
        for (qsizetype end; (end = buffer.indexOf('\0')) >= 0;) {
            const QString text = gbk::Decode(buffer.left(end));
            buffer.remove(0, end + 1);
            int code = 0, version = 0;
            QString inner;
            // Messages that cannot be resolved and codes other than LOGIN are dropped without an
            // answer, and the loop goes on with the next one.
            if (!ResolveProtocolData(text, code, inner, version) || code != protocol::LOGIN)
                continue;
            const QJsonObject o = wire::ParseObject(inner);
            Logins.append(
                {wire::Str(o, QLatin1String("userid")), wire::Str(o, QLatin1String("userpwd"))});
            if (Silent)
                continue;
            const QString answer = wire::TJsonWriter()
                                       .Add("errorid", ErrorId)
                                       .Add("nickname", "测试")
                                       .Add("usertype", 1)
                                       .Text();
            // The zero byte tells the client where the message ends. GBK uses no zero byte inside
            // a character, so it cannot occur early through the encoding of the nickname.
            Socket->write(gbk::Encode(BuildProtocolData(protocol::LOGIN, answer)) +
                          QByteArray(1, '\0'));
        }
    }

    QTcpServer FServer;
    // Kept per connection, so that the beginning of a message on one socket is not joined to bytes
    // from another.
    QHash<QTcpSocket*, QByteArray> FBuffers;
};

// One message box as the program asked for it, recorded by the hook that init() sets.
struct TShownBox {
    QString Text;
    QString Title;
    TMsgIcon Icon;
};

} // namespace

class TestLogin : public QObject {
    Q_OBJECT

private slots:
    // The order matters. The bin path comes before PathInfo() is used, the server before its port
    // is written, and the settings before the dialog, which is expected to show the stored user
    // name as soon as it exists.
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        SetPathInfoBinPath(FDir->path());
        FServer = std::make_unique<TScriptedChatServer>();
        TIniFile ini(PathInfo().ConfigFile());
        ini.WriteString(QStringLiteral("Server"), QStringLiteral("Host"),
                        QStringLiteral("127.0.0.1"));
        ini.WriteInteger(QStringLiteral("Server"), QStringLiteral("Port"), FServer->Port());
        ini.WriteString(QStringLiteral("TradeParam"), QStringLiteral("User"),
                        QStringLiteral("old01"));
        // The test object lives on through all tests, so what the previous one recorded must be
        // cleared here.
        FBoxes.clear();
        FHalts = 0;
        SetMessageBoxHook(
            [this](QWidget*, const QString& Text, const QString& Title, TMsgIcon Icon) {
                FBoxes.append({Text, Title, Icon});
                return true;
            });
        // Counting instead of ending keeps the test process alive after the program would have
        // quit.
        SetHaltHook([this](int) { ++FHalts; });
        FClient = std::make_unique<TKestAppClient>();
        FDialog = std::make_unique<TfrmLogin>(*FClient);
        // Connected before the dialog is shown, so no login can be answered without a handler.
        WireMainWindowAnswer();
        FDialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(FDialog.get()));
    }

    // The dialog was built on a reference to the client, so it goes first and the client after it.
    // The hooks capture this object and stay set until everything that might call them is gone.
    void cleanup() {
        FDialog.reset();
        FClient.reset();
        FServer.reset();
        SetMessageBoxHook({});
        SetHaltHook({});
    }

    void loadConfigReadsUserAndHost() {
        QCOMPARE(FDialog->edUserName->text(), QStringLiteral("old01"));
        QCOMPARE(ServerHost, QStringLiteral("127.0.0.1"));
        QVERIFY(FDialog->Waiting());
        QCOMPARE(FDialog->windowTitle(), QStringLiteral("VornexTrade 登录"));
        QVERIFY(FDialog->ckUser->isChecked());
        QCOMPARE(FDialog->edPassword->echoMode(), QLineEdit::Password);
    }

    // Spaces and tabs alone count as empty. The last column says which field should get the focus
    // so that the user can correct it.
    void emptyFieldsSendNothing_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("userFocused");
        QTest::newRow("empty user") << ""
                                    << "pw"
                                    << "帐号不能为空！" << true;
        QTest::newRow("blank user") << "   "
                                    << "pw"
                                    << "帐号不能为空！" << true;
        QTest::newRow("empty password") << "kh01"
                                        << ""
                                        << "密码不能为空！" << false;
        QTest::newRow("blank password") << "kh01"
                                        << " \t "
                                        << "密码不能为空！" << false;
    }

    void emptyFieldsSendNothing() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(bool, userFocused);
        FDialog->edUserName->setText(user);
        FDialog->edPassword->setText(password);
        QTest::mouseClick(FDialog->BtnLogin, Qt::LeftButton);
        QCOMPARE(FBoxes.size(), 1);
        QCOMPARE(FBoxes[0].Text, message);
        QCOMPARE(FBoxes[0].Title, QStringLiteral("提示"));
        QCOMPARE(FBoxes[0].Icon, TMsgIcon::Information);
        // Asks the dialog for its own focus widget, which does not require the window to be active
        // on the desktop.
        QTRY_VERIFY(FDialog->focusWidget() ==
                    (userFocused ? FDialog->edUserName : FDialog->edPassword));
        QVERIFY(FDialog->BtnLogin->isEnabled());
        QVERIFY(!FDialog->TmrTimeOut->isActive());
        // The check comes before any network use: there is not even a connection, let alone a
        // request.
        QCOMPARE(FServer->OpenConnections, 0);
        QVERIFY(FServer->Logins.isEmpty());
    }

    // Blanks are removed at both ends but kept inside: " secret pw " arrives as "secret pw".
    void blanksAreStrippedAndEnterLogsIn() {
        FDialog->edUserName->setText(QStringLiteral("  kh01 "));
        FDialog->edPassword->setText(QStringLiteral(" secret pw "));
        // Without an answer the dialog stays in its waiting state. A refusal would unlock the
        // fields again through EnableControl(true).
        FServer->Silent = true;
        FDialog->edPassword->setFocus();
        QTest::keyClick(FDialog->edPassword, Qt::Key_Return);
        // Waiting: the inputs are locked and the time-out runs.
        QVERIFY(!FDialog->edUserName->isEnabled());
        QVERIFY(!FDialog->edPassword->isEnabled());
        QVERIFY(!FDialog->ckUser->isEnabled());
        QVERIFY(!FDialog->BtnLogin->isEnabled());
        QVERIFY(FDialog->TmrTimeOut->isActive());
        // The lock was checked right after the key press; the request itself needs turns of the
        // event loop to reach the server, hence the retry.
        QTRY_COMPARE(FServer->Logins.size(), 1);
        QCOMPARE(FServer->Logins[0].first, QStringLiteral("kh01"));
        QCOMPARE(FServer->Logins[0].second, QStringLiteral("secret pw"));
    }

    void fourthFailureEndsTheProgram() {
        FServer->ErrorId = 5;
        FDialog->edUserName->setText(QStringLiteral("kh01"));
        FDialog->edPassword->setText(QStringLiteral("wrong"));
        for (int attempt = 1; attempt <= 3; ++attempt) {
            QTest::mouseClick(FDialog->BtnLogin, Qt::LeftButton);
            QTRY_COMPARE(FDialog->TryTimes(), attempt);
            QVERIFY(FDialog->BtnLogin->isEnabled());
            QVERIFY(!FDialog->TmrTimeOut->isActive());
        }
        QCOMPARE(FHalts, 0);
        QVERIFY(FDialog->isVisible());
        QCOMPARE(FBoxes.size(), 3);

        QTest::mouseClick(FDialog->BtnLogin, Qt::LeftButton);
        QTRY_COMPARE(FDialog->TryTimes(), 4);
        QCOMPARE(FBoxes.last().Text,
                 QStringLiteral("你密码错误的次数超过了三次，系统将自动退出！"));
        QCOMPARE(FBoxes.last().Icon, TMsgIcon::Error);
        QCOMPARE(FHalts, 1);
        QVERIFY(!FDialog->isVisible());
        QVERIFY(!FDialog->Waiting());
        QCOMPARE(FServer->Logins.size(), 4);
    }

    // "old01" is what init() stored. An unticked box leaves that name in place; it does not erase
    // it.
    void rememberBoxDecidesWhatIsSaved_data() {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<QString>("stored");
        QTest::newRow("ticked") << true << "kh02";
        QTest::newRow("cleared") << false << "old01";
    }

    void rememberBoxDecidesWhatIsSaved() {
        QFETCH(bool, remember);
        QFETCH(QString, stored);
        FServer->ErrorId = 0;
        FDialog->ckUser->setChecked(remember);
        // The leading blank shows that the name is saved in its stripped form, "kh02".
        FDialog->edUserName->setText(QStringLiteral(" kh02"));
        FDialog->edPassword->setText(QStringLiteral("pw"));
        QTest::mouseClick(FDialog->BtnLogin, Qt::LeftButton);
        QTRY_VERIFY(!FDialog->isVisible());
        QVERIFY(FDialog->IsLogin());
        QCOMPARE(FHalts, 0);
        // A newly opened TIniFile reads what was stored, independent of the dialog's own state.
        QCOMPARE(TIniFile(PathInfo().ConfigFile())
                     .ReadString(QStringLiteral("TradeParam"), QStringLiteral("User"), {}),
                 stored);
    }

    void silentServerTimesOutAndAllowsAnotherTry() {
        FServer->Silent = true;
        // Five milliseconds, set before the click starts the timer, so the test does not sit
        // through the normal waiting time.
        FDialog->TmrTimeOut->setInterval(5);
        FDialog->edUserName->setText(QStringLiteral("kh01"));
        FDialog->edPassword->setText(QStringLiteral("pw"));
        QTest::mouseClick(FDialog->BtnLogin, Qt::LeftButton);
        QTRY_COMPARE(FBoxes.size(), 1);
        QCOMPARE(FBoxes[0].Text, QStringLiteral("登录超时，请重试！"));
        QCOMPARE(FBoxes[0].Icon, TMsgIcon::Error);
        QVERIFY(FDialog->BtnLogin->isEnabled());
        QVERIFY(!FDialog->TmrTimeOut->isActive());
        // A time-out is not a wrong password: it does not count towards the limit of failures.
        QCOMPARE(FDialog->TryTimes(), 0);
        QCOMPARE(FHalts, 0);
        // The waiting connection has to be given up, so that the next try starts on a new one.
        QTRY_COMPARE(FServer->OpenConnections, 0);

        // The next try connects again and gets its answer.
        FServer->Silent = false;
        FServer->ErrorId = 0;
        QTest::mouseClick(FDialog->BtnLogin, Qt::LeftButton);
        QTRY_VERIFY(FDialog->IsLogin());
        // Two requests: the unanswered one was received and recorded as well.
        QCOMPARE(FServer->Logins.size(), 2);
    }

    void closingWithoutLoginEndsTheProgram_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("escape key") << true;
    }

    void closingWithoutLoginEndsTheProgram() {
        QFETCH(bool, byEscape);
        if (byEscape)
            QTest::keyClick(FDialog.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(FDialog->BtnCancel, Qt::LeftButton);
        // Both ways of closing must act within the event itself, as this is checked without
        // waiting. Exactly one end is expected, not one for the click and another for the closing.
        QCOMPARE(FHalts, 1);
        QVERIFY(!FDialog->isVisible());
    }

    void updaterIsStartedWithForceupdate() {
        const QString marker = FDir->filePath(QStringLiteral("updater-args"));
        const QString updater = FDir->filePath(QStringLiteral("updater.sh"));
        QFile script(updater);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(marker).toUtf8());
        script.close();
        // A newly written file has no execute permission, and the script could not be started
        // without it.
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        // The name is stored without a directory; the program is expected to look for it in the
        // bin path, here the temporary directory.
        TIniFile(PathInfo().ConfigFile())
            .WriteString(QStringLiteral("Site"), QStringLiteral("Updater"),
                         QStringLiteral("updater.sh"));
        QTest::mouseClick(FDialog->RzLabel1, Qt::LeftButton);
        // The shell creates the marker before echo writes to it, so the test waits for content and
        // not just for the file.
        QTRY_VERIFY(QFileInfo(marker).size() > 0);
        QFile result(marker);
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(result.readAll().trimmed(), QByteArray("Forceupdate"));
        QVERIFY(FBoxes.isEmpty());
    }

    void missingUpdaterIsReported() {
        TIniFile(PathInfo().ConfigFile())
            .WriteString(QStringLiteral("Site"), QStringLiteral("Updater"),
                         QStringLiteral("no-such-updater"));
        QTest::mouseClick(FDialog->RzLabel1, Qt::LeftButton);
        // Checked at once: the failed start is reported during the click, with the full path it
        // tried.
        QCOMPARE(FBoxes.size(), 1);
        QCOMPARE(FBoxes[0].Text, QStringLiteral("无法启动升级程序：") +
                                     FDir->filePath(QStringLiteral("no-such-updater")) +
                                     QStringLiteral("\n找不到这个文件。"));
    }

    void realServerRefusesWrongPasswordAndLetsTheUserIn() {
        const QString chatd = qEnvironmentVariable("VX_BIN_DIR") + QStringLiteral("/vornex-chatd");
        // Skipped, not failed, where the server program has not been built.
        if (!QFileInfo(chatd).isExecutable())
            QSKIP("vornex-chatd is not built");
        // Creates an empty configuration file for the server; the temporary QFile is closed again
        // at the end of the statement.
        QFile(FDir->filePath(QStringLiteral("chatd.ini"))).open(QIODevice::WriteOnly);
        QProcess server;
        server.start(chatd,
                     {QStringLiteral("--config"), FDir->filePath(QStringLiteral("chatd.ini")),
                      QStringLiteral("--init-db"), QStringLiteral("--demo"),
                      QStringLiteral("--demo-password"), QStringLiteral("demo-pw"),
                      QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                      QStringLiteral("--db"), FDir->filePath(QStringLiteral("chat.db"))});
        QString output;
        // Each read returns only the new bytes, so they are added up over the retries. The pattern
        // asks for the line end too, so that a half-received port number is not taken for the
        // whole one.
        QTRY_VERIFY_WITH_TIMEOUT((output += QString::fromUtf8(server.readAllStandardOutput()))
                                     .contains(QRegularExpression(
                                         "^listening .*\\n", QRegularExpression::MultilineOption)),
                                 30000);
        const QString line =
            QRegularExpression("^listening (.*)$", QRegularExpression::MultilineOption)
                .match(output)
                .captured(1);
        QVERIFY2(line.startsWith(QStringLiteral("127.0.0.1:")), qPrintable(output));
        // Replaces the scripted server's port from init(). The dialog is already open, so this
        // works because the port is read when logging in and not when the dialog is built.
        TIniFile(PathInfo().ConfigFile())
            .WriteInteger(QStringLiteral("Server"), QStringLiteral("Port"),
                          line.trimmed().section(':', -1).toInt());

        FDialog->edUserName->setText(QStringLiteral("kh01"));
        FDialog->edPassword->setText(QStringLiteral("not-the-password"));
        QTest::mouseClick(FDialog->BtnLogin, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(FDialog->TryTimes(), 1, 15000);
        QVERIFY(FDialog->isVisible());

        // The same dialog succeeds after a refusal, and the blank before the password is stripped
        // here as well.
        FDialog->edPassword->setText(QStringLiteral(" demo-pw"));
        QTest::mouseClick(FDialog->BtnLogin, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(FDialog->IsLogin(), 15000);
        QVERIFY(!FDialog->isVisible());
        QCOMPARE(FClient->MeInfo.UserType, 1);
        QVERIFY(!FClient->MeInfo.NickName.isEmpty());
        QCOMPARE(FHalts, 0);
        // The client leaves before the server is stopped, so the server's end does not reach it as
        // a lost connection. Waiting for the exit keeps the QProcess from being destroyed while
        // its program runs.
        FClient->DisConnect();
        server.terminate();
        QVERIFY(server.waitForFinished(10000));
    }

private:
    // The main window hands the dialog its answers while it waits.
    void WireMainWindowAnswer() {
        FClient->OnLogin = [this](QObject*, int errorid) {
            if (FDialog && FDialog->Waiting())
                FDialog->LoginAnswered(
                    errorid, errorid == 0 ? QString() : QStringLiteral("用户名或密码错误！"),
                    false);
        };
    }

    // Members are destroyed in reverse order, so the dialog goes before the client, the client
    // before the server and the directory last, as in cleanup().
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TScriptedChatServer> FServer;
    std::unique_ptr<TKestAppClient> FClient;
    std::unique_ptr<TfrmLogin> FDialog;
    QList<TShownBox> FBoxes;
    int FHalts = 0;
};

VX_GUI_TEST_MAIN(TestLogin)
#include "tst_forms_login.moc"
