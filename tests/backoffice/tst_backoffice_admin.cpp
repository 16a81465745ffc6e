// The administration windows on their real widgets over the fixture database: the main menu's
// items, the account window's states, key filter, checks and row menu, permissions from the
// department and account windows, the password window, SMS charges with the pool rule, the
// relation lists and subscriptions, and the expert window with its photo on a real FTP server.

#include "BackOfficeFixture.h"
#include "FormDriver.h"
#include "backoffice/fCantCust.h"
#include "backoffice/fDept.h"
#include "backoffice/fDeptSms.h"
#include "backoffice/fExpAdd.h"
#include "backoffice/fExpInfo.h"
#include "backoffice/fExpList.h"
#include "backoffice/fExpert.h"
#include "backoffice/fExpertSms.h"
#include "backoffice/fOperator.h"
#include "backoffice/fOperatorSms.h"
#include "backoffice/fOption.h"
#include "backoffice/fPwdModify.h"
#include "backoffice/fSmsChargeLog.h"
#include "backoffice/uAccountPassword.h"
#include "backoffice/uExpertPhoto.h"
#include "files/FtpTestServer.h"
#include "link/uLoginValues.h"
#include "main/ufrmMain.h"
#include "platform/uMessageBox.h"
#include "shell/uIniFile.h"
#include "shell/uPasswordHash.h"
#include "shell/uPathInfo.h"
#include "support/GuiTestMain.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

namespace {

// One message box as the window under test asked for it. The hook in initTestCase fills these in
// place of showing a box.
struct TAdminBox {
    QString Text;
    QString Title;
    TMsgIcon Icon;
};

// The enabled state and caption of the account window's controls, in the order of the state
// table: grid, add, edit, delete, save, rights, search, panel.
QString States(TfrmOperator* W) {
    // isEnabled also reports false when a parent widget is disabled, so this is what the user can
    // really use. The name box edOperName stands in for the input panel at the last place.
    const auto on = [](const QWidget* Widget) { return QString(Widget->isEnabled() ? "1" : "0"); };
    const TEditButtons& b = W->Buttons;
    return QStringList({on(b.Grid), on(b.Add) + ":" + b.Add->text(),
                        on(b.Edit) + ":" + b.Edit->text(), on(b.Delete), on(b.Save), on(b.Rights),
                        on(b.Search), on(W->edOperName)})
        .join('|');
}

// Gives the ticks and texts in list order, so one comparison covers the rows offered, their order
// and which are chosen.
QStringList Rows(const QListWidget* List) {
    QStringList rows;
    for (int row = 0; row < List->count(); ++row)
        rows << (List->item(row)->checkState() == Qt::Checked ? "+" : "-") +
                    List->item(row)->text();
    return rows;
}

// Matches the beginning of the text, because rows go on with the id and the subscription. Each row
// that begins this way is changed, and none if nothing matches, so the caption must be distinct in
// the list.
void Tick(QListWidget* List, const QString& Caption, bool Ticked = true) {
    for (int row = 0; row < List->count(); ++row)
        if (List->item(row)->text().startsWith(Caption))
            List->item(row)->setCheckState(Ticked ? Qt::Checked : Qt::Unchecked);
}

// Makes a row current without touching its tick; the subscription commands depend on both. If
// several rows begin with the caption, the last one stays current.
void Select(QListWidget* List, const QString& Caption) {
    for (int row = 0; row < List->count(); ++row)
        if (List->item(row)->text().startsWith(Caption))
            List->setCurrentRow(row);
}

// Finds a control by its accessible name where the window offers no member for it. Returns null
// after a warning if there is none, so a caller that uses the result at once needs a name that
// exists.
template <class T> T* Named(QWidget* Window, const QString& Name) {
    for (T* child : Window->findChildren<T*>())
        if (child->accessibleName() == Name)
            return child;
    qWarning("no control %s", qPrintable(Name));
    return nullptr;
}

// Writes exactly Size bytes. The content is no picture, which is enough here because the tests
// look at the size, the extension and the bytes that arrive.
QString WriteFile(const QString& Dir, const QString& Name, qint64 Size) {
    const QString path = Dir + "/" + Name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(Size, 'p'));
    return path;
}

} // namespace

// Modal windows block the call that opens them, so the tests register a callback with WhenModal
// first and then click. The callback works on the window and has to close it, or the click would
// not return.
class TstBackofficeAdmin : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TBackOfficeFixture> F;
    QList<TAdminBox> FBoxes;
    // The answer the hook gives to a question: true confirms, false declines. init sets it back to
    // true, so a test that declines doesn't affect the next.
    bool FAnswer = true;

    QString One(const QString& Sql) { return F->Column(Sql).value(0); }
    // Moves the dataset to the record the user would have clicked. Windows act on the current
    // record, so this has to come before a click on edit, delete or a menu item.
    void Current(TDataSet& List, const char* Field, const QString& Value) {
        List.SetRecNo(List.Locate(QString::fromLatin1(Field), Value));
    }
    QString LastBox() const { return FBoxes.isEmpty() ? QString() : FBoxes.last().Text; }

