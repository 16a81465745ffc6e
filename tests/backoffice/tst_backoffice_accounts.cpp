// The statements and rules of the account, department, permission, SMS credit, relation and
// expert windows on a real SQLite database built from db/: visibility and search of accounts,
// the duplicate checks, deletion with relations, the account id's key filter, the editing
// states, module lists in menu order, stored passwords, the pool rule and balances, relations
// replaced and subscriptions, and the expert list.

#include "BackOfficeFixture.h"
#include "backoffice/uAccountPassword.h"
#include "backoffice/uEditState.h"
#include "backoffice/uExpertSql.h"
#include "backoffice/uModuleList.h"
#include "backoffice/uOperatorSql.h"
#include "backoffice/uSmsCharge.h"
#include "backoffice/uUserRel.h"
#include "link/uLoginValues.h"
#include "shell/uIniFile.h"
#include "shell/uPasswordHash.h"

#include <QtTest>

using TIds = QSet<QString>;

namespace {

// The main menu's module items in menu order, as the main window declares them.
QList<TModuleItem> MenuItems() {
    // The codes don't rise with the menu: 排课管理 is 91 but stands third, 专家档案 is 2 and stands
    // fourth. A module list sorted by number would therefore differ from one in menu order, which
    // is what moduleLists relies on.
    return {{"用户管理", 1},   {"部门管理", 9},      {"排课管理", 91}, {"专家档案", 2},
            {"专家直播间", 8}, {"实战经验宝藏", 10}, {"资讯导航", 3},  {"客户管理", 21},
            {"IB管理", 22},    {"专家管理", 23},     {"服务管理", 25}, {"管理我的共享文件", 89}};
}

} // namespace

// Qt Test calls a slot such as accountList once per row of its partner accountList_data, and runs
// init and cleanup around each of those rows. A test can therefore write to the database freely;
// what it changes is gone before the next row starts.
class TstBackofficeAccounts : public QObject {
    Q_OBJECT

private:
    // Owns the database of the running test row. It is built anew in init and dropped in cleanup,
    // so nothing taken from it may be carried from one test to the next.
    std::unique_ptr<TBackOfficeFixture> F;
    // Owns the dataset opened last. Open hands out a plain reference to it, so that reference ends
    // with the next call of Open; a test that needs two lists at once can't get both this way.
    std::unique_ptr<TDataSet> FList;

    // A window's dataset of this name, open on `Statement`.
    TDataSet& Open(const char* Name, const TSqlText& Statement) {
        FList = F->DataSet(Name);
        FList->SetSql(Statement);
        // A failed open is only logged and the dataset is returned all the same. The log then
        // holds the database's own error text, and the caller's comparison of rows decides whether
        // the test fails.
        if (!FList->Open())
            qWarning("%s", qPrintable(FList->LastError()));
        return *FList;
    }
    bool Exec(const TSqlText& Statement) { return F->Exec(Statement); }
    // value(0) on an empty list gives an empty string instead of an index error, so a query
    // without a row reads as "" and the comparison that follows reports the difference.
    QString One(const QString& Sql) { return F->Column(Sql).value(0); }

private slots:
    void init() {
        // The phone numbers are set here so that tests know them exactly: gw01 has the number that
        // duplicateChecks looks for, while gw02 and kh01 both hold an empty string.
        F = std::make_unique<TBackOfficeFixture>();
        F->Run({"UPDATE t_operator SET Mobile1 = '13500000001' WHERE OperID = 'gw01'",
                "UPDATE t_operator SET Mobile1 = '' WHERE OperID IN ('gw02', 'kh01')"});
    }
    void cleanup() { F.reset(); }

