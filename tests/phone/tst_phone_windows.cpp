// The phone-message windows on their real widgets: the compose window's texts, limit, ways of
// adding recipients and the sending checks (the request as the server receives it), the picker,
// and the reply window's "回复".

#include "ScriptServer.h"
#include "link/uKestAppClient.h"
#include "link/uProtocolConstant.h"
#include "phone/ufrmPhoneMesUserList.h"
#include "phone/ufrmRecPhoneMes.h"
#include "phone/ufrmSendPhoneMes.h"
#include "platform/uMessageBox.h"
#include "shell/uPathInfo.h"
#include "support/GuiTestMain.h"
#include "support/RecordedBoxes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

// The tests share one client, logged in once to a scripted server, and one set of replaced
// dialogs. What differs between tests, user type, balance and recorded boxes, is set by Fresh.
// Message boxes and input prompts go into the same list, so their order can be checked too.
class TstPhoneWindows : public QObject {
    Q_OBJECT
    QTemporaryDir FBin;
    // Declared before the client and therefore destroyed after it.
    TScriptServer FServer;
    TKestAppClient FClient;
    QStringList FBoxes;
    QStringList FInputs; // answers of the input box, taken in order
    // The path the replaced file dialog returns; empty means the user cancelled.
    QString FOpenFile;

