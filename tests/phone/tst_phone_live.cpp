// End to end: a customer-service user logs in to a real vornex-chatd whose SMS gateway is the
// local stand-in, sends one phone message to two contacts, sees the success popup and the balance
// lowered by two; the gateway "sends" both, the phones answer, and each reply opens a reply
// window. The windows are saved as screenshots.

#include "link/uKestAppClient.h"
#include "main/ufrmMain.h"
#include "phone/ufrmRecPhoneMes.h"
#include "phone/ufrmSendPhoneMes.h"
#include "platform/uMessageBox.h"
#include "platform/uProcess.h"
#include "shell/uPathInfo.h"
#include "shell/ufrmLogin.h"
#include "support/ChatdProcess.h"
#include "support/GuiTestMain.h"
#include "support/ListeningProcess.h"
#include "support/LoginThroughDialog.h"
#include "support/RecordedBoxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

namespace {

const QString Python = QStringLiteral("/usr/bin/python3");
// VX_SOURCE_DIR is joined to the path by the compiler, so the build has to define it as a string
// literal.
const QString Scripts = QStringLiteral(VX_SOURCE_DIR "/scripts/");
// Goes into the server's configuration and into the file the gateway reads, so both sides use the
// same value.
const QString ReplyToken = QStringLiteral("reply-token-e2e");

// Collects the reply windows now on screen. Closed ones that still exist are left out by the
// isVisible test. The list is built anew on each call, which lets the test poll its size.
QList<TfrmRecPhoneMes*> ReplyWindows() {
    QList<TfrmRecPhoneMes*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TfrmRecPhoneMes*>(w); form && form->isVisible())
            out << form;
    return out;
}

// A failing QVERIFY in here marks the test as failed but leaves only this helper; the caller
// carries on.
void Save(QWidget* Window, const char* Name) {
    QTest::qWait(100); // layouts settle before the picture
    const QString shot = QStringLiteral(QT_TESTCASE_BUILDDIR "/") + QLatin1String(Name);
    QVERIFY(Window->grab().save(shot));
    qInfo("screenshot: %s", qPrintable(shot));
}

} // namespace

// Ties three processes together: this client, the chat server and the SMS gateway. The server
// needs the gateway's address to start, and the gateway needs the server's address to deliver
// replies; initTestCase resolves that circle with a file. Members are destroyed in reverse order,
// so the server goes before the gateway and the folder last.
class TstPhoneLive : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    TListeningProcess FGateway;
    // Created late, because its configuration contains an address that is known only once the
    // gateway runs.
    std::unique_ptr<TChatdProcess> FServer;
    // Receives message boxes and halts. The test expects neither and checks that the list is empty
    // after the login and at the end.
    QStringList FBoxes;

private slots:
    void initTestCase();
    void messageToTwoContactsAndTheirReplies();
};

void TstPhoneLive::initTestCase() {
    QVERIFY(FDir.isValid());
    SetPathInfoBinPath(FDir.path());
    RecordMessageBoxes(FBoxes);
    SetHaltHook([this](int Code) { FBoxes << QStringLiteral("halt %1").arg(Code); });

    // Only the path is handed to the gateway now; the content follows once the server has reported
    // its address.
    const QString replyFile = FDir.filePath("sms-reply.txt");
    QVERIFY2(FGateway.Start(Python, {Scripts + "sms-gateway-standin.py", "--reply-file", replyFile,
                                     "--auto-reply", QStringLiteral("收到，谢谢！"),
                                     "--reply-delay", "0.2"}),
             qPrintable(FGateway.Output()));
    // The second placeholder takes the gateway's address. Port 0 lets the system choose a free
    // port, so parallel runs do not collide.
    FServer = std::make_unique<TChatdProcess>(
        QStringLiteral("demo-pw"),
        QStringLiteral("[Http]\r\nSmsReplyToken=%1\r\n"
                       "[Sms]\r\nGateway=http://%2/send\r\nDispatchInterval=1\r\n")
            .arg(ReplyToken, FGateway.Address()),
        QStringList{"--http", "127.0.0.1:0"});
    TListeningProcess& chatd = FServer->Process();
    QVERIFY2(FServer->Port() > 0, qPrintable(chatd.Output()));
    // The server prints its HTTP address in this line, and reading it below works only after it
    // has appeared.
    QVERIFY(chatd.WaitFor(QStringLiteral("http ")));
    // The gateway learns where replies go once the server is up.
    QFile reply(replyFile);
    QVERIFY(reply.open(QIODevice::WriteOnly));
    // Two lines: the address for replies, then the token.
    reply.write(
        ("http://" + chatd.Line(QStringLiteral("http ")) + "/sms/reply\n" + ReplyToken + "\n")
            .toUtf8());
    // Closing flushes the file, so both lines are on disk before the first message is sent.
    reply.close();
}