    // The account list: who sees what, each search box alone and together, and the types.
    void accountList_data() {
        // The first three columns describe who is signed in; the next four are the search boxes.
        // "type" is therefore the type of the user, and "userType" the type being searched for.
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("userType");
        QTest::addColumn<QString>("expected");
        // The ten accounts of department 01. The super administrator's list is these plus admin,
        // gw09 and kh07, thirteen in total, so the three extra ids show whether the department
        // limit was applied.
        const QString dept01 = "kf01,gw01,gw02,zj01,kh01,kh02,kh03,kh04,kh06,kh08";
        QTest::newRow("super administrator: all") << "admin" << 99 << ""
                                                  << ""
                                                  << ""
                                                  << ""
                                                  << "" << dept01 + ",admin,gw09,kh07";
        QTest::newRow("service: own department, no 99") << "kf01" << 3 << "01"
                                                        << ""
                                                        << ""
                                                        << ""
                                                        << "" << dept01;
        // gw09 starts with gw too, but is missing because the search box narrows the department's
        // list and doesn't replace the limit.
        QTest::newRow("account prefix") << "kf01" << 3 << "01"
                                        << "gw"
                                        << ""
                                        << ""
                                        << ""
                                        << "gw01,gw02";
        // In LIKE an unescaped underscore stands for any one character, so k_0 would find kf01 and
        // kh01. The empty result shows that the typed text is matched as it stands.
        QTest::newRow("account prefix is literal") << "admin" << 99 << ""
                                                   << "k_0"
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << "";
        QTest::newRow("nickname prefix") << "admin" << 99 << ""
                                         << ""
                                         << "顾问"
                                         << ""
                                         << ""
                                         << "gw01,gw02,gw09";
        // The prefix finds gw01 alone because init gave it the number 13500000001 and emptied
        // those of gw02 and kh01.
        QTest::newRow("phone prefix") << "admin" << 99 << ""
                                      << ""
                                      << ""
                                      << "135"
                                      << ""
                                      << "gw01";
        QTest::newRow("type") << "kf01" << 3 << "01"
                              << ""
                              << ""
                              << ""
                              << "4"
                              << "gw01,gw02";
        // The conditions are joined with AND: gw02 has type 4 but its name begins with 顾问 and not
        // with 顾问老, so gw01 and gw09 remain.
        QTest::newRow("type and nickname") << "admin" << 99 << ""
                                           << ""
                                           << "顾问老"
                                           << ""
                                           << "4"
                                           << "gw01,gw09";
        // The whole text counts as an account prefix, and no id begins with a quote. Had the quote
        // ended the string in the statement, OR 1=1 would have brought back a full list.
        QTest::newRow("quote in a box") << "admin" << 99 << ""
                                        << "' OR 1=1 --"
                                        << ""
                                        << ""
                                        << ""
                                        << "";
    }
    void accountList() {
        QFETCH(QString, user);
        QFETCH(int, type);
        QFETCH(QString, dept);
        QFETCH(QString, account);
        QFETCH(QString, name);
        QFETCH(QString, mobile);
        QFETCH(QString, userType);
        QFETCH(QString, expected);
        // The user must be set before the query object is built, because the object gets its
        // department and type limits from LoginValues().
        TBackOfficeFixture::SetUser(user, type, dept);
        TOperatorQuery query(LoginValues(), F->Dm().Dialect());
        // An empty type goes in as a null QVariant, meaning that nothing was chosen in the box.
        // The three text boxes are passed as they are, and an empty one sets no condition.
        query.Search({account, name, mobile, userType.isEmpty() ? QVariant() : userType});
        TDataSet& list = Open("adtTOperator", query.ListSql());
        // Both sides are sets of ids, so this checks which accounts are listed and not their
        // order. An empty expected text stands for an empty set.
        QCOMPARE(OperIds(list), Ids(expected));
        // Every row carries its department and type names.
        for (int row = 0; row < list.RecordCount(); ++row)
            QVERIFY(!list.Text(row, "typename").isEmpty());
        // The full type table is the yardstick: type 99 may be offered to a user of type 99 only,
        // so the others must get exactly one entry fewer than the table has.
        const QStringList types = F->Column("SELECT TypeID FROM T_OperType");
        const QList<QSqlRecord> typeList = F->Rows(query.TypesSql());
        QCOMPARE(OperIds(typeList, "TypeID").contains("99"), type == 99);
        QCOMPARE(typeList.size(), type == 99 ? types.size() : types.size() - 1);
    }

    // Customers without a record are marked; UseFlag and IBTeach read as 是/否.
    void accountRows() {
        TOperatorQuery query(LoginValues(), F->Dm().Dialect());
        TDataSet& list = Open("adtTOperator", query.ListSql());
        // Locate turns an id into the row number that Value and Text expect, so the checks don't
        // depend on the order of the list.
        const auto row = [&](const char* Id) { return list.Locate("OperID", QString(Id)); };
        QCOMPARE(
            AccountRowColor(list.Value(row("kh08"), "Type"), list.Value(row("kh08"), "hascust")),
            std::optional<quint32>(0xFFFF9B));
        // No colour for three different reasons to be in the list: kh01 is a customer that has its
        // record, 张三 below, while gw01 and zj01 are not customers, so a missing record means
        // nothing for them.
        for (const char* id : {"kh01", "gw01", "zj01"})
            QCOMPARE(AccountRowColor(list.Value(row(id), "Type"), list.Value(row(id), "hascust")),
                     std::nullopt);
        // Text gives what the user reads, such as 是, where the table holds a number:
        // rowMenuUpdates calculates with the same two columns as 1 and 0.
        const auto shown = [&](const char* Id, const char* Field) {
            return list.Text(row(Id), Field);
        };
        QCOMPARE(shown("kh02", "IBTeach"), QStringLiteral("是"));
        QCOMPARE(shown("kh01", "IBTeach"), QStringLiteral("否"));
        QCOMPARE(shown("kh01", "UseFlag"), QStringLiteral("是"));
        QCOMPARE(list.Text(row("kh01"), "custname"), QStringLiteral("张三"));
        QCOMPARE(list.Text(row("kh01"), "deptname"), QStringLiteral("一部"));
    }

