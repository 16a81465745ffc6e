// The room administration dialogs on their real widgets, driven by their captions, sending
// through the real application client to a scripted server on loopback.

#include "RoomDialogDriver.h"
#include "ScriptServer.h"
#include "link/uKestAppClient.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "platform/uFontChooser.h"
#include "platform/uMessageBox.h"
#include "render/uClientFuns.h"
#include "rooms/ufrmAdminCreateRoom.h"
#include "rooms/ufrmDisConnectUser.h"
#include "rooms/ufrmInputNotice.h"
#include "rooms/ufrmInputPwd.h"
#include "rooms/ufrmUserList.h"
#include "shell/uPathInfo.h"
#include "support/GuiTestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace pc = protocol;

namespace {

// What a message box would have shown. The hook set in initTestCase adds one record per box
// instead of opening it.
struct TAdminShownBox {
    QString Text;
    QString Title;
    TMsgIcon Icon;
    QWidget* Active; // the window on top when the box came
};

} // namespace

// One client and one server connection serve all tests. A test therefore has to take each request
// it causes off the server's queue, or the next test would read it as its own. Dialog tests
// register their driver with WhenModal first, because the call that opens the dialog does not
// return until the driver has closed or hidden it.
class TstRoomsAdminDialogs : public QObject {
    Q_OBJECT
    QTemporaryDir FBin;
    // Declared before FClient and so destroyed after it: the server is still there while the
    // client goes away.
    TScriptServer FServer;
    TKestAppClient FClient;
    QList<TAdminShownBox> FBoxes;

    // The next request the server received, as its code and parsed inner object.
    QJsonObject NextRequest(int Code) {
        // Waits up to three seconds. On a timeout or another code it warns and returns an empty
        // object, so the caller's field checks are what fail. A packet with the wrong code is
        // consumed all the same.
        TScriptServer::TPacket packet;
        if (!FServer.Next(packet, 3000)) {
            qWarning("no request arrived");
            return {};
        }
        if (packet.Code != Code)
            qWarning("request %d instead of %d: %s", packet.Code, Code, qPrintable(packet.Inner));
        return packet.Code == Code ? wire::ParseObject(packet.Inner) : QJsonObject();
    }
    // True when the dialog sent nothing: the next request is a marker sent after it.
    bool NothingSent() {
        // Requests arrive in the order sent, so anything the dialog had sent would come out before
        // this marker and have another code. That avoids waiting out a timeout to prove silence.
        // The marker is taken off the queue here.
        FClient.FileUpEnd(-7);
        TScriptServer::TPacket packet;
        return FServer.Next(packet, 3000) && packet.Code == pc::FILE_UP_END;
    }
    static QString S(const QJsonObject& o, const char* Key) {
        return wire::Str(o, QLatin1String(Key));
    }
    static int I(const QJsonObject& o, const char* Key) { return wire::Int(o, QLatin1String(Key)); }
    static void Click(QWidget* Window, const QString& Caption) {
        QAbstractButton* button = ButtonCaptioned(Window, Caption);
        // QVERIFY2 returns from Click alone when the caption is not found; the failure is recorded
        // but the driver that called it carries on.
        QVERIFY2(button, qPrintable(Caption));
        // The click is handled before this returns, so callers can check the dialog's state on
        // their next line.
        button->click();
    }
    // Expects exactly one box since init cleared the list. The defaults fit the usual plain hint,
    // so callers name a title and icon just for an error.
    void VerifyOneBox(const QString& Text, const QString& Title = QStringLiteral("提示"),
                      TMsgIcon Icon = TMsgIcon::Information) {
        // Comes first because a mismatch returns from here, which keeps FBoxes[0] from being read
        // on an empty list.
        QCOMPARE(FBoxes.size(), 1);
        QCOMPARE(FBoxes[0].Text, Text);
        QCOMPARE(FBoxes[0].Title, Title);
        QCOMPARE(FBoxes[0].Icon, Icon);
    }

private slots:
    void initTestCase() {
        SetPathInfoBinPath(FBin.path());
        // Host and port have to be set before Login, or the client would not reach the scripted
        // server.
        FClient.SetHostOverride(QStringLiteral("127.0.0.1"));
        FClient.SetPortOverride(FServer.Port());
        FClient.MeInfo.UserId = QStringLiteral("Admin1");
        FClient.MeInfo.NickName = QStringLiteral("老王");
        FClient.MeInfo.Deptid = QStringLiteral("d7");
        // 99 is the system administrator, as the rows of createRoomProposalByUserType have it.
        // cleanup returns to this value.
        FClient.MeInfo.UserType = 99;
        FClient.Login();
        QVERIFY(FServer.WaitForClient());
        // Takes the login request off the queue, so the first test does not find it in place of
        // its own.
        NextRequest(pc::LOGIN);
        // With the hook in place no box opens its own event loop, so a driver's click returns at
        // once with the dialog still on top.
        SetMessageBoxHook(
            [this](QWidget*, const QString& Text, const QString& Title, TMsgIcon Icon) {
                // The active window is noted at the moment of the call, which lets a test prove
                // that the dialog was already back on screen when the box came.
                FBoxes.append({Text, Title, Icon, QApplication::activeModalWidget()});
                return true;
            });
    }