    // Starts a test with a new compose window holding one recipient. A window left over is deleted
    // first, since ShowSendPhoneMes would only add to it. Type and balance must be set before the
    // window opens, because it masks numbers and shows the balance according to them.
    TfrmSendPhoneMes* Fresh(int UserType, int Balance) {
        if (frmSendPhoneMes)
            delete frmSendPhoneMes;
        FClient.MeInfo.UserType = UserType;
        FClient.MeInfo.PhoneMesCount = Balance;
        FBoxes.clear();
        return ShowSendPhoneMes(FClient, QStringLiteral("客户张三"), QStringLiteral("13900000001"));
    }
    // Gives each row as "name|number", with the number as displayed, so masking is visible here.
    // The numbers that are really sent come from ToPhoneList.
    static QStringList Rows(const TfrmSendPhoneMes* Form) {
        QStringList rows;
        for (int i = 0; i < Form->ListViewToUser->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = Form->ListViewToUser->topLevelItem(i);
            rows << item->text(0) + QLatin1Char('|') + item->text(1);
        }
        return rows;
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensOnceWithTheLimitAndBalance();
    void addingByIdNumberAndPicker();
    void importReplacesTheList();
    void sendingChecksAndTheRequest();
    void replyWindowAnswersThePhone();
};

void TstPhoneWindows::initTestCase() {
    SetPathInfoBinPath(FBin.path());
    RecordMessageBoxes(FBoxes);
    // The replacement belongs to the class, so it holds for each compose window opened later. It
    // records the prompt first and then takes the next prepared answer; when none is left it acts
    // like a cancelled dialog.
    TfrmSendPhoneMes::InputQuery = [this](QWidget*, const QString& Caption, const QString& Prompt,
                                          QString& Value) {
        FBoxes << Caption + QLatin1Char('/') + Prompt;
        if (FInputs.isEmpty())
            return false;
        Value = FInputs.takeFirst();
        return true;
    };
    TfrmSendPhoneMes::OpenDlg = [this](QWidget*) { return FOpenFile; };

    TMeInfo& me = FClient.MeInfo;
    me.UserId = QStringLiteral("1001");
    me.NickName = QStringLiteral("A");
    // Lookups by id and by number both search these contacts, so the numbers have to differ from
    // each other.
    const auto add = [this](const char* id, const char* nick, int type, const char* number) {
        auto info = std::make_unique<TMeInfo>();
        info->UserId = QString::fromLatin1(id);
        info->NickName = QString::fromUtf8(nick);
        info->UserType = type;
        info->PhoneNum = QString::fromLatin1(number);
        FClient.AddFriendInfo(std::move(info));
    };
    add("kh01", "客户张三", 1, "13900000001");
    add("kh02", "客户李四", 1, "13900000002");
    add("gw01", "顾问老周", 4, "13800000002");
    add("admin", "系统管理员", 99, "13800000000");
    // Host and port must be set before Login, which connects with them.
    FClient.SetHostOverride(QStringLiteral("127.0.0.1"));
    FClient.SetPortOverride(FServer.Port());
    FClient.Login();
    QVERIFY(FServer.WaitForClient());
    TScriptServer::TPacket login;
    // Takes the login request off the server's queue. Without this, sendingChecksAndTheRequest
    // would receive it in place of the phone message.
    QVERIFY(FServer.Next(login));
}

void TstPhoneWindows::cleanupTestCase() {
    // The window works on FClient, so it goes before the client disconnects. Deleting is harmless
    // if no window is open.
    delete frmSendPhoneMes;
    FClient.DisConnect();
}

void TstPhoneWindows::opensOnceWithTheLimitAndBalance() {
    // With the name "A" and the id "1001" the signature takes 8 characters, which gives the limit
    // of 62 below.
    TfrmSendPhoneMes* form = Fresh(2, 3);
    QCOMPARE(form->windowTitle(), QStringLiteral("发送短信"));
    QVERIFY(!form->parentWidget());
    QVERIFY(form->isVisible());
    QCOMPARE(form->LbHint1->text(),
             QStringLiteral("短信消息总长度最多允许62个字符！无论是汉字,英文或标点符号，都按1个字符"
                            "处理。"));
    QCOMPARE(form->LbSMSCount->text(), QStringLiteral("可用短信余额：3"));
    QCOMPARE(form->GbRecUserList->title(), QStringLiteral("接收者<当前有1个接收者>"));
    QVERIFY(!form->CbIsOntime->isVisible());
    // Opening it for a second contact adds to the open window.
    QCOMPARE(ShowSendPhoneMes(FClient, QStringLiteral("客户李四"), QStringLiteral("13900000002")),
             form);
    QCOMPARE(Rows(form), (QStringList{"客户张三|1390*******", "客户李四|1390*******"}));
    // Typed or pasted, the memo keeps 62 characters.
    QTest::keyClicks(form->mmContent, QString(70, QChar('x')));
    // Of 70 typed characters the last 8 are dropped, and the counter shows what was kept, not what
    // was typed.
    QCOMPARE(form->mmContent->toPlainText().size(), 62);
    QCOMPARE(form->LbHint->text(), QStringLiteral("当前已输入62个字符！"));
    // Setting the text in one go passes no key events, so the limit has to work on the content
    // itself.
    form->mmContent->setPlainText(QString(80, QChar(u'汉')));
    QCOMPARE(form->mmContent->toPlainText(), QString(62, QChar(u'汉')));
    // A closed window is no longer the open one.
    form->close();
    // Cleared as soon as close() returns, so the next call opens a new window and does not add to
    // this one.
    QVERIFY(!frmSendPhoneMes);
    QTRY_VERIFY(!form->isVisible());
}

void TstPhoneWindows::addingByIdNumberAndPicker() {
    TfrmSendPhoneMes* form = Fresh(3, 10);
    // Three cases: an id with blanks around it, which is trimmed and found; an unknown id; and an
    // empty input confirmed with OK, which is refused like an unknown one.
    FInputs = {QStringLiteral(" gw01 "), QStringLiteral("nobody"), QString()};
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(form->BtnInputID, Qt::LeftButton);
    FInputs = {QStringLiteral("13900000002"), QStringLiteral("13700000000")};
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(form->BtnInputNum, Qt::LeftButton);
    // Each prompt is recorded before its outcome, so a prompt with no hint behind it was a
    // success: the first id and the first number.
    QCOMPARE(FBoxes,
             (QStringList{"请输入对方用户ID/对方用户ID", "请输入对方用户ID/对方用户ID",
                          "提示: 该用户不是自己好友，请重新输入！", "请输入对方用户ID/对方用户ID",
                          "提示: 该用户不是自己好友，请重新输入！", "请输入对方手机号码/手机号码",
                          "请输入对方手机号码/手机号码",
                          "提示: 该手机号码不是自己好友的手机号码，请重新输入！"}));
    // Customer service sees full numbers.
    QCOMPARE(Rows(form),
             (QStringList{"客户张三|13900000001", "顾问老周|13800000002", "客户李四|13900000002"}));

    // Removing two leaves one; the picker then offers the others, never the administrator.
    form->ListViewToUser->topLevelItem(0)->setSelected(true);
    // Rows 0 and 2 are removed in one step; the middle one must survive although its index
    // changes.
    form->ListViewToUser->topLevelItem(2)->setSelected(true);
    QTest::mouseClick(form->BtnDelete, Qt::LeftButton);
    QCOMPARE(Rows(form), QStringList{"顾问老周|13800000002"});
    QStringList offered;
    // The picker is modal and the click on BtnAdd does not return until it closes. The timer is
    // therefore set up beforehand and fires inside the picker's own event loop.
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<TfrmPhoneMesUserList*>(QApplication::activeModalWidget());
        QVERIFY(picker);
        QCOMPARE(picker->windowTitle(), QStringLiteral("用户列表"));
        for (int i = 0; i < picker->ListViewUser->topLevelItemCount(); ++i)
            offered << picker->ListViewUser->topLevelItem(i)->text(1);
        // Selecting all and then unchecking the first row leaves kh02 alone, so the test covers
        // both the common box and the single ones.
        picker->CbSelectAll->setChecked(true);
        picker->ListViewUser->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        QTest::mouseClick(picker->BtnOk, Qt::LeftButton);
    });
    QTest::mouseClick(form->BtnAdd, Qt::LeftButton);
    // The adviser is missing because he is already a recipient, the administrator because of the
    // user type.
    QCOMPARE(offered, (QStringList{"kh01", "kh02"}));
    QCOMPARE(Rows(form), (QStringList{"顾问老周|13800000002", "客户李四|13900000002"}));
    QTest::mouseClick(form->BtnClear, Qt::LeftButton);
    QCOMPARE(form->GbRecUserList->title(), QStringLiteral("接收者"));
    form->close();
}