    // Ids are taken without regard to case; a phone number is taken by another account only,
    // and empty numbers never collide.
    void duplicateChecks_data() {
        // The text in "sql" is a small code split at the colons: "id:gw01" asks whether an id
        // exists, "phone:13500000001:kf01" whether that number belongs to an account other than
        // kf01.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("taken");
        QTest::newRow("existing id") << "id:gw01" << true;
        QTest::newRow("id in other case") << "id:GW01" << true;
        QTest::newRow("new id") << "id:gw77" << false;
        QTest::newRow("phone of another") << "phone:13500000001:kf01" << true;
        QTest::newRow("own phone") << "phone:13500000001:gw01" << false;
        // The account's own row has to be left out without regard to case as well. Compared
        // exactly, GW01 would not equal the stored gw01, and the account would collide with
        // itself.
        QTest::newRow("own phone, id in other case") << "phone:13500000001:GW01" << false;
        QTest::newRow("free phone") << "phone:13500000009:kf01" << false;
    }
    void duplicateChecks() {
        QFETCH(QString, sql);
        QFETCH(bool, taken);
        const QStringList p = sql.split(':');
        const TSqlText statement =
            p[0] == "id" ? AccountExistsSql(p[1]) : PhoneTakenSql(p[1], p[2]);
        // The statements answer by returning a row or none, so the test for "taken" is whether the
        // result has any rows.
        QCOMPARE(!F->Rows(statement).isEmpty(), taken);
    }