    // Runs before each data row as well, so the count in VerifyOneBox refers to one row.
    void init() { FBoxes.clear(); }

    void cleanup() {
        // Some tests end with a dialog still hidden and waiting for the server's answer. Deleting
        // it keeps it from being found by the next test; deleting null does nothing.
        delete PendingCreateRoom();
        FClient.MeInfo.UserType = 99;
        // The hook set by inputNotice refers to local variables of that test and must not remain
        // after it.
        SetFontChooserHook({});
    }

    // The hook captures this, so it is removed before the test object is destroyed.
    void cleanupTestCase() { SetMessageBoxHook({}); }

    void inputRoomPwd_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("ok");
        QTest::newRow("password") << "secret" << false << "确定" << true;
        QTest::newRow("surrounding blanks kept") << "  p w " << false << "确定" << true;
        QTest::newRow("empty refused, then cancel") << "" << true << "取消" << false;
        // Blanks count as no password when nothing else is typed, although the row above shows
        // that blanks around a password are kept.
        QTest::newRow("blanks only refused, then cancel") << " \t " << true << "取消" << false;
        QTest::newRow("cancel") << "secret" << false << "取消" << false;
    }

    void inputRoomPwd() {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QString, button);
        QFETCH(bool, ok);
        // Capturing by reference is sound because InputRoomPwd runs the dialog to its end before
        // these locals leave scope.
        WhenModal<TfrmInputPwd>([&](TfrmInputPwd* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("输入密码"));
            QCOMPARE(d->EdtPwd->echoMode(), QLineEdit::Password);
            d->EdtPwd->setText(typed);
            // A refused entry leaves the dialog open with the focus back in the field. The click
            // on the row's button afterwards is what ends it.
            if (refused) {
                Click(d, QStringLiteral("确定"));
                QVERIFY(d->isVisible());
                QCOMPARE(d->focusWidget(), d->EdtPwd);
            }
            Click(d, button);
        });
        // Starts with a recognisable value, so a password that was accepted but not written back
        // would show.
        QString password = QStringLiteral("unchanged");
        QCOMPARE(InputRoomPwd(password), ok);
        if (ok)
            QCOMPARE(password, typed);
        if (refused)
            VerifyOneBox(QStringLiteral("请输入密码！"));
        else
            QVERIFY(FBoxes.isEmpty());
    }

    void createRoomProposalByUserType_data() {
        QTest::addColumn<int>("userType");
        QTest::addColumn<QString>("dept");
        QTest::addColumn<bool>("deptReadOnly");
        // A department administrator gets the own department, d7 from initTestCase, and cannot
        // change it. The system administrator starts with an empty field that can be edited.
        QTest::newRow("department administrator") << 3 << "d7" << true;
        QTest::newRow("system administrator") << 99 << "" << false;
    }

    void createRoomProposalByUserType() {
        QFETCH(int, userType);
        QFETCH(QString, dept);
        QFETCH(bool, deptReadOnly);
        // Set before the dialog opens, because the proposal is checked as soon as it is shown.
        FClient.MeInfo.UserType = userType;
        WhenModal<TfrmAdminCreateRoom>([&](TfrmAdminCreateRoom* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("创建互动区"));
            // The proposed name is built from the display name passed to ShowAdminCreateRoom.
            QCOMPARE(d->EdtName->text(), QStringLiteral("老王的互动区"));
            QCOMPARE(d->MmoMark->toPlainText(), QString());
            QCOMPARE(d->EdtDeptId->text(), dept);
            QCOMPARE(d->EdtDeptId->isReadOnly(), deptReadOnly);
            QCOMPARE(d->EdtPwd->echoMode(), QLineEdit::Password);
            QCOMPARE(d->EdtName->maxLength(), 30);
            QCOMPARE(d->EdtPwd->maxLength(), 16);
            QCOMPARE(d->EdtCreateUserName->maxLength(), 16);
            QCOMPARE(d->EdtDeptId->maxLength(), 16);
            Click(d, QStringLiteral("取消"));
        });
        ShowAdminCreateRoom(FClient, QStringLiteral("老王"));
        // Opening and cancelling must cause no traffic at all.
        QVERIFY(NothingSent());
        // A cancelled dialog frees itself and is no longer pending.
        QTRY_VERIFY(!PendingCreateRoom());
    }

    void createRoomChecksThenSends_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expert");
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // All four fields are blank here and yet just the name is reported: checking stops at the
        // first blank field. The later rows fill in one more field each and so fix the order name,
        // expert, department, description.
        QTest::newRow("name") << " "
                              << ""
                              << ""
                              << ""
                              << "互动区名称不能为空！"
                              << "EdtName";
        QTest::newRow("expert") << "r"
                                << " "
                                << ""
                                << ""
                                << "互动区专家用户名不能为空！"
                                << "EdtCreateUserName";
        QTest::newRow("department") << "r"
                                    << "e1"
                                    << "\t"
                                    << ""
                                    << "互动区部门ID不能为空！"
                                    << "EdtDeptId";
        QTest::newRow("description") << "r"
                                     << "e1"
                                     << "d2"
                                     << " \n"
                                     << "互动区描述不能为空！"
                                     << "MmoMark";
    }

    void createRoomChecksThenSends() {
        QFETCH(QString, name);
        QFETCH(QString, expert);
        QFETCH(QString, dept);
        QFETCH(QString, mark);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        WhenModal<TfrmAdminCreateRoom>([&](TfrmAdminCreateRoom* d) {
            d->EdtName->setText(name);
            d->EdtCreateUserName->setText(expert);
            d->EdtDeptId->setText(dept);
            d->MmoMark->setPlainText(mark);
            Click(d, QStringLiteral("确定"));
            QVERIFY(d->isVisible());
            // The row carries the field as text, so the focused widget is compared by its object
            // name.
            QCOMPARE(d->focusWidget()->objectName(), focus);
            // Corrected, the values go out trimmed and the dialog waits hidden.
            d->EdtName->setText(QStringLiteral(" 早盘 "));
            d->EdtPwd->setText(QStringLiteral(" pw "));
            d->EdtCreateUserName->setText(QStringLiteral(" e1 "));
            d->EdtDeptId->setText(QStringLiteral("d2 "));
            d->MmoMark->setPlainText(QStringLiteral(" 欢迎 "));
            // This time the values pass. The dialog hides itself, which ends the modal loop and
            // lets ShowAdminCreateRoom return.
            Click(d, QStringLiteral("确定"));
        });
        ShowAdminCreateRoom(FClient, QStringLiteral("老王"));
        // A single box for two clicks also proves that the corrected values raised none.
        VerifyOneBox(message);
        const QJsonObject o = NextRequest(pc::CREATE_ROOM);
        QCOMPARE(S(o, "roomname"), QStringLiteral("早盘"));
        // The password is trimmed here, from blank-pw-blank to pw, whereas InputRoomPwd returns
        // surrounding blanks untouched.
        QCOMPARE(S(o, "roompwd"), QStringLiteral("pw"));
        // The expert's name travels as userid; it is not the administrator who sends the request.
        QCOMPARE(S(o, "userid"), QStringLiteral("e1"));
        QCOMPARE(S(o, "deptid"), QStringLiteral("d2"));
        QCOMPARE(S(o, "roommark"), QStringLiteral("欢迎"));
        // The notice has no field in the dialog; it is the standard welcome text.
        QCOMPARE(S(o, "roomnotice"), RoomWelcomeNotice());
        // The hidden dialog is kept until the server answers, so a refusal can bring it back with
        // its values.
        QVERIFY(PendingCreateRoom());
        QVERIFY(!PendingCreateRoom()->isVisible());
        QVERIFY(!PendingCreateRoom()->IsCancle);
    }

    void refusedCreationShowsTheDialogAgain() {
        WhenModal<TfrmAdminCreateRoom>([&](TfrmAdminCreateRoom* d) {
            d->EdtName->setText(QStringLiteral("早盘"));
            d->EdtCreateUserName->setText(QStringLiteral("e1"));
            d->EdtDeptId->setText(QStringLiteral("d2"));
            d->MmoMark->setPlainText(QStringLiteral("早盘点评"));
            Click(d, QStringLiteral("确定"));
        });
        ShowAdminCreateRoom(FClient, QStringLiteral("老王"));
        // Taken off the queue so that the check after the second attempt reads the second request.
        NextRequest(pc::CREATE_ROOM);
        TfrmAdminCreateRoom* pending = PendingCreateRoom();
        QVERIFY(pending && !pending->isVisible());

        // No room means the creation failed; the text is then the reason to show.
        DoCreateRoomResult(nullptr, QStringLiteral("互动区名称已存在"), QStringLiteral("Admin1"),
                           nullptr);
        VerifyOneBox(QStringLiteral("互动区名称已存在"), QStringLiteral("错误"), TMsgIcon::Error);
        // The box came over the dialog, shown again with the values typed.
        QCOMPARE(FBoxes[0].Active, pending);
        QVERIFY(pending->isVisible());
        QCOMPARE(pending->EdtName->text(), QStringLiteral("早盘"));
        QCOMPARE(pending->EdtDeptId->text(), QStringLiteral("d2"));

        // Sent again, it waits hidden once more; a cancel frees it.
        pending->EdtName->setText(QStringLiteral("晚盘"));
        Click(pending, QStringLiteral("确定"));
        QCOMPARE(S(NextRequest(pc::CREATE_ROOM), "roomname"), QStringLiteral("晚盘"));
        QVERIFY(!pending->isVisible());
        // A second refusal makes the dialog visible again, so that it can be cancelled.
        DoCreateRoomResult(nullptr, QStringLiteral("again"), QStringLiteral("Admin1"), nullptr);
        Click(pending, QStringLiteral("取消"));
        // The dialog frees itself later, from the event loop, so it can still be read right after
        // the click. The QTRY check below runs that loop until it is gone.
        QVERIFY(pending->IsCancle);
        QTRY_VERIFY(!PendingCreateRoom());
    }

    void successDiscardsOnlyTheOwnPendingDialog() {
        // The name is left as proposed, which is why the success message below speaks of that
        // room.
        WhenModal<TfrmAdminCreateRoom>([&](TfrmAdminCreateRoom* d) {
            d->EdtCreateUserName->setText(QStringLiteral("e1"));
            d->EdtDeptId->setText(QStringLiteral("d2"));
            d->MmoMark->setPlainText(QStringLiteral("早盘点评"));
            Click(d, QStringLiteral("确定"));
        });
        ShowAdminCreateRoom(FClient, QStringLiteral("老王"));
        NextRequest(pc::CREATE_ROOM);
        QVERIFY(PendingCreateRoom());

        TRoomItem room;
        room.RoomName = QStringLiteral("别人的互动区");
        // A room created by another administrator reaches this client too. It must neither show a
        // box nor discard the dialog that still waits for its own answer.
        room.WorkUser = QStringLiteral("admin2");
        DoCreateRoomResult(&room, {}, QStringLiteral("Admin1"), nullptr);
        QVERIFY(FBoxes.isEmpty());
        QVERIFY(PendingCreateRoom());

        room.RoomName = QStringLiteral("老王的互动区");
        // Differs from Admin1 in case alone and still counts as the own user.
        room.WorkUser = QStringLiteral("ADMIN1");
        DoCreateRoomResult(&room, {}, QStringLiteral("Admin1"), nullptr);
        VerifyOneBox(QStringLiteral("创建直播间[老王的互动区]成功！"));
        // Checked without waiting: after success the dialog is no longer pending once
        // DoCreateRoomResult has returned.
        QVERIFY(!PendingCreateRoom());
    }

    void editRoomKeepsCreatorAndDepartment() {
        WhenModal<TfrmAdminCreateRoom>([&](TfrmAdminCreateRoom* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("编辑互动区"));
            QCOMPARE(d->EdtName->text(), QStringLiteral("早盘"));
            QCOMPARE(d->EdtPwd->text(), QStringLiteral("pw"));
            QCOMPARE(d->EdtCreateUserName->text(), QStringLiteral("e1"));
            QCOMPARE(d->MmoMark->toPlainText(), QStringLiteral("欢迎"));
            QVERIFY(d->EdtDeptId->isReadOnly());
            QCOMPARE(d->RoomID(), 42);
            // The description is required when editing as well; the blank one is refused and takes
            // the focus.
            d->MmoMark->setPlainText(QStringLiteral("  "));
            Click(d, QStringLiteral("确定"));
            QCOMPARE(d->focusWidget(), d->MmoMark);
            // Expert and department are not checked when editing.
            d->EdtCreateUserName->setText(QString());
            d->MmoMark->setPlainText(QStringLiteral("新描述 "));
            Click(d, QStringLiteral("确定"));
        });
        ShowAdminEditRoom(FClient, QStringLiteral("早盘"), QStringLiteral("pw"),
                          QStringLiteral("欢迎"), QStringLiteral("e1"), QStringLiteral("d2"), 42);
        VerifyOneBox(QStringLiteral("互动区描述不能为空！"));
        const QJsonObject o = NextRequest(pc::EDIT_ROOM);
        QCOMPARE(I(o, "roomid"), 42);
        QCOMPARE(S(o, "roomname"), QStringLiteral("早盘"));
        QCOMPARE(S(o, "roompwd"), QStringLiteral("pw"));
        QCOMPARE(S(o, "roommark"), QStringLiteral("新描述"));
        QCOMPARE(S(o, "deptid"), QStringLiteral("d2"));
        // The creator sent is the one handed to ShowAdminEditRoom, although the field was emptied
        // above.
        QCOMPARE(S(o, "createuser"), QStringLiteral("e1"));
        // An edit does not wait for its answer as a pending dialog; that is kept for creation.
        QVERIFY(!PendingCreateRoom());
    }

    void userList_data() {
        QTest::addColumn<bool>("assistants");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QList<int>>("untick");
        QTest::addColumn<QString>("sent"); // empty: nothing sent
        // Confirming without a change still sends the list.
        QTest::newRow("blacklist unchanged")
            << false << "|kh1|KH2|" << QStringList{"kh1", "KH2"} << QList<int>{} << "|kh1|KH2|";
        // Empty and blank entries do not become items, so index 1 is kh2. The result gets a bar at
        // both ends although the input had none.
        QTest::newRow("blacklist one removed, blanks skipped")
            << false << "kh1|| |kh2|kh3" << QStringList{"kh1", "kh2", "kh3"} << QList<int>{1}
            << "|kh1|kh3|";
        // With nobody left a lone bar goes out, telling the server to clear the list. An empty
        // list to begin with, as in the next row, sends nothing.
        QTest::newRow("blacklist all unticked")
            << false << "|kh1|kh2|" << QStringList{"kh1", "kh2"} << QList<int>{0, 1} << "|";
        QTest::newRow("empty blacklist sends nothing")
            << false << "|" << QStringList{} << QList<int>{} << "";
        QTest::newRow("assistants")
            << true << "|zl1|zl2|" << QStringList{"zl1", "zl2"} << QList<int>{0} << "|zl2|";
    }

    void userList() {
        QFETCH(bool, assistants);
        QFETCH(QString, list);
        QFETCH(QStringList, shown);
        QFETCH(QList<int>, untick);
        QFETCH(QString, sent);
        WhenModal<TfrmUserList>([&](TfrmUserList* d) {
            QCOMPARE(d->windowTitle(),
                     assistants ? QStringLiteral("助理列表") : QStringLiteral("黑名单列表"));
            QStringList items;
            // Entries start ticked, in the order and spelling of the list; a tick means that the
            // user stays on it.
            for (int i = 0; i < d->CheckList->count(); ++i) {
                items.append(d->CheckList->item(i)->text());
                QCOMPARE(d->CheckList->item(i)->checkState(), Qt::Checked);
            }
            QCOMPARE(items, shown);
            // The indexes refer to the items shown, not to the parts of the original text.
            for (int i : untick)
                d->CheckList->item(i)->setCheckState(Qt::Unchecked);
            Click(d, QStringLiteral("确定"));
        });
        (assistants ? ShowAssistantList : ShowBackList)(FClient, 9, QStringLiteral("d2"), list,
                                                        nullptr);
        if (sent.isEmpty()) {
            QVERIFY(NothingSent());
            return;
        }
        // Both lists share the dialog and differ in the request code and in the name of the field
        // that carries the result.
        const QJsonObject o = NextRequest(assistants ? pc::CHANGE_ASSISTANT : pc::CHANGE_BACK_LIST);
        QCOMPARE(I(o, "roomid"), 9);
        QCOMPARE(S(o, "deptid"), QStringLiteral("d2"));
        QCOMPARE(S(o, assistants ? "assistant" : "backlist"), sent);
    }

    void userListCancelSendsNothing() {
        WhenModal<TfrmUserList>([&](TfrmUserList* d) {
            // An entry is unticked first, so a cancel that sent the changed list would be noticed.
            d->CheckList->item(0)->setCheckState(Qt::Unchecked);
            Click(d, QStringLiteral("取消"));
        });
        ShowBackList(FClient, 9, QStringLiteral("d2"), QStringLiteral("|kh1|"));
        QVERIFY(NothingSent());
    }

    void inputNotice_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("caption");
        QTest::newRow("system notice") << 99 << "系统通知";
        QTest::newRow("announcement") << 3 << "发送公告";
    }

    void inputNotice() {
        QFETCH(int, type);
        QFETCH(QString, caption);
        TFont chosen;
        chosen.Name = QStringLiteral("黑体");
        chosen.Size = 14;
        // Blue is in the high byte, as the navy 0x800000 checked below shows, so this value is
        // red.
        chosen.Color = 0x0000FF;
        chosen.Bold = true;
        TFont offered;
        // Stands in for the font dialog: notes the font it was offered, replaces it and reports
        // acceptance, so no second modal window opens.
        SetFontChooserHook([&](QWidget*, TFont& Font) {
            offered = Font;
            Font = chosen;
            return true;
        });
        WhenModal<TfrmInputNotice>([&](TfrmInputNotice* d) {
            QCOMPARE(d->windowTitle(), caption);
            QCOMPARE(d->NoticeType(), type);
            d->MmoNotice->setPlainText(QStringLiteral(" \n "));
            Click(d, QStringLiteral("发送"));
            QVERIFY(d->isVisible());
            QCOMPARE(d->focusWidget(), d->MmoNotice);
            // The font is chosen before the final text is set, so the choice has to survive a
            // change of content.
            Click(d, QStringLiteral("设置字体"));
            d->MmoNotice->setPlainText(QStringLiteral("今晚<休市>"));
            Click(d, QStringLiteral("发送"));
        });
        ShowInputNotice(FClient, type);
        VerifyOneBox(QStringLiteral("请输入内容！"));
        QCOMPARE(offered.Color, 0x800000); // the memo starts navy
        const QJsonObject o = NextRequest(pc::SEND_NOTICE);
        // A notice of either type belongs to no single room and goes out with -1.
        QCOMPARE(I(o, "roomid"), -1);
        QCOMPARE(I(o, "noticetype"), type);
        // The expected content is built from the raw text and the chosen font, angle brackets
        // included, so the dialog has to pass its text through the same builder.
        QCOMPARE(S(o, "content"), BuildFontDivHtml(QStringLiteral("今晚<休市>"), chosen));
    }

    void disConnectUser_data() {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("sent"); // empty: refused, then cancelled
        QTest::newRow("reason trimmed") << "  刷屏 "
                                        << "刷屏";
        QTest::newRow("empty refused") << ""
                                       << "";
        QTest::newRow("blanks refused") << " \n\t"
                                        << "";
    }

    void disConnectUser() {
        QFETCH(QString, reason);
        QFETCH(QString, sent);
        WhenModal<TfrmDisConnectUser>([&](TfrmDisConnectUser* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("强制用户下线"));
            // The hint uses the display text passed as the last argument, while the request
            // further down carries the bare id kh9.
            QCOMPARE(d->LbHint->text(),
                     QStringLiteral("您将强制用户张三[kh9]退出系统！请输入理由！"));
            d->MmoReason->setPlainText(reason);
            Click(d, QStringLiteral("确定"));
            // A refused reason leaves the dialog open, so the driver has to cancel it or the
            // opener would not return.
            if (sent.isEmpty()) {
                QVERIFY(d->isVisible());
                QCOMPARE(d->focusWidget(), d->MmoReason);
                Click(d, QStringLiteral("取消"));
            }
        });
        ShowDisConnectUser(FClient, QStringLiteral("kh9"), QStringLiteral("张三[kh9]"));
        if (sent.isEmpty()) {
            VerifyOneBox(QStringLiteral("请输入您强制对方下线的理由！"));
            // A refusal followed by a cancel must not disconnect anybody.
            QVERIFY(NothingSent());
            return;
        }
        QVERIFY(FBoxes.isEmpty());
        const QJsonObject o = NextRequest(pc::DISCONNECT_USER);
        QCOMPARE(S(o, "userid"), QStringLiteral("kh9"));
        QCOMPARE(S(o, "reason"), sent);
    }

    void memosKeepTheirLimits() {
        TfrmDisConnectUser d(FClient);
        // The limit also holds for text set by code, not just typed: 150 characters are cut to
        // 100. The dialog need not be shown for this.
        d.MmoReason->setPlainText(QString(150, QLatin1Char('x')));
        QCOMPARE(d.MmoReason->toPlainText().size(), 100);
    }
};

VX_GUI_TEST_MAIN(TstRoomsAdminDialogs)
#include "tst_rooms_admin_dialogs.moc"