void TstPhoneLive::messageToTwoContactsAndTheirReplies() {
    TfrmMain main;
    main.Terminate = [] {};
    QStringList hints;
    // Notices are collected as "title: text" instead of being shown; the null result says that no
    // window was created.
    main.ShowHintNotice = [&](const QString& Title, const QString& Html) -> QWidget* {
        hints << Title + QStringLiteral(": ") + Html;
        return nullptr;
    };
    LoginThroughDialog(main, QStringLiteral("kf01"), QStringLiteral("demo-pw"));
    QVERIFY2(FBoxes.isEmpty(), qPrintable(FBoxes.join('\n')));
    TKestAppClient& client = main.AppClient();
    QCOMPARE(client.MeInfo.UserType, 3);
    // The contacts arrive after the login has finished, so the test waits for the second one
    // before it looks up either.
    QTRY_VERIFY_WITH_TIMEOUT(client.FindFriendInfoByID("kh02"), 10000);
    // Later checks are relative to this value, so the account may start with any balance of at
    // least two.
    const int balance = client.MeInfo.PhoneMesCount;
    QVERIFY(balance >= 2);

    // The first call opens the compose window and the second adds to it, which is why a single
    // form with both numbers is checked afterwards.
    for (const char* id : {"kh01", "kh02"}) {
        const TMeInfo* contact = client.FindFriendInfoByID(QLatin1String(id));
        QVERIFY(contact);
        ShowSendPhoneMes(client, contact->NickName, contact->PhoneNum);
    }
    TfrmSendPhoneMes* form = frmSendPhoneMes;
    QVERIFY(form);
    QCOMPARE(form->ToPhoneList(), QStringLiteral("13900000001,13900000002"));
    // The signs + & and = have a meaning of their own in form-encoded data; the check at the
    // gateway shows that they survive the way there.
    form->mmContent->insertPlainText(QStringLiteral("明早9点开户说明会，1+1&2=3"));
    Save(form, "tst_phone_live_compose.png");
    // Notices from the login would otherwise be taken for the answer to this message.
    hints.clear();
    QTest::mouseClick(form->BtnSend, Qt::LeftButton);
    // Sending closes the window, so form is not used from here on.
    QVERIFY(!frmSendPhoneMes);

    QTRY_VERIFY_WITH_TIMEOUT(!hints.isEmpty(), 10000);
    // Six characters are the four of the title plus the colon and the blank added by the lambda
    // above.
    QCOMPARE(hints.first().left(6), QStringLiteral("系统提示: "));
    QVERIFY2(hints.first().contains(QStringLiteral("短信发送成功！")), qPrintable(hints.first()));
    QCOMPARE(client.MeInfo.PhoneMesCount, balance - 2);

    // The gateway got both, signed by the sender, text intact.
    const QString text = QStringLiteral("客服小林[kf01]:明早9点开户说明会，1+1&2=3");
    for (const char* phone : {"13900000001", "13900000002"})
        QVERIFY2(FGateway.WaitFor(QStringLiteral("from kf01 to %1: %2").arg(phone, text)),
                 qPrintable(FGateway.Output()));

    // Each phone answers; each answer gets its own window.
    QTRY_COMPARE_WITH_TIMEOUT(ReplyWindows().size(), 2, 15000);
    QStringList from;
    for (TfrmRecPhoneMes* reply : ReplyWindows()) {
        from << reply->EdtFrom->text();
        QCOMPARE(reply->MmoContent->toPlainText(), QStringLiteral("收到，谢谢！"));
    }
    // The replies may arrive in either order. Sorting goes by character code, which puts the name
    // of kh01 before that of kh02.
    from.sort();
    QCOMPARE(from, (QStringList{"客户张三[kh01]", "客户李四[kh02]"}));
    Save(ReplyWindows().first(), "tst_phone_live_reply.png");

    // The next compose window shows what is left.
    TfrmSendPhoneMes* again =
        ShowSendPhoneMes(client, QStringLiteral("客户张三"), QStringLiteral("13900000001"));
    // The new window takes its number from the reduced balance, not from the value at login.
    QCOMPARE(again->LbSMSCount->text(), QStringLiteral("可用短信余额：%1").arg(balance - 2));
    Save(again, "tst_phone_live_balance.png");
    again->close();
    for (TfrmRecPhoneMes* reply : ReplyWindows())
        reply->close();
    QVERIFY2(FBoxes.isEmpty(), qPrintable(FBoxes.join('\n')));
    client.DisConnect();
}

VX_GUI_TEST_MAIN(TstPhoneLive)
#include "tst_phone_live.moc"