    // The filter gets the key, the modifiers and the text of a key press. The rows pair them as a
    // keyboard would, because neither the key code nor the text is enough alone to tell typing
    // from editing commands.
    void accountIdKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("letter") << int(Qt::Key_A) << none << "a" << true;
        QTest::newRow("capital") << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A" << true;
        QTest::newRow("digit") << int(Qt::Key_7) << none << "7" << true;
        QTest::newRow("dot") << int(Qt::Key_Period) << none << "." << true;
        QTest::newRow("at sign") << int(Qt::Key_At) << int(Qt::ShiftModifier) << "@" << false;
        QTest::newRow("blank") << int(Qt::Key_Space) << none << " " << false;
        QTest::newRow("underscore") << int(Qt::Key_Underscore) << none << "_" << false;
        // Text from an input method comes without a usable key code, hence the 0. The refusal has
        // to come from the character itself.
        QTest::newRow("Chinese") << 0 << none << "中" << false;
        // The full-width ａ is a letter to Unicode, so a filter that asked only "is it a letter"
        // would let it through. The accepted letters are the ASCII ones.
        QTest::newRow("full-width letter") << 0 << none << "ａ" << false;
        // Editing keys carry control characters as text, here \b and below \r and \x7f. They are
        // no letters or digits, yet must pass, or the box could not be corrected.
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "\b" << true;
        QTest::newRow("Enter") << int(Qt::Key_Return) << none << "\r" << true;
        // Ctrl with a letter yields the letter's place in the alphabet as text: C is 3, V is 22,
        // which is \x16. Copy, paste and cut are let through, while Ctrl+A and Ctrl+Z below are
        // refused, so control characters don't pass as a group.
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << "\x03" << true;
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl << "\x16" << true;
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << "\x18" << true;
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << "\x01" << false;
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << "\x1a" << false;
        // An arrow key has no text at all; empty text must be accepted so that the cursor can
        // move.
        QTest::newRow("arrow") << int(Qt::Key_Left) << none << "" << true;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << none << "\x7f" << true;
    }
    void accountIdKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(AccountIdKeyAccepted(key, Qt::KeyboardModifiers(modifiers), text), accepted);
    }

    // Deleting an account removes its relations as expert and as customer, and nothing else.
    void deleteWithRelations() {
        // zj01 appears in three relations, twice as the expert and once as the customer of gw01.
        // The fourth, zj09 with kh01, has nothing to do with zj01 and must survive. An expert
        // record and an SMS charge are added to show that they stay.
        F->Run({"INSERT INTO t_userrel VALUES ('zj01', 'kh01', 1), ('zj01', 'kh02', 0),"
                " ('gw01', 'zj01', 0), ('zj09', 'kh01', 0)",
                "INSERT INTO t_expert (operid, DeptID, ExpName) VALUES ('zj01', '01', '王')",
                "INSERT INTO T_SmsManage_Operator (IOperID, INums) VALUES ('zj01', 5)"});
        QString error;
        // The id is given in capitals while the tables hold zj01, so the deletion has to ignore
        // case in the relation table and in the account table alike.
        QVERIFY2(ExecAllSql(F->Dm().adcVXdb(), DeleteAccountSql("ZJ01"), &error),
                 qPrintable(error));
        QCOMPARE(F->Column("SELECT expertid || custid FROM t_userrel"), QStringList{"zj09kh01"});
        QCOMPARE(One("SELECT COUNT(*) FROM t_operator WHERE OperID = 'zj01'"), "0");
        QCOMPARE(One("SELECT COUNT(*) FROM t_expert"), "1");
        QCOMPARE(One("SELECT COUNT(*) FROM T_SmsManage_Operator"), "1");
        // One statement refused: nothing of the action is written.
        QVERIFY(!ExecAllSql(F->Dm().adcVXdb(),
                            {DeleteAccountSql("kh01")[0], {"DELETE FROM nowhere", {}}}, &error));
        QVERIFY(!error.isEmpty());
        // The relation left is zj09 with kh01, and kh01 is the account named in the refused
        // action. A count of 1 shows that the statement run before the bad one left no trace
        // there.
        QCOMPARE(One("SELECT COUNT(*) FROM t_userrel"), "1");
    }

    void rowMenuUpdates() {
        QVERIFY(Exec(SetUseFlagSql("KH01", false)));
        QVERIFY(Exec(SetVipSql("kh01", true)));
        // Both flags are read as one number, UseFlag in the tens and IBTeach in the units.
        // Restricted with VIP is 0 * 10 + 1 = 1; allowed without VIP, further down, is 1 * 10 + 0
        // = 10.
        QCOMPARE(One("SELECT UseFlag * 10 + IBTeach FROM t_operator WHERE OperID = 'kh01'"), "1");
        QVERIFY(Exec(SetUseFlagSql("kh01", true)));
        QVERIFY(Exec(SetVipSql("kh01", false)));
        QCOMPARE(One("SELECT UseFlag * 10 + IBTeach FROM t_operator WHERE OperID = 'kh01'"), "10");
        // No account is left restricted. KH01 was switched off and kh01 switched on, so both
        // spellings must have reached the same row.
        QCOMPARE(One("SELECT COUNT(*) FROM t_operator WHERE UseFlag = 0"), "0");
    }

    // The editing states of the account window.
    void editStates_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected"); // grid add edit delete save rights search panel
        QTest::newRow("browsing") << int(TEditMode::Browsing) << "1|1:  新增|1:  编辑|1|0|0|1|0";
        // The button that started the mode stays enabled and becomes 取消, so the same button leaves
        // the mode again. The grid and the search are off meanwhile, which keeps the current
        // record in place until the entry is saved or cancelled.
        QTest::newRow("adding") << int(TEditMode::Adding) << "0|1:取消|0:  编辑|0|1|1|0|1";
        QTest::newRow("editing") << int(TEditMode::Editing) << "0|0:  新增|1:取消|0|1|1|0|1";
    }
    void editStates() {
        QFETCH(int, mode);
        QFETCH(QString, expected);
        const TEditControls c = EditControls(TEditMode(mode));
        const auto b = [](bool On) { return QString(On ? "1" : "0"); };
        // A button gives two facts, "enabled:caption", where the other controls give one digit.
        // The two leading blanks of "  新增" are part of the caption and count in the comparison.
        const auto button = [&](const TEditButton& B) { return b(B.Enabled) + ":" + B.Caption; };
        QCOMPARE(QStringList({b(c.Grid), button(c.Add), button(c.Edit), b(c.Delete), b(c.Save),
                              b(c.Rights), b(c.Search), b(c.Panel)})
                     .join('|'),
                 expected);
    }

    // Rows the permission window offers and the list it writes, always in menu order.
    void moduleLists_data() {
        // "account" chooses between the two windows: false builds the rows for a department, which
        // ignores accountList, and true builds those for an account, which are limited by
        // deptList.
        QTest::addColumn<bool>("account");
        QTest::addColumn<QString>("deptList");
        QTest::addColumn<QString>("accountList");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QList<int>>("tick"); // codes ticked, in the order the user ticks them
        QTest::addColumn<QString>("saved");
        const QStringList all{"用户管理",   "部门管理",     "排课管理", "专家档案",
                              "专家直播间", "实战经验宝藏", "资讯导航", "客户管理",
                              "IB管理",     "专家管理",     "服务管理", "管理我的共享文件"};
        // The user ticks 23 first, yet the text is "0,21,23", because it is built by walking
        // through the rows and not by adding codes as they are ticked.
        QTest::newRow("department: 23 then 21 gives menu order")
            << false << "0"
            << "" << all << QList<int>{23, 21} << "0,21,23";
        QTest::newRow("department keeps its ticks") << false << "0,9,21"
                                                    << "" << all << QList<int>{} << "0,9,21";
        // The text starts with 0 even when nothing is ticked, so a saved list is never empty in
        // these cases. 0 itself is not offered as a row.
        QTest::newRow("department: nothing ticked") << false << ""
                                                    << "" << all << QList<int>{} << "0";
        QTest::newRow("account of a 0,21 department")
            << true << "0,21"
            << "0" << QStringList{"客户管理"} << QList<int>{21} << "0,21";
        // The department allows 21 and 23, so just those two are offered. Of the account's old
        // list 0,1,23 the 23 comes back ticked and the 1 has no row to carry it; the saved text is
        // "0,23".
        QTest::newRow("account loses what the department lacks")
            << true << "0,21,23"
            << "0,1,23" << QStringList{"客户管理", "专家管理"} << QList<int>{} << "0,23";
        // A department with an empty list gives its accounts nothing to choose. The 21 the account
        // had before is dropped at the next save, leaving "0".
        QTest::newRow("account of a department without a list")
            << true << ""
            << "0,21" << QStringList{} << QList<int>{} << "0";
    }
    void moduleLists() {
        QFETCH(bool, account);
        QFETCH(QString, deptList);
        QFETCH(QString, accountList);
        QFETCH(QStringList, offered);
        QFETCH(QList<int>, tick);
        QFETCH(QString, saved);
        QList<TModuleRow> rows = account ? AccountModuleRows(MenuItems(), deptList, accountList)
                                         : DeptModuleRows(MenuItems(), deptList);
        QStringList captions;
        for (const TModuleRow& row : rows)
            captions << row.Caption;
        QCOMPARE(captions, offered);
        // Ticking goes by the module's code, as the rows offered differ from case to case. A code
        // without a row would change nothing, and the saved text would then show it.
        for (const int code : tick)
            for (TModuleRow& row : rows)
                if (row.Code == code)
                    row.Ticked = true;
        QCOMPARE(ModuleListText(rows), saved);
    }

    // Passwords: the window's checks, and what is stored is the server's hash of the trimmed text.
    void passwords_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        const QString empty = "密码不能为空，请重新输入！";
        QTest::newRow("empty") << ""
                               << "" << empty;
        QTest::newRow("blanks only") << "   "
                                     << "   " << empty;
        // An empty confirmation counts as an empty password and not as a mismatch, so the check
        // for emptiness covers both boxes and comes first.
        QTest::newRow("confirmation empty") << "abc"
                                            << "" << empty;
        QTest::newRow("different") << "abc"
                                   << "abd"
                                   << "您两次输入的新密码不一致，请重新输入！";
        // The two boxes are compared as typed, before any trimming: "abc " and "abc" would be the
        // same password once stored, but are refused as different.
        QTest::newRow("blank differs") << "abc "
                                       << "abc"
                                       << "您两次输入的新密码不一致，请重新输入！";
        QTest::newRow("same") << " 新密码1 "
                              << " 新密码1 "
                              << "";
    }
    void passwords() {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QCOMPARE(PasswordChangeError(password, confirmation), message);
        // Refused passwords end here. The rest is for the accepted row, whose message is empty.
        if (!message.isEmpty())
            return;
        QVERIFY(Exec(SetPasswordSql("kh01", StoredPassword(password))));
        const QString stored = One("SELECT Password FROM t_operator WHERE OperID = 'kh01'");
        QVERIFY(passwordhash::IsHash(stored));
        QVERIFY(passwordhash::Verify(password.trimmed(), stored));
        // The typed text has a blank at both ends and the hash was made without them, so the
        // untrimmed text must not match. Whoever checks a login has to trim in the same way.
        QVERIFY(!passwordhash::Verify(password, stored));
        QVERIFY(!stored.contains(password.trimmed()));
        // Salted: the same password stores differently each time.
        QVERIFY(StoredPassword(password) != StoredPassword(password));
    }

    void resetPasswordSetting() {
        const QString file = F->Dir() + "/reset.ini";
        // The file doesn't exist yet: a missing setting reads as an empty text and is no error.
        // The second read, after the write, shows that the file is looked at again on each call.
        QCOMPARE(ResetPasswordSetting(file), QString());
        TIniFile(file).WriteString("BackOffice", "ResetPassword", "Vx-8842");
        QCOMPARE(ResetPasswordSetting(file), QStringLiteral("Vx-8842"));
        QCOMPARE(ResetPasswordMessage("Vx-8842"),
                 QStringLiteral("密码已被初始化为 Vx-8842，请重新登录后修改为新的密码！"));
    }

    // The pool caps what the department's accounts were given, counted before the save.
    void smsPool_data() {
        // The rule under test: what was already given plus the new quantity may not exceed the
        // pool. 500 + 400 + 100 is exactly 1000 and passes; one more is refused.
        QTest::addColumn<int>("pool");
        QTest::addColumn<QList<int>>("given"); // charges of department 01's accounts
        QTest::addColumn<int>("quantity");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("900 of 1000, 100 more") << 1000 << QList<int>{500, 400} << 100 << true;
        QTest::newRow("900 of 1000, 101 more") << 1000 << QList<int>{500, 400} << 101 << false;
        // The old 50 is not taken out when a charge is edited: 900 + 50 + 60 = 1010 is over 1000
        // and is refused, although 900 + 60 alone would fit.
        QTest::newRow("edit 50 to 60 at 950") << 1000 << QList<int>{900, 50} << 60 << false;
        QTest::newRow("nothing given") << 10 << QList<int>{} << 10 << true;
        // A negative quantity takes credits back, so it passes even with a pool of 0: 0 - 5 is not
        // above 0.
        QTest::newRow("negative") << 0 << QList<int>{} << -5 << true;
        QTest::newRow("empty pool") << 0 << QList<int>{} << 1 << false;
    }
    void smsPool() {
        QFETCH(int, pool);
        QFETCH(QList<int>, given);
        QFETCH(int, quantity);
        QFETCH(bool, allowed);
        // Department 02 gets a large pool, and its account kh07 a large charge. If either leaked
        // into the sum for department 01, the results of the rows would turn over.
        F->Run({QString("UPDATE T_Dept SET SmsNum = %1 WHERE DeptID = '01'").arg(pool),
                "UPDATE T_Dept SET SmsNum = 100000 WHERE DeptID = '02'",
                "INSERT INTO T_SmsManage_Operator (IOperID, INums) VALUES ('kh07', 99999)"});
        // The charges go in turn to kh01 and GW01, while the pool is asked for kh02. So the sum
        // must cover the department's other accounts and ignore case: if GW01's 400 were missed,
        // 101 more would wrongly fit.
        const QStringList owners{"kh01", "GW01"};
        for (int i = 0; i < given.size(); ++i)
            F->Run({QString("INSERT INTO T_SmsManage_Operator (IOperID, INums) VALUES ('%1', %2)")
                        .arg(owners[i % 2])
                        .arg(given[i])});
        QSqlQuery result = F->Query(AccountPoolSql("kh02"));
        const TSmsPool p = ReadPool(result);
        // QCOMPARE needs the same type on both sides, hence the cast of the int column to qint64.
        QCOMPARE(p.Pool, qint64(pool));
        QCOMPARE(ChargeAllowed(p, quantity), allowed);
    }

    void smsBalances() {
        // Every save adds; a negative quantity lowers.
        QVERIFY(Exec(AddDeptSmsSql("02", 100)));
        QVERIFY(Exec(AddDeptSmsSql("02", 100)));
        // The balance goes to -3: lowering has no floor at zero in the statement itself.
        QVERIFY(Exec(AddOperatorSmsSql("KH01", -3)));
        QCOMPARE(One("SELECT SmsNum FROM T_Dept WHERE DeptID = '02'"), "200");
        QCOMPARE(One("SELECT SmsNum FROM t_operator WHERE OperID = 'kh01'"), "-3");
        // No department: no pool to give from.
        QCOMPARE(F->Rows(AccountPoolSql("admin")).size(), 0);
        // ReadPool takes the query object, so the statement is run a second time for it. Without a
        // row to read, not even a quantity of 1 is allowed.
        QSqlQuery none = F->Query(AccountPoolSql("admin"));
        QVERIFY(!ChargeAllowed(ReadPool(none), 1));
        // Deleting a charge changes no balance.
        F->Run({"INSERT INTO T_SmsManage_Dept (PID, IDeptID, INums) VALUES (7, '02', 500)"});
        QVERIFY(Exec(DeleteDeptChargeSql(7)));
        // Reads as "charges left/balance". The charge of 500 was inserted directly and so never
        // reached the balance of 200; had the deletion subtracted it, the result would be -300.
        QCOMPARE(One("SELECT COUNT(*) || '/' || (SELECT SmsNum FROM T_Dept WHERE DeptID = '02')"
                     " FROM T_SmsManage_Dept"),
                 "0/200");
        int quantity = 0;
        QString error;
        QVERIFY(ParseQuantity(" -12 ", &quantity, &error));
        QCOMPARE(quantity, -12);
        // Blanks around the number and a minus sign are accepted above, a fraction is not rounded
        // but refused. The message quotes the typed text.
        QVERIFY(!ParseQuantity("1.5", &quantity, &error));
        QCOMPARE(error, QStringLiteral("“1.5”不是有效的整数！"));
    }

    void smsLists() {
        F->Run({"INSERT INTO T_SmsManage_Operator (IOperID, IDate, INums) VALUES"
                " ('kh01', '2024-03-01 10:00:00', 1), ('kh01', '2024-03-02 10:00:00', 2),"
                " ('kh07', '2024-03-03 10:00:00', 3), ('gw01', '2024-03-04 10:00:00', 4)",
                "INSERT INTO T_SmsManage_Dept (IDeptID, IDate, INums) VALUES"
                " ('01', '2024-03-01', 10), ('02', '2024-03-02', 20), ('01', '2024-03-03', 30)"});
        // The quantities differ from row to row, so a line such as "2,1" tells both which charges
        // were found and in what order.
        const auto nums = [this](const TSqlText& Statement) {
            QStringList values;
            for (const QSqlRecord& row : F->Rows(Statement))
                values << row.value("INums").toString();
            return values.join(',');
        };
        QCOMPARE(nums(OperatorChargesSql("kh01")), "2,1");
        QCOMPARE(nums(DeptChargesSql("01")), "30,10");
        TBackOfficeFixture::SetUser("kf01", 3, "01");
        // kf01 sees the charges of department 01, newest first. The 3 belongs to kh07 of another
        // department, and appears only in the super administrator's list below.
        QCOMPARE(nums(ChargeLogSql(LoginValues())), "4,2,1");
        TBackOfficeFixture::SetUser("admin", 99, "");
        QCOMPARE(nums(ChargeLogSql(LoginValues())), "4,3,2,1");
    }

    // Relation lists offer the department's accounts of the right types; saving replaces the
    // relations and ends their subscriptions.
    void relations() {
        // The relation of zj02 and kh02 has NULL as its subscription and has to read as "not
        // subscribed". zj09 is an expert of department 02, so it must not show up in lists for 01.
        F->Run({"INSERT INTO t_operator (OperID, OperName, Type, DeptID) VALUES"
                " ('zj02', '李专家', 2, '01'), ('zj09', '外专家', 2, '02')",
                "INSERT INTO t_userrel VALUES ('zj01', 'kh01', 1), ('zj02', 'kh02', NULL),"
                " ('zj01', 'gw01', 0)"});
        // Puts a tick mark before each caption, "+" for a related row and "-" for one merely
        // offered, so that the selection, the text and the order are compared in one go.
        const auto captions = [this](const TSqlText& Statement) {
            QStringList list;
            QSqlQuery result = F->Query(Statement);
            for (const TRelationRow& row : ReadRelationRows(result))
                list << (row.Related ? "+" : "-") + row.Caption();
            return list;
        };
        QCOMPARE(captions(ExpertListSql("kh01", "01")),
                 QStringList({"+王专家（zj01）【已经订阅短信指令】",
                              "-李专家（zj02）【没有订阅短信指令】"}));
        QCOMPARE(captions(ExpertListSql("KH02", "01")),
                 QStringList({"-王专家（zj01）【没有订阅短信指令】",
                              "+李专家（zj02）【没有订阅短信指令】"}));
        const QStringList users = captions(UserListSql("zj01", "01"));
        QCOMPARE(users.size(), 8); // gw01, gw02 and the six customers of 01
        QVERIFY(users.contains("+张三（kh01）【已经订阅短信指令】"));
        QVERIFY(users.contains("+顾问老周（gw01）【没有订阅短信指令】"));
        // The user list of an expert holds neither experts nor service accounts: any id with zj0
        // or the id kf01 would be of the wrong type.
        QVERIFY(!users.join(',').contains("zj0") && !users.join(',').contains("kf01"));

        QString error;
        // kh01 was subscribed to zj01 before this save and keeps the relation, yet GetSms is 0
        // afterwards. The rows are replaced, not merged, so a subscription has to be made again
        // after each save.
        QVERIFY(ExecAllSql(F->Dm().adcVXdb(), SaveExpertListSql("kh01", {"zj01", "zj02"}), &error));
        QCOMPARE(F->Column("SELECT expertid || ':' || GetSms FROM t_userrel WHERE custid = 'kh01'"
                           " ORDER BY expertid"),
                 QStringList({"zj01:0", "zj02:0"}));
        QVERIFY(ExecAllSql(F->Dm().adcVXdb(), SaveExpertListSql("kh01", {"zj02"}), &error));
        QCOMPARE(F->Column("SELECT expertid FROM t_userrel WHERE custid = 'kh01'"),
                 QStringList{"zj02"});
        QVERIFY(ExecAllSql(F->Dm().adcVXdb(), SaveUserListSql("zj01", {"kh03"}), &error));
        QCOMPARE(F->Column("SELECT custid FROM t_userrel WHERE expertid = 'zj01'"),
                 QStringList{"kh03"});
        // The three left are zj02 with kh01, zj02 with kh02 and zj01 with kh03. Saving for kh01
        // touched only the rows of that customer, saving for zj01 only those of that expert.
        QCOMPARE(One("SELECT COUNT(*) FROM t_userrel"), "3");

        // Subscribing changes the caption; a pair without a relation changes nothing.
        QVERIFY(Exec(SubscribeSql("kh01", "zj02", true)));
        QVERIFY(
            captions(ExpertListSql("kh01", "01")).contains("+李专家（zj02）【已经订阅短信指令】"));
        // Starts at -1 so that the 0 below must have been written by Exec. Subscribing updates an
        // existing relation and doesn't create one.
        int changed = -1;
        QVERIFY(F->Exec(SubscribeSql("kh01", "zj01", true), &changed));
        QCOMPARE(changed, 0);
        QCOMPARE(One("SELECT COUNT(*) FROM t_userrel WHERE expertid = 'zj01' AND custid = 'kh01'"),
                 "0");
        // kh02 is related to zj02 as well, but its subscription is NULL, so it isn't among the
        // subscribers.
        QCOMPARE(OperIds(F->Rows(SubscribersSql("zj02")), "operid"), TIds{"kh01"});
        QVERIFY(Exec(SubscribeSql("kh01", "zj02", false)));
        QCOMPARE(F->Rows(SubscribersSql("zj02")).size(), 0);
        QCOMPARE(SubscribersCaption(0), QStringLiteral("已订阅短信指令的客户  共：0个"));
    }

    // The expert list: one department or all, the nickname only from an account of the
    // record's own department, and the search conditions.
    void experts_data() {
        // A method of -1 means that no trading style was chosen. 0 can't serve for that, since it
        // is a real value: the record 乙 has it.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("expected"); // ExpName in list order
        QTest::newRow("department 01, newest first") << 3 << "" << -1 << ""
                                                     << ""
                                                     << "乙,甲,丁";
        // 丙 has the latest date of all, 2024-03-01, and still comes last. The list is ordered by
        // department first and by date, newest first, within it.
        QTest::newRow("super administrator") << 99 << "" << -1 << ""
                                             << ""
                                             << "乙,甲,丁,丙";
        // The search goes by the account's nickname, 王专家, and not by ExpName, which none of the
        // records begins with 王.
        QTest::newRow("nickname prefix") << 99 << "王" << -1 << ""
                                         << ""
                                         << "乙,甲";
        QTest::newRow("nickname literal") << 99 << "王%" << -1 << ""
                                          << ""
                                          << "";
        QTest::newRow("trading style") << 99 << "" << 2 << ""
                                       << ""
                                       << "甲,丙";
        // The box takes several goods separated by commas; one match is enough and case doesn't
        // matter. AL finds 乙 through "al,ag", and m finds 丁.
        QTest::newRow("goods") << 99 << "" << -1 << "AL,m"
                               << ""
                               << "乙,丁";
        QTest::newRow("department") << 99 << "" << -1 << ""
                                    << "02"
                                    << "丙";
    }
    void experts() {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(int, method);
        QFETCH(QString, goods);
        QFETCH(QString, dept);
        QFETCH(QString, expected);
        // zj09 is an account of department 02 with one record there and one in 01, which gives the
        // two nickname cases below. zj03 and zj08 get no record, one in each department.
        F->Run({"INSERT INTO t_operator (OperID, OperName, Type, DeptID) VALUES"
                " ('zj09', '外专家', 2, '02'), ('zj03', '新专家', 2, '01'),"
                " ('zj08', '二部专家', 2, '02')",
                "INSERT INTO t_expert (operid, DeptID, ExpName, TradeMethod, TradeGoods, RegDate)"
                " VALUES ('zj01', '01', '甲', 2, 'cu', '2024-01-01'),"
                " ('zj01', '01', '乙', 0, 'al,ag', '2024-02-01'),"
                " ('zj09', '02', '丙', 2, 'IF', '2024-03-01'),"
                " ('zj09', '01', '丁', 1, 'm', '2023-12-01')"});
        TBackOfficeFixture::SetUser(type == 99 ? "admin" : "kf01", type, type == 99 ? "" : "01");
        TExpertQuery query(LoginValues(), F->Dm().Dialect());
        query.Search({name, method, goods, dept});
        TDataSet& list = Open("adqExpert", query.ListSql());
        QStringList names;
        for (int row = 0; row < list.RecordCount(); ++row) {
            names << list.Text(row, "ExpName");
            // 丁's account belongs to another department than the record.
            const QString nick = list.Text(row, "opername");
            // The nickname is checked on each listed row, in every search. 丁 must come with an
            // empty one but still be listed, so a missing match may not remove the record.
            QCOMPARE(nick, list.Text(row, "ExpName") == "丁"   ? QString()
                           : list.Text(row, "ExpName") == "丙" ? QString("外专家")
                                                               : QString("王专家"));
        }
        QCOMPARE(names.join(','), expected);
        // Accounts still without an expert record.
        const TIds without = type == 99 ? TIds{"zj03", "zj08"} : TIds{"zj03"};
        // zj01 and zj09 drop out because they have records. kf01 is offered only zj03, as zj08
        // belongs to department 02.
        QCOMPARE(OperIds(F->Rows(query.AccountsWithoutRecordSql()), "operid"), without);
    }
};

// Runs the tests without a window system, which is enough for statements and rules. The moc file
// has to be included after the class because a class with Q_OBJECT is defined in this source file
// itself.
QTEST_GUILESS_MAIN(TstBackofficeAccounts)
#include "tst_backoffice_accounts.moc"