private slots:
    void initTestCase() {
        // Installed once for the whole run, before any window exists: a real message box would
        // wait for a user. The box is recorded and FAnswer returned as the user's choice.
        SetMessageBoxHook(
            [this](QWidget*, const QString& Text, const QString& Title, TMsgIcon Icon) {
                FBoxes << TAdminBox{Text, Title, Icon};
                return FAnswer;
            });
    }
    void init() {
        F = std::make_unique<TBackOfficeFixture>();
        // zj02 brings department 01 to eleven accounts and the table to fourteen, the figures the
        // tests below count on. The pool of 1000 is what the SMS tests start from.
        F->Run({"INSERT INTO t_operator (OperID, OperName, Type, DeptID, Mobile1) VALUES"
                " ('zj02', '李专家', 2, '01', '13500000002')",
                "UPDATE t_operator SET Mobile1 = '13500000001' WHERE OperID = 'gw01'",
                "UPDATE T_Dept SET SmsNum = 1000 WHERE DeptID = '01'"});
        TBackOfficeFixture::SetUser("kf01", 3, "01");
        FBoxes.clear();
        FAnswer = true;
    }
    void cleanup() {
        // The expert window is not owned by a test, so one left open by a failed check is removed
        // here. It goes before the fixture because it works on the fixture's database; deleting a
        // null pointer does nothing.
        delete frmExpert;
        F.reset();
    }

    // Each command opens nothing without a database; the modal windows close the connection
    // as they go (the password window only after a change); the expert window exists once.
    void menuItems() {
        TfrmMain main;
        TIniFile ini(PathInfo().ConfigFile());
        const QString database = ini.ReadString("Database", "Database", {});
        // The configured path is pointed at a file that doesn't exist, and the open connection is
        // closed, so a command has to connect again and fails. The real path was read before and
        // is written back after the loop.
        ini.WriteString("Database", "Database", F->Dir() + "/missing.db");
        F->Dm().Close();
        const QStringList items{"mnModifyPwd", "mnUserManage", "mnDeptManage", "mnExpertManage"};
        for (const QString& item : items) {
            FBoxes.clear();
            main.Action(item)->trigger();
            // Exactly one box per command: the command stops at the failed connection and doesn't
            // go on to open its window.
            QCOMPARE(FBoxes.size(), 1);
            QCOMPARE(FBoxes[0].Text, QStringLiteral("请检查网络是否连接正常！"));
            QCOMPARE(FBoxes[0].Title, QStringLiteral("警告"));
        }
        QVERIFY(!frmExpert);
        ini.WriteString("Database", "Database", database);

        QString seen;
        // The callback is registered before the command is triggered, since trigger returns only
        // when the modal window has closed. The title is copied out because the window can't be
        // asked afterwards.
        WhenModal<TfrmOperator>([&](TfrmOperator* w) {
            seen = w->windowTitle();
            w->reject();
        });
        main.Action("mnUserManage")->trigger();
        QCOMPARE(seen, QStringLiteral("用户管理"));
        QVERIFY(!F->Dm().Connected());
        WhenModal<TfrmDept>([&](TfrmDept* w) {
            seen = w->windowTitle();
            w->reject();
        });
        main.Action("mnDeptManage")->trigger();
        QCOMPARE(seen, QStringLiteral("部门管理"));
        QVERIFY(!F->Dm().Connected());
        WhenModal<TfrmPwdModify>([&](TfrmPwdModify* w) {
            seen = w->windowTitle();
            // Cancelling leaves the connection open, unlike the two windows before. passwordWindow
            // shows the other case, where a changed password closes it.
            w->btnCancel->click();
        });
        main.Action("mnModifyPwd")->trigger();
        QCOMPARE(seen, QStringLiteral("VornexTrade   修改密码"));
        QVERIFY(F->Dm().Connected());

        main.Action("mnExpertManage")->trigger();
        // This window is not modal: trigger returns with it open, and it has no parent. The
        // pointer is kept to show that a second command finds the same window and makes no new
        // one.
        TfrmExpert* first = frmExpert;
        QVERIFY(first && first->isVisible() && !first->parentWidget());
        QCOMPARE(first->windowTitle(), QStringLiteral("VornexTrade 专家管理"));
        main.Action("mnExpertManage")->trigger();
        QCOMPARE(frmExpert, first);
        // Another window's close leaves the expert list; its own close ends the connection.
        F->Dm().Close();
        // Close was called, yet the connection stands, because the expert window is still open and
        // needs it.
        QVERIFY(F->Dm().Connected());
        first->close();
        // The window is gone only after events have been processed, so the pointer is polled; a
        // plain check right after close could come too early.
        QTRY_VERIFY(!frmExpert);
        QVERIFY(!F->Dm().Connected());

        QAction* subscribe = main.Action("mnSubscribe");
        QVERIFY(!subscribe->isVisible() && !subscribe->isEnabled());
    }

    // The states of the account window, the id box's filter, the checks before saving and a
    // new account as it is stored.
    void accountWindow() {
        TfrmOperator w;
        w.show();
        TDataSet& list = *w.grdOperator->DataSet();
        // The ten accounts of department 01 in the fixture and zj02 from init. kf01 sees no
        // others.
        QCOMPARE(w.edCount->text(), QStringLiteral("11"));
        QCOMPARE(w.lblSmsNum->text(), QStringLiteral("短信余额 1000 条"));
        // Choosing a department is left to the super administrator. accountRowMenu checks that the
        // same box is visible for admin.
        QVERIFY(!w.edDept->isVisibleTo(&w));
        for (int row = 0; row < w.edType->count(); ++row)
            QVERIFY(w.edType->itemText(row) != QStringLiteral("超级管理员"));
        QCOMPARE(w.grdOperator->RowColor(list.Locate("OperID", "kh08")),
                 std::optional<quint32>(0xFFFF9B));
        // Same layout as the string States builds: digits for controls, "digit:caption" for the
        // add and edit buttons. The window is expected to return to this state after each cancel
        // or save.
        const QString browsing = "1|1:  新增|1:  编辑|1|0|0|1|0";
        QCOMPARE(States(&w), browsing);
        QVERIFY(!w.btnExperts->isEnabled() && !w.btnUsers->isEnabled());

        w.Buttons.Add->click();
        QCOMPARE(States(&w), QStringLiteral("0|1:取消|0:  编辑|0|1|1|0|1"));
        // While adding, this button reads 取消, so the second click cancels. The table still has its
        // fourteen accounts.
        w.Buttons.Add->click(); // cancel
        QCOMPARE(States(&w), browsing);
        QCOMPARE(One("SELECT COUNT(*) FROM t_operator"), "14");

        w.Buttons.Add->click();
        QCOMPARE(w.focusWidget(), w.edOperID);
        // The keys go through the filter one at a time: @ and the blank are dropped and the rest
        // stays, which gives zj7.
        QTest::keyClicks(w.edOperID, "zj@ 7");
        QCOMPARE(w.edOperID->text(), QStringLiteral("zj7"));
        Type(w.edOperID, QStringLiteral("中"));
        QCOMPARE(w.edOperID->text(), QStringLiteral("zj7"));
        // Puts the cursor behind the last character without selecting, so that Backspace takes the
        // 7 and the next keys are added at the end: zj7, then zj, then zj.8.
        w.edOperID->end(false);
        QTest::keyClick(w.edOperID, Qt::Key_Backspace);
        QTest::keyClicks(w.edOperID, ".8");
        QCOMPARE(w.edOperID->text(), QStringLiteral("zj.8"));
        w.Buttons.Save->click();
        // The checks report one problem at a time. From here the test repairs what was reported
        // and saves again, walking through name, type, initial password, id and phone.
        QCOMPARE(LastBox(), QStringLiteral("姓名不能为空！"));
        Type(w.edOperName, QStringLiteral("新专家"));
        w.Buttons.Save->click();
        QCOMPARE(LastBox(), QStringLiteral("用户类别不能为空！"));
        ChooseKey(w.edType, QStringLiteral("专家"));
        // Without the installation's password a new account could never log in.
        w.Buttons.Save->click();
        QCOMPARE(LastBox(), NoResetPasswordMessage(QStringLiteral("新增账号")));
        // A refused save leaves the window in the adding state with the entry intact, so the user
        // can correct it.
        QCOMPARE(States(&w), QStringLiteral("0|1:取消|0:  编辑|0|1|1|0|1"));
        QCOMPARE(One("SELECT COUNT(*) FROM t_operator"), "14");
        // Written while the window is open, and the next save already gets past this check, so the
        // setting is not fixed when the window is created.
        TIniFile(PathInfo().ConfigFile()).WriteString("BackOffice", "ResetPassword", "Init-42");
        Type(w.edOperID, "GW01");
        w.Buttons.Save->click();
        QCOMPARE(LastBox(), QStringLiteral("该用户账号已被注册过，请重新设置一个新的用户账号！"));
        QCOMPARE(w.focusWidget(), w.edOperID);
        Type(w.edOperID, "zj07");
        // The blanks around the number must not hide the duplicate: the stored number of gw01 has
        // none.
        Type(w.edMobile, " 13500000001 ");
        w.Buttons.Save->click();
        QCOMPARE(LastBox(), QStringLiteral("用户手机号码不允许重复，请重新输入！"));
        QCOMPARE(w.focusWidget(), w.edMobile);
        Type(w.edMobile, "13500000007");
        const int boxes = FBoxes.size();
        w.Buttons.Save->click();
        // One more box and no other: a successful save shows just the message with the initial
        // password, which the new user needs to log in.
        QCOMPARE(FBoxes.size(), boxes + 1);
        QCOMPARE(LastBox(), NewAccountPasswordMessage("Init-42"));
        QVERIFY(passwordhash::Verify("Init-42",
                                     One("SELECT Password FROM t_operator WHERE OperID = 'zj07'")));
        QCOMPARE(States(&w), browsing);
        // The columns are joined as name, type 2, department 01, sex 1, module list 0 and phone;
        // the comma in the expected text only separates the phone and is removed. In SQL a single
        // NULL would make the whole text NULL, so this also shows that all six columns were
        // filled.
        QCOMPARE(One("SELECT OperName || Type || DeptID || OperSex || EnumModule || Mobile1"
                     " FROM t_operator WHERE OperID = 'zj07'"),
                 QStringLiteral("新专家20110,13500000007").replace(",", ""));
        // After the save the list is on the new record, so a following edit or menu command acts
        // on it.
        QCOMPARE(list.Value(list.RecNo(), "OperID").toString(), QStringLiteral("zj07"));
        QCOMPARE(w.edCount->text(), QStringLiteral("12"));

        // Two accounts without a phone are fine.
        w.Buttons.Add->click();
        Type(w.edOperID, "kh09");
        Type(w.edOperName, QStringLiteral("无电话"));
        ChooseKey(w.edType, QStringLiteral("客户"));
        w.Buttons.Save->click();
        QCOMPARE(One("SELECT COUNT(*) FROM t_operator WHERE OperID = 'kh09'"), "1");

        // Editing: the relation buttons by type, the id stays as it is for other users.
        Current(list, "OperID", "kh01");
        w.Buttons.Edit->click();
        QCOMPARE(States(&w), QStringLiteral("0|0:  新增|1:取消|0|1|1|0|1"));
        // A customer is linked to experts, an expert to users, so the type of the edited account
        // decides which of the two buttons is enabled. For zj01 below it is the other way round.
        QVERIFY(w.btnExperts->isEnabled() && !w.btnUsers->isEnabled());
        QVERIFY(!w.edOperID->isEnabled());
        // In the editing state this button cancels. It has to be clicked before moving on, as the
        // next edit must start from browsing.
        w.Buttons.Edit->click();
        QCOMPARE(States(&w), browsing);
        Current(list, "OperID", "zj01");
        w.Buttons.Edit->click();
        QVERIFY(!w.btnExperts->isEnabled() && w.btnUsers->isEnabled());
        w.Buttons.Edit->click();
        // An account keeps its own phone number.
        Current(list, "OperID", "gw01");
        w.Buttons.Edit->click();
        Type(w.edOperName, QStringLiteral("顾问周"));
        // gw01 is saved with its number unchanged. The duplicate check leaves out the account's
        // own row, otherwise no account with a phone could be edited.
        w.Buttons.Save->click();
        QCOMPARE(One("SELECT OperName || Mobile1 FROM t_operator WHERE OperID = 'gw01'"),
                 QStringLiteral("顾问周13500000001"));
    }

    // The row menu for the super administrator: reset password, login restriction, VIP and
    // deletion with relations.
    void accountRowMenu() {
        TBackOfficeFixture::SetUser("admin", 99, "");
        // zj01 is the expert in one relation and the customer in the other, so deleting it has to
        // clear both.
        F->Run({"INSERT INTO t_userrel VALUES ('zj01', 'kh01', 1), ('gw01', 'zj01', 0)"});
        TfrmOperator w;
        w.show();
        TDataSet& list = *w.grdOperator->DataSet();
        QVERIFY(w.edDept->isVisibleTo(&w));
        QCOMPARE(w.edCount->text(), QStringLiteral("14"));
        Current(list, "OperID", "kh01");
        w.miResetPwd->trigger();
        QVERIFY(LastBox().startsWith(QStringLiteral("没有设置初始密码")));
        // COUNT of a column skips NULL, so "0" means that no password was stored for kh01 after
        // the refused reset.
        QCOMPARE(One("SELECT COUNT(Password) FROM t_operator WHERE OperID = 'kh01'"), "0");
        TIniFile(PathInfo().ConfigFile()).WriteString("BackOffice", "ResetPassword", "Init-42");
        w.miResetPwd->trigger();
        QCOMPARE(LastBox(), ResetPasswordMessage("Init-42"));
        QCOMPARE(FBoxes.last().Title, QStringLiteral("提示"));
        QVERIFY(passwordhash::Verify("Init-42",
                                     One("SELECT Password FROM t_operator WHERE OperID = 'kh01'")));

        w.miRestrict->trigger();
        QCOMPARE(LastBox(), QStringLiteral("该账户已被限制登录！"));
        // The list is read again after the update and must come back to the same record, or the
        // next menu command would hit another account.
        QCOMPARE(list.Text(list.RecNo(), "OperID"), QStringLiteral("kh01"));
        QCOMPARE(list.Text(list.RecNo(), "UseFlag"), QStringLiteral("否"));
        // … as the grid shows it.
        QCOMPARE(w.grdOperator->model()
                     ->index(w.grdOperator->GridRow(list.RecNo()), list.FieldIndex("UseFlag"))
                     .data(Qt::AccessibleTextRole)
                     .toString(),
                 QStringLiteral("否"));
        w.miAllow->trigger();
        QCOMPARE(LastBox(), QStringLiteral("该账户登录限制已被解除！"));
        QCOMPARE(list.Text(list.RecNo(), "UseFlag"), QStringLiteral("是"));
        w.miVipOn->trigger();
        QCOMPARE(list.Text(list.RecNo(), "IBTeach"), QStringLiteral("是"));
        w.miVipOff->trigger();
        QCOMPARE(One("SELECT UseFlag * 10 + IBTeach FROM t_operator WHERE OperID = 'kh01'"), "10");

        Current(list, "OperID", "zj01");
        // Declines the question: the record must remain. The button is tried here and the menu
        // item below, which must lead to the same deletion.
        FAnswer = false;
        w.Buttons.Delete->click();
        QCOMPARE(LastBox(), QStringLiteral("您正在删除一条记录!"));
        QCOMPARE(One("SELECT COUNT(*) FROM t_operator WHERE OperID = 'zj01'"), "1");
        FAnswer = true;
        w.miDelete->trigger();
        QCOMPARE(One("SELECT COUNT(*) FROM t_operator WHERE OperID = 'zj01'"), "0");
        // Both relations of zj01 are gone, the one as expert and the one as customer.
        QCOMPARE(One("SELECT COUNT(*) FROM t_userrel"), "0");
        QCOMPARE(w.edCount->text(), QStringLiteral("13"));
    }

    // Permissions in menu order from the department window; an account is offered only its
    // department's modules.
    void permissions() {
        TBackOfficeFixture::SetUser("admin", 99, "");
        TfrmMain main;
        // The modules come from the real menu bar, and the same number must appear in the
        // permission window below, so a menu item can't be missing from it.
        const QList<TModuleItem> items = MenuModules(main.menuBar());
        QCOMPARE(items.size(), 19);
        {
            TfrmDept d;
            d.show();
            QCOMPARE(d.edCount->text(), QStringLiteral("2"));
            QCOMPARE(d.edDeptID->text(), QStringLiteral("01")); // the current row, read only
            Current(*d.grdDept->DataSet(), "DeptID", "01");
            d.Buttons.Edit->click();
            QCOMPARE(d.focusWidget(), d.edDeptName);
            // Set inside the callback and checked after the click. Without it, a permission window
            // that never opened would skip the checks in the callback unnoticed.
            bool shown = false;
            WhenModal<TfrmOption>([&](TfrmOption* o) {
                shown = true;
                QVERIFY(o->windowFlags() & Qt::WindowStaysOnTopHint);
                QCOMPARE(o->lvList->count(), items.size());
                QCOMPARE(o->lvList->item(0)->text(), QStringLiteral("用户管理"));
                // 23 is ticked before 21 on purpose. The text in the department window has to be
                // in menu order, "0,21,23".
                Tick(o->lvList, QStringLiteral("专家管理"));
                Tick(o->lvList, QStringLiteral("客户管理"));
                o->btnSave->click();
            });
            d.btnRights->click();
            QVERIFY(shown);
            // The permission window only fills this box; the table is written by the save button
            // of the department window that follows.
            QCOMPARE(d.edModules->text(), QStringLiteral("0,21,23"));
            d.Buttons.Save->click();
            QCOMPARE(One("SELECT DeptEnumModule FROM T_Dept WHERE DeptID = '01'"), "0,21,23");
            // A new department: required fields, then saved with "0".
            d.Buttons.Add->click();
            d.Buttons.Save->click();
            QCOMPARE(LastBox(), QStringLiteral("部门编码不能为空！"));
            Type(d.edDeptID, "03");
            Type(d.edDeptName, QStringLiteral("三部"));
            d.Buttons.Save->click();
            QCOMPARE(One("SELECT DeptName || DeptEnumModule FROM T_Dept WHERE DeptID = '03'"),
                     QStringLiteral("三部0"));
            QCOMPARE(d.edCount->text(), QStringLiteral("3"));
            const TDataSet& depts = *d.grdDept->DataSet();
            // The new department is the current record, so the delete button below removes it and
            // the count returns to two.
            QCOMPARE(depts.Text(depts.RecNo(), "DeptID"), "03");
            d.Buttons.Delete->click();
            QCOMPARE(One("SELECT COUNT(*) FROM T_Dept"), "2");
        }
        // The department is narrowed to one module by a direct update. The super administrator
        // editing kh01 is then offered that one too: the limit comes from the account's
        // department, not from who is signed in.
        F->Run({"UPDATE T_Dept SET DeptEnumModule = '0,21' WHERE DeptID = '01'"});
        TfrmOperator w;
        w.show();
        Current(*w.grdOperator->DataSet(), "OperID", "kh01");
        w.Buttons.Edit->click();
        WhenModal<TfrmOption>([&](TfrmOption* o) {
            QCOMPARE(Rows(o->lvList), QStringList{"-客户管理"});
            o->btnAll->click();
            o->btnSave->click();
        });
        w.btnRights->click();
        w.Buttons.Save->click();
        QCOMPARE(One("SELECT EnumModule FROM t_operator WHERE OperID = 'kh01'"), "0,21");
        // Leaving the window changes nothing.
        w.Buttons.Edit->click();
        WhenModal<TfrmOption>([&](TfrmOption* o) {
            // The tick now comes from the list saved just before. Clearing it and leaving with the
            // exit button must not reach the box of the account window.
            QCOMPARE(Rows(o->lvList), QStringList{"+客户管理"});
            o->btnNone->click();
            o->btnExit->click();
        });
        w.btnRights->click();
        QCOMPARE(w.edModules->text(), QStringLiteral("0,21"));
    }

    void passwordWindow() {
        TBackOfficeFixture::SetUser("kh01", 1, "01");
        TfrmPwdModify w;
        w.show();
        QCOMPARE(w.edNewPwd->echoMode(), QLineEdit::Password);
        QCOMPARE(w.edConfirm->echoMode(), QLineEdit::Password);
        // Each case is a new password, its confirmation and the message expected. The first is
        // blanks only, which counts as empty, the second a mismatch.
        const struct {
            const char* New;
            const char* Confirm;
            const char* Message;
        } refused[] = {{"   ", "   ", "密码不能为空，请重新输入！"},
                       {"abc", "abd", "您两次输入的新密码不一致，请重新输入！"}};
        for (const auto& r : refused) {
            w.edNewPwd->setText(r.New);
            w.edConfirm->setText(r.Confirm);
            // The focus is put on the other box first, so that finding it in the new password box
            // afterwards is the window's doing.
            w.edConfirm->setFocus();
            w.btnModify->click();
            QCOMPARE(LastBox(), QString::fromUtf8(r.Message));
            QCOMPARE(FBoxes.last().Title, QStringLiteral("错误"));
            QCOMPARE(FBoxes.last().Icon, TMsgIcon::Warning);
            QCOMPARE(w.focusWidget(), w.edNewPwd);
            // No password was set for kh01 at the start, and a refused change must leave it that
            // way.
            QCOMPARE(One("SELECT COUNT(Password) FROM t_operator WHERE OperID = 'kh01'"), "0");
        }
        w.edNewPwd->setText(" 新密码9 ");
        w.edConfirm->setText(" 新密码9 ");
        w.btnModify->click();
        QCOMPARE(LastBox(), QStringLiteral("密码修改成功！"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!F->Dm().Connected());
        // The window closed the connection after the change, so it has to be opened again before
        // the stored value can be read.
        F->Dm().Open();
        const QString stored = One("SELECT Password FROM t_operator WHERE OperID = 'kh01'");
        // The text was typed with a blank at each end and verifies without them: the window stores
        // the hash of the trimmed password.
        QVERIFY(passwordhash::Verify(QStringLiteral("新密码9"), stored));
        QVERIFY(!stored.contains(QStringLiteral("新密码9")));
    }

    // Department charges add to the pool, edits again; account charges are capped by the pool
    // and only the super administrator may change them.
    void smsCharges() {
        TBackOfficeFixture::SetUser("admin", 99, "");
        {
            TfrmDept d;
            d.show();
            Current(*d.grdDept->DataSet(), "DeptID", "01");
            WhenModal<TfrmDeptSms>([&](TfrmDeptSms* s) {
                QCOMPARE(s->ADeptid, QStringLiteral("01"));
                // The window opens in browsing: nothing can be entered or saved until Add is
                // clicked.
                QVERIFY(!s->edNums->isEnabled() && !s->Buttons.Save->isEnabled());
                s->Buttons.Add->click();
                QVERIFY(s->edNums->isEnabled() && !s->Buttons.Edit->isEnabled());
                s->Buttons.Save->click();
                QCOMPARE(LastBox(), QStringLiteral("请输入充值数量！"));
                Type(s->edNums, "abc");
                s->Buttons.Save->click();
                QCOMPARE(LastBox(), QStringLiteral("“abc”不是有效的整数！"));
                // Neither the empty nor the non-numeric quantity has written a charge.
                QCOMPARE(One("SELECT COUNT(*) FROM T_SmsManage_Dept"), "0");
                Type(s->edNums, "100");
                Type(s->edRemark, QStringLiteral("首次"));
                s->Buttons.Save->click();
                QVERIFY(!s->Buttons.Save->isEnabled());
                // The pool was 1000 from init and the charge adds 100.
                QCOMPARE(One("SELECT SmsNum FROM T_Dept WHERE DeptID = '01'"), "1100");
                s->Buttons.Edit->click();
                s->Buttons.Save->click(); // saved again: added again
                // Saving the unchanged charge a second time adds its full 100 once more, although
                // the list still has one record. The balance is a running total of saves, not the
                // sum of the charges listed.
                QCOMPARE(One("SELECT SmsNum FROM T_Dept WHERE DeptID = '01'"), "1200");
                QCOMPARE(s->grdCharge->DataSet()->RecordCount(), 1);
                s->Buttons.Delete->click();
                QCOMPARE(s->grdCharge->DataSet()->RecordCount(), 0);
                s->reject();
            });
            d.miSms->trigger();
            // The charge was deleted in the window and the balance stays at 1200, so deletion
            // doesn't take credits back.
            QCOMPARE(One("SELECT SmsNum FROM T_Dept WHERE DeptID = '01'"), "1200");
            TDataSet& depts = *d.grdDept->DataSet();
            QCOMPARE(depts.Text(depts.RecNo(), "SmsNum"), QStringLiteral("1200"));
        }

        TBackOfficeFixture::SetUser("kf01", 3, "01");
        // The pool of department 01 starts at 1000 again with 900 already given to kh02, which
        // leaves 100. kh07 has 5000, far over any pool, but belongs to another department and must
        // not count.
        F->Run({"UPDATE T_Dept SET SmsNum = 1000",
                "INSERT INTO T_SmsManage_Operator (IOperID, INums, IDate) VALUES"
                " ('kh02', 900, '2024-01-01'), ('kh07', 5000, '2024-01-02')"});
        TfrmOperator w;
        w.show();
        TDataSet& list = *w.grdOperator->DataSet();
        Current(list, "OperID", "kh01");
        WhenModal<TfrmOperatorSms>([&](TfrmOperatorSms* s) {
            QCOMPARE(s->AOperid, QStringLiteral("kh01"));
            // kf01 may add a charge but not change or delete one. The check is repeated after the
            // save, when there is a record these buttons could act on.
            QVERIFY(!s->Buttons.Edit->isEnabled() && !s->Buttons.Delete->isEnabled());
            s->Buttons.Add->click();
            Type(s->edNums, "101");
            // 900 + 101 = 1001 exceeds the pool and is refused; 900 + 100 is exactly 1000 and is
            // accepted below.
            s->Buttons.Save->click();
            QCOMPARE(LastBox(), QStringLiteral("可用余额不足，请尽快充值！"));
            QVERIFY(s->Buttons.Save->isEnabled()); // still adding
            Type(s->edNums, "100");
            s->Buttons.Save->click();
            QCOMPARE(s->grdCharge->DataSet()->RecordCount(), 1);
            QVERIFY(!s->Buttons.Edit->isEnabled() && !s->Buttons.Delete->isEnabled());
            QVERIFY(s->Buttons.Add->isEnabled());
            s->reject();
        });
        w.miSms->trigger();
        QCOMPARE(One("SELECT SmsNum FROM t_operator WHERE OperID = 'kh01'"), "100");
        QCOMPARE(list.Text(list.RecNo(), "SmsNum"), QStringLiteral("100"));
        // Giving credits to an account doesn't lower the department's figure. What is left is
        // worked out from the charges each time, so subtracting here as well would count them
        // twice.
        QCOMPARE(One("SELECT SmsNum FROM T_Dept WHERE DeptID = '01'"), "1000");
        WhenModal<TfrmSmsChargeLog>([&](TfrmSmsChargeLog* l) {
            // The log is limited to the department of kf01: kh07's charge, though the newest
            // before this test's own, is not in it.
            QCOMPARE(OperIds(*l->grdLog->DataSet(), "IOperID"), (QSet<QString>{"kh01", "kh02"}));
            l->reject();
        });
        w.miSmsLog->trigger();
    }

    // The expert list of a customer and the user list of an expert: relations replaced on save,
    // subscriptions on ticked rows only; the expert's subscribers.
    void relations() {
        TfrmOperator w;
        w.show();
        TDataSet& list = *w.grdOperator->DataSet();
        Current(list, "OperID", "kh01");
        w.Buttons.Edit->click();
        WhenModal<TfrmExpList>([&](TfrmExpList* e) {
            QCOMPARE(Rows(e->lvList), QStringList({"-王专家（zj01）【没有订阅短信指令】",
                                                   "-李专家（zj02）【没有订阅短信指令】"}));
            Tick(e->lvList, QStringLiteral("王专家"));
            Tick(e->lvList, QStringLiteral("李专家"));
            e->btnSave->click();
        });
        w.btnExperts->click();
        // Each value is the expert's id followed by GetSms, so "zj010" is zj01 with 0. New
        // relations start without a subscription.
        QCOMPARE(F->Column("SELECT expertid || GetSms FROM t_userrel WHERE custid = 'kh01'"
                           " ORDER BY expertid"),
                 QStringList({"zj010", "zj020"}));
        WhenModal<TfrmExpList>([&](TfrmExpList* e) {
            // Called directly, as no row is current yet. Neither a message nor a change is
            // expected.
            e->SetSubscription(true); // no row selected: nothing
            QCOMPARE(FBoxes.size(), 0);
            Select(e->lvList, QStringLiteral("王专家"));
            e->miSubscribe->trigger();
            // The caption changes right away, before the list is saved: subscribing acts on the
            // relation that is already stored.
            QCOMPARE(Rows(e->lvList), QStringList({"+王专家（zj01）【已经订阅短信指令】",
                                                   "+李专家（zj02）【没有订阅短信指令】"}));
            // The tick is taken off first. A row must be ticked to be subscribed, so the command
            // answers with a message.
            Tick(e->lvList, QStringLiteral("李专家"), false);
            Select(e->lvList, QStringLiteral("李专家"));
            e->miSubscribe->trigger();
            QCOMPARE(LastBox(), QStringLiteral("请选择关联后再订阅短信指令！"));
            QCOMPARE(FBoxes.last().Title, QStringLiteral("提示"));
            e->btnSave->click();
        });
        w.btnExperts->click();
        // Saving drops 李专家, whose tick is gone, and writes zj01 anew. Its GetSms is 0 again
        // although it was subscribed a moment ago, as a save ends the subscriptions.
        QCOMPARE(F->Column("SELECT expertid || GetSms FROM t_userrel WHERE custid = 'kh01'"),
                 QStringList{"zj010"});
        // Cancels editing of kh01, so that the next click on this button starts editing zj01
        // instead of ending the old edit.
        w.Buttons.Edit->click();

        // Turned on directly in the table, so that the user list has a subscribed customer to show
        // and the save has something to end.
        F->Run({"UPDATE t_userrel SET GetSms = 1"});
        Current(list, "OperID", "zj01");
        w.Buttons.Edit->click();
        WhenModal<TfrmCantCust>([&](TfrmCantCust* c) {
            // The two gw accounts and six customers of department 01. Experts and the service
            // account are not offered.
            QCOMPARE(c->lvList->count(), 8);
            QVERIFY(Rows(c->lvList).contains("+张三（kh01）【已经订阅短信指令】"));
            Tick(c->lvList, QStringLiteral("李四"));
            c->btnSave->click();
        });
        w.btnUsers->click();
        QCOMPARE(F->Column("SELECT custid || GetSms FROM t_userrel WHERE expertid = 'zj01'"
                           " ORDER BY custid"),
                 QStringList({"kh010", "kh020"}));
        w.Buttons.Edit->click();

        F->Run({"UPDATE t_userrel SET GetSms = 1 WHERE custid = 'kh02'"});
        TBackOfficeFixture::SetUser("zj01", 2, "01");
        {
            // The constructor reads the subscribers, so the title and the list can be checked
            // without showing the window. The scope ends the window, after which the connection
            // must be closed.
            TfrmExpertSms s;
            QCOMPARE(s.windowTitle(), QStringLiteral("已订阅短信指令的客户  共：1个"));
            QCOMPARE(s.lvCustomers->item(0)->text(), QStringLiteral("李四（kh02）"));
        }
        QVERIFY(!F->Dm().Connected());
        F->Dm().Open();
        TBackOfficeFixture::SetUser("zj02", 2, "01");
        TfrmExpertSms none;
        QCOMPARE(none.windowTitle(), QStringLiteral("已订阅短信指令的客户  共：0个"));
    }

    // The super administrator adds an expert record, updates its photo on a real FTP server
    // (the size limit, then .jpg replaced by .png), views it and deletes it with its files.
    void expertWindow() {
        TBackOfficeFixture::SetUser("admin", 99, "");
        TFtpTestServer ftp;
        QVERIFY(ftp.Port() > 0);
        // The reference lets the test change the login values in place. They carry the port and
        // account of the photo server, which the expert window uses for its uploads.
        TLoginValues& user = LoginValues();
        user.ExpertFtpPort = ftp.Port();
        user.ExpertFtpUser = QString::fromLatin1(TFtpTestServer::User);
        user.ExpertFtpPwd = QString::fromLatin1(TFtpTestServer::Password);
        TIniFile(PathInfo().ConfigFile()).WriteString("Site", "WebSite", "http://127.0.0.1:9");
        ShowExpertForm();
        TfrmExpert* w = frmExpert;
        QVERIFY(w && w->edDept->isVisible());
        QCOMPARE(w->edCount->text(), QStringLiteral("0"));
        TDataSet& experts = *w->grdExpert->DataSet();

        bool done = false;
        WhenModal<TfrmExpAdd>([&](TfrmExpAdd* e) {
            // The photo button is hidden for a new record. The picture is stored under the
            // record's No, as the checks below show, and is offered once the record can be edited.
            QVERIFY(!e->btnPhoto->isVisibleTo(e));
            QVERIFY(e->edDept->isVisibleTo(e));
            QCOMPARE(e->edOperID->count(), 2); // zj01, zj02
            e->btnOk->click();
            QCOMPARE(LastBox(), QStringLiteral("姓名必须填写！"));
            ChooseKey(e->edOperID, "zj01");
            // Choosing the account fills in its department, so the record starts out in the
            // department the account belongs to.
            QCOMPARE(e->edDept->KeyValue(), QStringLiteral("01"));
            Type(e->edExpName, QStringLiteral("王大明"));
            // Declining keeps the window open with its entry, which is why the same callback can
            // confirm and click again.
            FAnswer = false;
            e->btnOk->click();
            QCOMPARE(LastBox(), QStringLiteral("确认保存？"));
            QCOMPARE(FBoxes.last().Title, QStringLiteral("保存"));
            FAnswer = true;
            done = true;
            e->btnOk->click();
        });
        w->btnAdd->click();
        QVERIFY(done);
        QCOMPARE(w->edCount->text(), QStringLiteral("1"));
        QCOMPARE(experts.Text(experts.RecNo(), "opername"), QStringLiteral("王专家"));
        // The photo's file name on the server is built from this value, for instance No followed
        // by ".jpg".
        const QString no = experts.Text(experts.RecNo(), "No");

        QTemporaryDir files;
        // One byte over the limit must be refused and a file of exactly the limit accepted, which
        // fixes the comparison at the boundary.
        const QString tooBig = WriteFile(files.path(), "big.jpg", ExpertPhotoLimit + 1);
        const QString jpg = WriteFile(files.path(), "me.jpg", ExpertPhotoLimit);
        const QString png = WriteFile(files.path(), "me.png", 10);
        QStringList chosen{tooBig, jpg, png};
        // Replaces the file dialog, which would wait for a user. Each click on the photo button
        // takes the next path, so the order in "chosen" must follow the clicks: too big, jpg, png.
        TfrmExpAdd::OpenDlg = [&chosen](QWidget*) { return chosen.takeFirst(); };
        done = false;
        WhenModal<TfrmExpAdd>([&](TfrmExpAdd* e) {
            QVERIFY(e->btnPhoto->isVisibleTo(e));
            Type(e->edExpName, QStringLiteral("王明"));
            e->btnPhoto->click();
            QCOMPARE(LastBox(), QStringLiteral("图片文件大小不能超过 200K！"));
            // The size is checked before the transfer, so the server has no file after the
            // refusal.
            QVERIFY(!ftp.Exists("expert/" + no + ".jpg"));
            e->btnPhoto->click();
            QCOMPARE(LastBox(), QStringLiteral("专家图片更新完毕！"));
            QCOMPARE(ftp.Read("expert/" + no + ".jpg").size(), ExpertPhotoLimit);
            // The upload also writes a page for the expert, named after the account and not after
            // the record, that points to the new photo on the configured site.
            QCOMPARE(QString::fromUtf8(ftp.Read("expert/zj01.html")),
                     ExpertPageHtml("http://127.0.0.1:9", "zj01", no + ".jpg"));
            // The name typed before was posted with the photo; the record is edited again.
            QCOMPARE(One("SELECT ExpName || Photo FROM t_expert"), "王明" + no + ".jpg");
            QCOMPARE(experts.State(), TDataSetState::Edit);
            e->btnPhoto->click();
            // The new extension gives a new name, so the png would not overwrite the jpg. The old
            // file has to be deleted, or it would stay behind on the server.
            QVERIFY(!ftp.Exists("expert/" + no + ".jpg"));
            QVERIFY(ftp.Exists("expert/" + no + ".png"));
            QCOMPARE(One("SELECT Photo FROM t_expert"), no + ".png");
            done = true;
            e->btnCancel->click();
        });
        w->miEdit->trigger();
        QVERIFY(done);
        QCOMPARE(experts.State(), TDataSetState::Browse);
        // The last edit was cancelled, but the photo stays in the record: it had been posted with
        // the upload, and cancelling undoes only what was changed since.
        QCOMPARE(experts.Text(experts.RecNo(), "Photo"), no + ".png");

        WhenModal<TfrmExpInfo>([&](TfrmExpInfo* i) {
            QCOMPARE(Named<QLabel>(i, QStringLiteral("姓名"))->text(), QStringLiteral("王明"));
            // The record has no licence number yet, so the label is hidden instead of showing its
            // heading alone. With A123 set below, it appears.
            QVERIFY(!i->lblExpCard->isVisibleTo(i));
            QCOMPARE(i->pcInfo->tabText(1), QStringLiteral("我的互动区"));
            i->accept();
        });
        w->ShowExpertInfo();
        F->Run({"UPDATE t_expert SET ExpCard = 'A123'"});
        // The update went past the window's dataset, so the list must be read again before the
        // information window can show the number.
        w->RefreshList();
        WhenModal<TfrmExpInfo>([&](TfrmExpInfo* i) {
            QVERIFY(i->lblExpCard->isVisibleTo(i));
            QCOMPARE(i->lblExpCard->text(), QStringLiteral("从业资格证号：A123"));
            i->accept();
        });
        w->ShowExpertInfo();

        w->grdExpert->selectRow(0);
        w->miDelete->trigger();
        QCOMPARE(LastBox(), QStringLiteral("您正在删除1条专家记录，该专家的所有跟进信息也将被删除，"
                                           "确认要删除吗？"));
        QCOMPARE(One("SELECT COUNT(*) FROM t_expert"), "0");
        // Both the png and the expert's page are gone: deleting the record clears what the uploads
        // had put on the server.
        QCOMPARE(QDir(ftp.Root() + "/expert").entryList(QDir::Files), QStringList());
        QCOMPARE(w->edCount->text(), QStringLiteral("0"));
        // Only the expert record is deleted; the account zj01 stays and could be given a new
        // record.
        QCOMPARE(One("SELECT COUNT(*) FROM t_operator WHERE OperID = 'zj01'"), "1");
    }
};

VX_GUI_TEST_MAIN(TstBackofficeAdmin)
#include "tst_backoffice_admin.moc"