void TstPhoneWindows::importReplacesTheList() {
    TfrmSendPhoneMes* form = Fresh(2, 10);
    QTemporaryDir dir;
    FOpenFile = dir.filePath(QStringLiteral("list.txt"));
    QFile list(FOpenFile);
    QVERIFY(list.open(QIODevice::WriteOnly));
    // One blank line and one repeated number: the first is skipped, the second kept.
    list.write("13900000005\r\n\r\n13900000005\r\n13900000006\r\n");
    list.close();
    QTest::mouseClick(form->btnOpen, Qt::LeftButton);
    // The recipient put in by Fresh is gone, and the numbers are shown in full although user type
    // 2 normally sees them masked.
    QCOMPARE(Rows(form), (QStringList{"***|13900000005", "***|13900000005", "***|13900000006"}));
    QCOMPARE(form->ToPhoneList(), QStringLiteral("13900000005,13900000005,13900000006"));
    // A file that cannot be read says so; a cancelled dialog leaves the list empty.
    FOpenFile = dir.filePath(QStringLiteral("missing.txt"));
    QTest::mouseClick(form->btnOpen, Qt::LeftButton);
    QCOMPARE(FBoxes, QStringList{"提示: 无法读取文件：" + FOpenFile});
    // Adds a recipient to the open window, so that there is something for the cancelled import to
    // clear.
    ShowSendPhoneMes(FClient, QStringLiteral("客户张三"), QStringLiteral("13900000001"));
    FOpenFile.clear();
    QTest::mouseClick(form->btnOpen, Qt::LeftButton);
    QCOMPARE(form->Recipients().Count(), 0);
    form->close();
}

// Walks through the checks one after another with a balance of 3: no memo, no recipient, too many
// recipients, and finally a message that goes out.
void TstPhoneWindows::sendingChecksAndTheRequest() {
    TfrmSendPhoneMes* form = Fresh(2, 3);
    // The window deletes itself after sending; this pointer turns null then, where a plain one
    // would dangle.
    QPointer<TfrmSendPhoneMes> alive(form);
    QTest::mouseClick(form->BtnSend, Qt::LeftButton);
    QVERIFY(FBoxes.isEmpty()); // an empty memo only takes the focus
    form->mmContent->setPlainText(QStringLiteral("  明天开会 "));
    // Removes the recipient added by Fresh, so the memo is now fine and the missing recipient is
    // reported.
    QTest::mouseClick(form->BtnClear, Qt::LeftButton);
    QTest::mouseClick(form->BtnSend, Qt::LeftButton);
    for (const char* number : {"13900000002", "13800000002", "13900000003"})
        form->AddItem(QStringLiteral("某人"), QString::fromLatin1(number));
    // The fourth recipient for a balance of 3. It is added last and so sits in row 3, which is the
    // row removed below.
    form->AddItem(QStringLiteral("客户张三"), QStringLiteral("13900000001"));
    QTest::mouseClick(form->BtnSend, Qt::LeftButton);
    QCOMPARE(FBoxes, (QStringList{"提示: 请选择消息接收用户！",
                                  "提示: 您发送的短信条数超过了您的所剩额度！"}));
    // A failed check leaves the window open with its contents, so the user can correct them.
    QVERIFY(alive && alive->isVisible());
    form->ListViewToUser->topLevelItem(3)->setSelected(true);
    QTest::mouseClick(form->BtnDelete, Qt::LeftButton);
    QTest::mouseClick(form->BtnSend, Qt::LeftButton);
    QVERIFY(!frmSendPhoneMes);
    // The object disappears a little later than the global pointer, once the event loop has run.
    QTRY_VERIFY(!alive);

    TScriptServer::TPacket packet;
    QVERIFY(FServer.Next(packet));
    QCOMPARE(packet.Code, protocol::PHONE_MESSAGE);
    // Only the beginning is compared, because the send date that follows changes with each run.
    // The memo arrives trimmed and behind the signature, and the numbers in full although this
    // user type sees them masked.
    QVERIFY2(packet.Inner.startsWith(QStringLiteral(
                 "{\"fromusertype\":2,\"fromuser\":\"1001\",\"fromnickname\":\"A\",\"touserlist\":"
                 "\"13900000002,13800000002,13900000003\",\"content\":\"A[1001]:明天开会\","
                 "\"isontime\":false,\"senddate\":\"")),
             qPrintable(packet.Inner));
}

void TstPhoneWindows::replyWindowAnswersThePhone() {
    // No compose window may be open, so that the one found after the reply button was created by
    // it.
    if (frmSendPhoneMes)
        delete frmSendPhoneMes;
    // An adviser sees masked numbers, which the row after the reply shows.
    FClient.MeInfo.UserType = 4;
    TPhoneMesItem item;
    item.FromUser = QStringLiteral("kh02");
    item.FromNickName = QStringLiteral("客户李四");
    item.PhoneNum = QStringLiteral("13900000002");
    item.Content = QStringLiteral("收到，<b>谢谢</b>");
    TfrmRecPhoneMes* first = ShowRecPhoneMes(FClient, item);
    TfrmRecPhoneMes* second = ShowRecPhoneMes(FClient, item);
    QVERIFY(first != second); // one window per message
    QCOMPARE(first->windowTitle(), QStringLiteral("收到手机回复的消息"));
    QCOMPARE(first->EdtFrom->text(), QStringLiteral("客户李四[kh02]"));
    // The tags appear as typed: the content is treated as plain text, not as HTML.
    QCOMPARE(first->MmoContent->toPlainText(), QStringLiteral("收到，<b>谢谢</b>"));
    // The item was given no send date, yet the field has to hold a valid date and time.
    QVERIFY(QDateTime::fromString(first->EdtDate->text(), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                .isValid());
    QTest::mouseClick(first->BtnReply, Qt::LeftButton);
    QVERIFY(frmSendPhoneMes);
    QCOMPARE(Rows(frmSendPhoneMes), QStringList{"客户李四|1390*******"});
    // The reply goes to the full number, although the row above shows only its first four digits.
    QCOMPARE(frmSendPhoneMes->ToPhoneList(), QStringLiteral("13900000002"));
    // Closing also deletes the window, which the pointer reports by turning null.
    QPointer<TfrmRecPhoneMes> closing(second);
    QTest::mouseClick(second->BtnClose, Qt::LeftButton);
    QTRY_VERIFY(!closing);
    first->close();
    frmSendPhoneMes->close();
}

VX_GUI_TEST_MAIN(TstPhoneWindows)
#include "tst_phone_windows.moc"
