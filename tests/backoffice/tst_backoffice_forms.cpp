// The back-office windows on their real widgets over the fixture database: the customer window
// from the main menu through adding a customer with a follow-up, searching and the totals;
// deletion, reassignment, range selection and title sorting; the goods picker, the key hook,
// required fields, the login log and chart, the follow-up report and the adviser look-up.

#include "BackOfficeFixture.h"
#include "FormDriver.h"
#include "backoffice/fAdviserInfo.h"
#include "backoffice/fCustAdd.h"
#include "backoffice/fCustTrace.h"
#include "backoffice/fCustomer.h"
#include "backoffice/fDbControls.h"
#include "backoffice/fGoods.h"
#include "backoffice/fLoginLog.h"
#include "backoffice/fLoginchart.h"
#include "backoffice/fPublic.h"
#include "backoffice/fTraceList.h"
#include "backoffice/fUpdateCust.h"
#include "link/uKestAppClient.h"
#include "main/ufrmFriendTree.h"
#include "main/ufrmMain.h"
#include "platform/uMessageBox.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"
#include "support/GuiTestMain.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// One message box as the hook saw it. The hook drops the parent and the icon, so the tests can
// compare the wording and title of a box but not its kind.
struct TBackOfficeBox {
    QString Text;
    QString Title;
};

} // namespace

// Message boxes are answered by a hook and recorded, so none waits for a user. A modal form is
// driven by a callback given to WhenModal before the call that opens the form, because that call
// returns only after the form has closed. Each test works on a fixture of its own, so rows changed
// by one test are not seen by the next.
class TstBackofficeForms : public QObject {
    Q_OBJECT

private:
    // Owned here: made anew in init() and dropped in cleanup(), after the customer window is gone.
    std::unique_ptr<TBackOfficeFixture> F;
    QList<TBackOfficeBox> FBoxes;
    // What the hook returns for a question; true plays Yes. It is read when the box appears, so a
    // test can change it between two clicks in the same form.
    bool FAnswer = true;

    // Returns the global window pointer, which the caller must not delete: cleanup() does that.
    TfrmCustomer* OpenCustomers() {
        ShowCustomerForm();
        return frmCustomer;
    }
    // Reads the totals as the texts on screen, in the order count, money, trade, vornex, track,
    // opened. {"5", "380", ...} therefore means five customers holding 380 together.
    QStringList Totals(TfrmCustomer* W) {
        return {W->edCount->text(),  W->edMoneys->text(), W->edTrade->text(),
                W->edVornex->text(), W->edTrack->text(),  W->edOpened->text()};
    }

private slots:
    void initTestCase() {
        // Installed once for the whole run. The lambda captures this and not copies, so it sees
        // the FBoxes and FAnswer that init() has reset for the current test.
        SetMessageBoxHook([this](QWidget*, const QString& Text, const QString& Title, TMsgIcon) {
            FBoxes << TBackOfficeBox{Text, Title};
            return FAnswer;
        });
    }
    // Runs before each test function. Emptying FBoxes lets a test count its boxes from zero, and
    // resetting FAnswer undoes a No left behind by a test that stopped early.
    void init() {
        F = std::make_unique<TBackOfficeFixture>();
        TBackOfficeFixture::SetUser("kf01", 3, "01");
        FBoxes.clear();
        FAnswer = true;
    }
    // Runs after each test, a failed one included. The window goes before the fixture because its
    // data sets work on the fixture's database; where no window was opened the pointer is null and
    // delete does nothing.
    void cleanup() {
        delete frmCustomer;
        F.reset();
    }

    // The main menu opens the customer window once; without a database only the warning shows.
    void menuOpensTheWindowOnce() {
        TfrmMain main;
        TIniFile ini(PathInfo().ConfigFile());
        // The path names a file that does not exist. The shared connection is closed as well, so
        // that the menu action has to connect again and meets the bad path.
        ini.WriteString("Database", "Database", F->Dir() + "/missing.db");
        F->Dm().Close();
        main.Action("mnCustomer")->trigger();
        QCOMPARE(FBoxes.size(), 1);
        QCOMPARE(FBoxes[0].Text, QStringLiteral("请检查网络是否连接正常！"));
        QCOMPARE(FBoxes[0].Title, QStringLiteral("警告"));
        QVERIFY(!frmCustomer);
        // Only the setting is put right; nothing reconnects here, so the menu action must open the
        // database by itself.
        ini.WriteString("Database", "Database", F->DatabaseFile());
        main.Action("mnCustomer")->trigger();
        TfrmCustomer* first = frmCustomer;
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->windowTitle(), QStringLiteral("VornexTrade 客户管理"));
        QVERIFY(!first->parentWidget());
        main.Action("mnCustomer")->trigger();
        // The same pointer shows that the second trigger reused the open window and did not build
        // another.
        QCOMPARE(frmCustomer, first);
        // Another window closing the connection leaves this one's rows in place.
        F->Dm().Close();
        // Connected() must still be true straight after Close(), because the open customer window
        // goes on using the connection.
        QVERIFY(F->Dm().Connected());
        QCOMPARE(first->grdCustomer->DataSet()->rowCount(), 5);
        first->close();
        // Polls while events are processed, since the window may be destroyed some time after
        // close() returns.
        QTRY_VERIFY(!frmCustomer);
    }

    // A service user adds a customer, a follow-up for it, finds it by the customer box and
    // watches the totals change.
    void addCustomerWithFollowUp() {
        TfrmCustomer* w = OpenCustomers();
        QVERIFY(w->btnAdd->isVisible() && w->edBOperId->isEnabled() &&
                !w->wwDBLookupCombo1->isVisible());
        // The starting point for the later comparisons: five customers with 380 in all.
        QCOMPARE(Totals(w), (QStringList{"5", "380", "1", "4", "3", "2"}));
        QStringList titles;
        QHeaderView* header = w->grdCustomer->horizontalHeader();
        // logicalIndex() turns a position on screen into a model column, so the titles are checked
        // in the order the user sees, whatever the column order of the data set.
        for (int visual = 0; visual < 4; ++visual)
            titles << w->grdCustomer->model()
                          ->headerData(header->logicalIndex(visual), Qt::Horizontal)
                          .toString();
        QCOMPARE(titles, (QStringList{"CTA账号", "所属人员", "跟进次数", "登录次数"}));

        // Set only near the end of the callback. A failing check inside the lambda leaves just the
        // lambda, and a form that does not open would run no checks at all; the flag catches both.
        bool checked = false;
        WhenModal<TfrmCustAdd>([&](TfrmCustAdd* editor) {
            QVERIFY(!editor->pcCust->isTabVisible(1));
            QCOMPARE(editor->edBOperID->KeyValue(), QStringLiteral("kf01"));
            QCOMPARE(editor->findChild<TDBRadioGroup*>()->Text(), QStringLiteral("个人"));
            editor->btnOk->click(); // no name yet
            QCOMPARE(FBoxes.last().Text, QStringLiteral("姓名或企业名称必须填写一个！"));
            Type(editor->edCustName, QStringLiteral("赵六"));
            editor->btnOk->click(); // no account yet
            QCOMPARE(FBoxes.last().Text, QStringLiteral("CTA账号必须填写！"));
            QCOMPARE(editor->edOperID->count(), 1); // the one account without a record
            ChooseKey(editor->edOperID, "kh08");
            // The amount box has no member to reach it by, so it is picked out by its accessible
            // name.
            for (TDBEdit* edit : editor->findChildren<TDBEdit*>())
                if (edit->accessibleName() == QStringLiteral("资金量（万元）"))
                    Type(edit, "25");
            FAnswer = false; // "确认保存？" answered No: nothing is written
            editor->btnOk->click();
            QCOMPARE(FBoxes.last().Text, QStringLiteral("确认保存？"));
            QVERIFY(editor->isVisible());
            FAnswer = true;
            // Set before the last click, because that click saves and closes the editor.
            checked = true;
            editor->btnOk->click();
        });
        w->btnAdd->click();
        QVERIFY(checked);
        // The four columns are joined into one string: 赵六, 25, kf01 and 0. The last 0 is IfVornex
        // and not part of the user id.
        QCOMPARE(F->Column("SELECT CustName || Moneys || BOperID || IfVornex FROM t_customer"
                           " WHERE OperID = 'kh08'"),
                 QStringList{"赵六25kf010"});
        // Count goes from 5 to 6 and money from 380 to 405, the 25 just typed. The fourth and
        // fifth totals rise by one, the third and sixth stay.
        QCOMPARE(Totals(w), (QStringList{"6", "405", "1", "5", "4", "2"}));
        // This reference is kept through the later searches and refreshes, which refill the same
        // data set. The current record must now be the customer just added.
        TDataSet& list = *w->grdCustomer->DataSet();
        QCOMPARE(list.Value(list.RecNo(), "OperID").toString(), QStringLiteral("kh08"));

        checked = false;
        WhenModal<TfrmCustAdd>([&](TfrmCustAdd* editor) {
            // The same editor class opens on its second tab here, the one that was hidden while a
            // new customer was being added.
            QCOMPARE(editor->pcCust->currentIndex(), 1);
            QVERIFY(!editor->miTraceEdit->isEnabled());
            // Nested: the inner callback has to be in place before btnTraceAdd is clicked, while
            // the outer form is still open.
            WhenModal<TfrmCustTrace>([&](TfrmCustTrace* trace) {
                QVERIFY(!trace->edDate->IsNull()); // today
                // The first button of the form is its confirm button. This first click comes with
                // no content and must be refused; the next one, after the text is set, saves.
                trace->findChild<QPushButton*>()->click();
                QCOMPARE(FBoxes.last().Text, QStringLiteral("跟进内容必须填写！"));
                trace->edContent->setPlainText(QStringLiteral("首次电话沟通"));
                trace->findChild<QPushButton*>()->click();
            });
            editor->btnTraceAdd->click();
            QCOMPARE(editor->edTraceCount->text(), QStringLiteral("1"));
            QVERIFY(editor->miTraceEdit->isEnabled());
            // A second one, deleted again.
            WhenModal<TfrmCustTrace>([&](TfrmCustTrace* trace) {
                trace->edContent->setPlainText(QStringLiteral("误录"));
                trace->findChild<QPushButton*>()->click();
            });
            editor->btnTraceAdd->click();
            QCOMPARE(editor->edTraceCount->text(), QStringLiteral("2"));
            TDataSet& traces = *editor->grdTrace->DataSet();
            // DeleteTrace() works on the current record, so the mistaken entry is made current
            // first. Otherwise the wrong follow-up could go.
            traces.SetRecNo(traces.Locate("tracecont", QStringLiteral("误录")));
            editor->DeleteTrace();
            QCOMPARE(FBoxes.last().Text, QStringLiteral("您正在删除一条记录!"));
            QCOMPARE(editor->edTraceCount->text(), QStringLiteral("1"));
            checked = true;
            // Leaving by Cancel does not take the follow-up back: the query below still finds it,
            // so follow-ups are stored on their own and not with the customer edit.
            editor->btnCancel->click();
        });
        w->miTrace->trigger();
        QVERIFY(checked);
        QCOMPARE(F->Column("SELECT tracecont FROM t_custtrace t JOIN t_customer c ON c.No = "
                           "t.CustNo WHERE c.OperID = 'kh08'"),
                 QStringList{"首次电话沟通"});
        // The customer list shows the new follow-up count without a search having been pressed.
        QCOMPARE(list.Text(list.RecNo(), "tracenum"), QStringLiteral("1"));

        Type(w->edCustName, QStringLiteral("赵"));
        w->btnSearch->click();
        QCOMPARE(OperIds(list), QSet<QString>{"kh08"});
        // Only 赵六 matches, so the totals cover the rows found and not the whole table: one
        // customer, 25 in money.
        QCOMPARE(Totals(w), (QStringList{"1", "25", "0", "1", "1", "0"}));
        w->btnRefresh->click(); // the search stays in force
        QCOMPARE(list.rowCount(), 1);
        w->btnClear->click();
        QVERIFY(w->edCustName->text().isEmpty());
        w->btnSearch->click();
        QCOMPARE(w->edCount->text(), QStringLiteral("6"));
    }

    // When the database turns down an update, the editor must stay open with the typed text, and
    // cancelling must bring the list back to browsing.
    void refusedWritesKeepTheEdit() {
        TfrmCustomer* w = OpenCustomers();
        // The trigger makes the UPDATE fail with its own message, but only for this one name, so
        // the rest of the form's work is untouched.
        F->Run({"CREATE TRIGGER refuse BEFORE UPDATE ON t_customer WHEN NEW.CustName = '坏'"
                " BEGIN SELECT RAISE(ABORT, 'name refused'); END"});
        bool stayed = false;
        WhenModal<TfrmCustAdd>([&](TfrmCustAdd* editor) {
            Type(editor->edCustName, QStringLiteral("坏"));
            editor->btnOk->click();
            // The conditions go into a flag instead of QVERIFY because a failed QVERIFY would
            // leave the lambda before Cancel is clicked, and the modal form would stay open.
            stayed = editor->isVisible() && FBoxes.last().Text.contains("name refused") &&
                     editor->edCustName->text() == QStringLiteral("坏");
            editor->btnCancel->click();
        });
        w->miEdit->trigger();
        QVERIFY(stayed);
        QCOMPARE(w->grdCustomer->DataSet()->State(), TDataSetState::Browse);
        QVERIFY(!F->Column("SELECT CustName FROM t_customer").contains("坏"));
    }

    // A fraction in the money filter gives one box and no search: the count still shows all five
    // customers.
    void moneyNotWholeIsRefused() {
        TfrmCustomer* w = OpenCustomers();
        w->cmbbt->setCurrentText(QStringLiteral("大于"));
        Type(w->edm2, "1.5");
        w->btnSearch->click();
        QCOMPARE(FBoxes.size(), 1);
        QVERIFY(FBoxes[0].Text.contains(QStringLiteral("整数")));
        QCOMPARE(w->edCount->text(), QStringLiteral("5"));
    }

    void deleteAndReassign() {
        TfrmCustomer* w = OpenCustomers();
        TDataSet& list = *w->grdCustomer->DataSet();
        // Both commands are first tried on an empty selection. Reassigning asks for a customer,
        // while deleting still puts its question, with 0 in it.
        w->grdCustomer->clearSelection();
        w->miUpdateCust->trigger();
        QCOMPARE(FBoxes.last().Text, QStringLiteral("请选择客户！"));
        FAnswer = false;
        w->miDelete->trigger(); // nothing selected: asks about 0 records
        QCOMPARE(FBoxes.last().Text,
                 QStringLiteral(
                     "您正在删除0条客户记录，该客户的所有跟进记录也将被删除，确认要删除吗？"));
        const int kh01 = list.Locate("OperID", "kh01");
        const int kh02 = list.Locate("OperID", "kh02");
        QItemSelectionModel* selection = w->grdCustomer->selectionModel();
        // The Rows flag widens each selected cell to its whole row, as a click in the grid would.
        for (const int row : {kh01, kh02})
            selection->select(list.index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        bool reassigned = false;
        WhenModal<TfrmUpdateCust>([&](TfrmUpdateCust* form) {
            QCOMPARE(form->lvCustomers->topLevelItemCount(), 2);
            // No new owner has been chosen yet, so this must end at the required-owner message and
            // change nothing.
            form->Confirm();
            QCOMPARE(FBoxes.last().Text, QStringLiteral("所属人员不能为空！"));
            ChooseKey(form->edBOperId, "gw02");
            // Still No from the delete question above; without this the second Confirm() would be
            // declined.
            FAnswer = true;
            form->Confirm();
            reassigned = FBoxes.last().Text == QStringLiteral("您确认更换吗？");
        });
        w->miUpdateCust->trigger();
        QVERIFY(reassigned);
        QCOMPARE(F->Column("SELECT BOperID FROM t_customer WHERE No IN (1, 2)"),
                 (QStringList{"gw02", "gw02"}));
        w->grdCustomer->clearSelection();
        // The rows are looked up again because the numbers found before the reassignment may no
        // longer fit the list.
        for (const char* id : {"kh01", "kh02"})
            selection->select(list.index(list.Locate("OperID", id), 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w->miDelete->trigger();
        QVERIFY2(FBoxes.last().Text.startsWith(QStringLiteral("您正在删除2条")),
                 qPrintable(FBoxes.last().Text));
        QCOMPARE(F->Column("SELECT COUNT(*) FROM t_customer WHERE No IN (1, 2)"), QStringList{"0"});
        // The follow-ups must go with their customers, or rows would be left pointing at numbers
        // that no longer exist.
        QCOMPARE(F->Column("SELECT COUNT(*) FROM t_custtrace WHERE CustNo IN (1, 2)"),
                 QStringList{"0"});
        QCOMPARE(w->edCount->text(), QStringLiteral("3"));

        // A customer whose follow-ups cannot be deleted stays, with its follow-ups.
        F->Run({"CREATE TRIGGER keep_trace BEFORE DELETE ON t_custtrace "
                "BEGIN SELECT RAISE(ABORT, 'kept'); END"});
        w->grdCustomer->clearSelection();
        selection->select(list.index(list.Locate("OperID", "kh03"), 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The customer and its follow-ups must be removed together or not at all. Here the
        // follow-up delete is refused, so customer 3 keeps both its record and its one follow-up,
        // and the count stays at 3.
        w->miDelete->trigger();
        QCOMPARE(FBoxes.last().Title, QStringLiteral("错误"));
        QCOMPARE(F->Column("SELECT COUNT(*) FROM t_customer WHERE No = 3"), QStringList{"1"});
        QCOMPARE(F->Column("SELECT COUNT(*) FROM t_custtrace WHERE CustNo = 3"), QStringList{"1"});
        QCOMPARE(w->edCount->text(), QStringLiteral("3"));
        F->Run({"DROP TRIGGER keep_trace"});
    }

    // Shift-clicking from an anchor selects every row between; a plain click moves the anchor.
    void shiftRangeAndTitleSort() {
        TfrmCustomer* w = OpenCustomers();
        // The clicks below are aimed at cell positions, which are reliable only once the window is
        // laid out and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QWidget* viewport = w->grdCustomer->viewport();
        TDataSet& list = *w->grdCustomer->DataSet();
        const QAbstractItemModel* shown = w->grdCustomer->model();
        // Centre of the OperID cell in viewport coordinates, worked out on each call so that it
        // fits the current layout.
        const auto rowPoint = [&](int Row) {
            return w->grdCustomer->visualRect(shown->index(Row, list.FieldIndex("OperID")))
                .center();
        };
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(4));
        QCOMPARE(w->OldNo, 4);
        // The range runs upwards, from anchor 4 to row 1. It must hold both ends and come back in
        // ascending order.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, rowPoint(1));
        QCOMPARE(w->grdCustomer->SelectedRows(), (QList<int>{1, 2, 3, 4}));
        QVERIFY(!w->blSelect);

        // Title clicks order the rows, ascending then descending; the current record stays
        // current.
        QHeaderView* header = w->grdCustomer->horizontalHeader();
        const int moneys = list.FieldIndex("Moneys");
        // The customer is remembered by id, since its row number changes when the rows are sorted.
        const QString current = list.Text(list.RecNo(), "OperID");
        // Reads a column from top to bottom as the grid holds it. EditRole gives the stored value,
        // free of display formatting.
        const auto column = [&](const char* Field) {
            QStringList values;
            for (int row = 0; row < shown->rowCount(); ++row)
                values << shown->index(row, list.FieldIndex(Field)).data(Qt::EditRole).toString();
            return values;
        };
        const QStringList unsorted = column("Moneys");
        // The first click sorts ascending and the second, on the same title, descending. The arrow
        // is put in front of the title text.
        for (const char* expected : {"↑资金量", "↓资金量"}) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(moneys) + 5, 5));
            QCOMPARE(shown->headerData(moneys, Qt::Horizontal).toString(),
                     QString::fromUtf8(expected));
            QCOMPARE(list.Text(list.RecNo(), "OperID"), current);
            // The data set's record and the grid's current cell are checked separately, because a
            // sort could move one without the other.
            QCOMPARE(shown->index(w->grdCustomer->currentIndex().row(), list.FieldIndex("OperID"))
                         .data(Qt::EditRole)
                         .toString(),
                     current);
        }
        QStringList descending = unsorted;
        // The expected order compares numbers. As text, 50 would come before 200 in a descending
        // list.
        std::sort(descending.begin(), descending.end(),
                  [](const QString& A, const QString& B) { return A.toInt() > B.toInt(); });
        QCOMPARE(column("Moneys"), descending);
        QCOMPARE(shown->index(0, moneys).data(Qt::EditRole).toInt(), 200);
        // A search again keeps the order.
        w->btnSearch->click();
        QCOMPARE(column("Moneys"), descending);
        // Stock investor with an opened account and profit: the profit colour wins.
        QCOMPARE(w->grdCustomer->RowColor(list.Locate("OperID", "kh01")), 0xFF8040u);
    }

    void goodsPicker() {
        WhenModal<TfrmGoods>([](TfrmGoods* form) {
            QCOMPARE(form->lvGoods->topLevelItemCount(), 5);
            QCOMPARE(form->lvGoods->topLevelItem(0)->text(0), QStringLiteral("cu"));
            QCOMPARE(form->lvGoods->topLevelItem(0)->checkState(0), Qt::Checked);
            // Everything is ticked, but the form is left by Exit, so PickGoods() must hand back
            // the codes it was given.
            form->btnAll->click();
            form->btnExit->click();
        });
        QCOMPARE(PickGoods("cu,IF"), QStringLiteral("cu,IF"));
        WhenModal<TfrmGoods>([](TfrmGoods* form) {
            form->btnNone->click();
            // Row 4 is ticked before row 1, to show that the result does not follow the order of
            // ticking.
            form->lvGoods->topLevelItem(4)->setCheckState(0, Qt::Checked);
            form->lvGoods->topLevelItem(1)->setCheckState(0, Qt::Checked);
            form->btnOk->click();
        });
        QCOMPARE(PickGoods("cu"), QStringLiteral("al,m")); // list order
        TfrmCustomer* w = OpenCustomers();
        WhenModal<TfrmGoods>([](TfrmGoods* form) {
            form->lvGoods->topLevelItem(2)->setCheckState(0, Qt::Checked);
            form->btnOk->click();
        });
        w->btnGoods->click();
        // The box holds the code that the search uses, while the tooltip carries the readable
        // name.
        QCOMPARE(w->edGoods->text(), QStringLiteral("ag"));
        QCOMPARE(w->edGoods->toolTip(), QStringLiteral("白银"));
        w->btnSearch->click();
        QCOMPARE(OperIds(*w->grdCustomer->DataSet()), QSet<QString>{"kh03"});
    }

    // Controls show the current record and follow it; they write only while it is edited: a
    // choice made while browsing is undone, an edit writes codes, days and keys as they change.
    void controlsFollowTheRecord() {
        const auto customers = F->DataSet("adqCustomer");
        TDataSet& c = *customers;
        c.SetSql("SELECT * FROM t_customer WHERE No IN (1, 2) ORDER BY No");
        const auto owners = F->DataSet("adqOperDept");
        owners->SetSql("SELECT operid, opername, deptid FROM t_operator WHERE Type = 4");
        QVERIFY(c.Open() && owners->Open());
        QWidget panel;
        TFieldGrid g(&panel, &c);
        TDBEdit* name = g.Edit("姓名", "CustName");
        TDBComboBox* sex = g.Combo("性别", "Sex");
        TDBDateEdit* registered = g.Date("注册日期", "RegDate");
        TDBLookupCombo* owner = g.Lookup("所属人员", "BOperID", owners.get(),
                                         {{"operid", "编号"}, {"opername", "姓名"}});
        QCOMPARE(name->text(), QStringLiteral("张三"));
        QVERIFY(name->isReadOnly());
        // Record numbers start at 0, so this is the second row, customer 2.
        c.SetRecNo(1);
        QCOMPARE(name->text(), QStringLiteral("李四"));
        QCOMPARE(owner->KeyValue(), QStringLiteral("gw01"));

        const QString sexShown = sex->currentText();
        // Picks whichever value is not shown, so the test does not depend on what the fixture
        // stores for this customer.
        const QString other =
            sexShown == QStringLiteral("男") ? QStringLiteral("女") : QStringLiteral("男");
        sex->setCurrentIndex(sex->findText(other));
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex(), so it
        // is emitted by hand.
        emit sex->activated(sex->currentIndex());
        QCOMPARE(sex->currentText(), sexShown);
        ChooseKey(owner, "gw02");
        QCOMPARE(owner->KeyValue(), QStringLiteral("gw01"));

        QVERIFY(c.Edit());
        QVERIFY(!name->isReadOnly());
        Type(name, QStringLiteral("李四四"));
        sex->setCurrentIndex(sex->findText(other));
        emit sex->activated(sex->currentIndex());
        registered->setDate(QDate(2024, 5, 6));
        // The field already has the new day, at midnight, before Post() is called.
        QCOMPARE(c.FieldValue("RegDate").toDateTime(), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
        // An emptied date must become a null field and not some default day; the query after
        // Post() checks the same in the table.
        registered->Clear();
        QVERIFY(c.FieldValue("RegDate").isNull());
        ChooseKey(owner, "gw02");
        QVERIFY2(c.Post(), qPrintable(c.LastError()));
        // In SQL a null joined with || makes the whole result null, hence COALESCE. The table
        // holds a code for the sex, so the expected text is built by turning the shown word into
        // its code.
        QCOMPARE(F->Column("SELECT CustName || '|' || Sex || '|' || BOperID || '|' ||"
                           " COALESCE(RegDate, 'null') FROM t_customer WHERE No = 2"),
                 QStringList{QStringLiteral("李四四|%1|gw02|null")
                                 .arg(CodeText(TCodeKind::Sex).SetText(other))});
        // Posted: the controls are read only again and show the record as posted.
        QVERIFY(name->isReadOnly());
        QCOMPARE(sex->currentText(), other);
    }

    void keyHookAndRequiredFields() {
        const auto traces = F->DataSet("adqCustTrace");
        TDataSet& t = *traces;
        t.SetSql("SELECT * FROM t_custtrace ORDER BY No");
        // The data set is put into edit state because the bound controls are read only while
        // browsing, and the Delete key below has to change the text.
        QVERIFY(t.Open() && t.Edit());
        QWidget panel;
        auto* memo = new TDBMemo(&panel);
        memo->Bind(&t, "tracecont");
        auto* edit = new TDBEdit(&panel);
        edit->Bind(&t, "tracecont");
        // The Tag of 1 marks the field as required, and the tooltip supplies the name used in the
        // message.
        edit->setProperty("Tag", 1);
        edit->setToolTip(QStringLiteral("跟进内容"));
        auto* grid = new TDBGrid(&panel);
        grid->SetDataSet(&t);
        grid->SetColumns({{"tracecont", "跟进内容"}});
        auto* label = new QLabel(QStringLiteral("标签"), &panel);
        auto* layout = new QVBoxLayout(&panel);
        for (QWidget* w : {static_cast<QWidget*>(memo), static_cast<QWidget*>(edit),
                           static_cast<QWidget*>(grid), static_cast<QWidget*>(label)})
            layout->addWidget(w);
        panel.show();
        // Keyboard focus is given only within the active window, so the focus checks need this and
        // the wait that follows.
        QApplication::setActiveWindow(&panel);
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        InstallMessageHandler();
        memo->setFocus();
        // With the hook installed, Return moves to the next control, and the memo must not get a
        // line break from it.
        QTest::keyClick(memo, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), edit);
        QVERIFY(!memo->toPlainText().contains('\n'));
        // Key_Enter is the keypad key, which Qt reports apart from Key_Return; both must move the
        // focus.
        QTest::keyClick(edit, Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), grid);
        QVERIFY(CheckRequiredFields(&panel));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QVERIFY(!CheckRequiredFields(&panel));
        QCOMPARE(FBoxes.last().Text, QStringLiteral("跟进内容不能为空！"));
        QCOMPARE(FBoxes.last().Title, QStringLiteral("提示"));
        // The refused field gets the focus back, so the user can fill it in at once.
        QCOMPARE(QApplication::focusWidget(), edit);
        // Ends the edit, so that the wheel steps below move between records in browse state.
        t.Cancel();
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, t.FieldIndex("tracecont")));
        // One wheel notch is 120. Turning down goes to the next record and turning up goes back,
        // so the record runs 0, 1, 2, 1.
        for (const auto& [delta, row] : {std::pair{-120, 1}, {-120, 2}, {120, 1}}) {
            QWheelEvent wheel(QPointF(5, 5), grid->viewport()->mapToGlobal(QPointF(5, 5)), {},
                              QPoint(0, delta), Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid->viewport(), &wheel);
            QCOMPARE(t.RecNo(), row);
        }

        SetPanelEditable(&panel, false);
        // Input controls are disabled with the panel, but labels stay enabled and readable.
        QVERIFY(!edit->isEnabled() && label->isEnabled());
        QCOMPARE(edit->palette().color(QPalette::Base), QColor(192, 192, 192));
        SetPanelEditable(&panel, true);
        QCOMPARE(edit->palette().color(QPalette::Base), QColor(Qt::white));
    }

    void loginLog() {
        WhenModal<TfrmLoginLog>([](TfrmLoginLog* form) {
            QCOMPARE(form->vId, QStringLiteral("kh01"));
            QCOMPARE(form->edCount->text(), QStringLiteral("4"));
            // Start and end on the same day must cover that whole day: three of the four entries
            // fall on it.
            form->dpStart->setDate(QDate(2024, 3, 15));
            form->dpEnd->setDate(QDate(2024, 3, 15));
            form->btnSearch->click();
            QCOMPARE(form->edCount->text(), QStringLiteral("3"));
            QCOMPARE(form->grdLog->model()->rowCount(), 3);
            form->close();
        });
        ShowLoginLog("kh01");
        // An account with no entries still gets its window, with a count of 0.
        WhenModal<TfrmLoginLog>([](TfrmLoginLog* form) {
            QCOMPARE(form->edCount->text(), QStringLiteral("0"));
            form->close();
        });
        ShowLoginLog("kh08");
    }

    void loginChart() {
        TfrmLoginchart chart({}, QDate(2024, 3, 15), QDate(2024, 3, 17));
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        // Both end days are included: 15, 16 and 17 March give three points.
        QCOMPARE(chart.Series->count(), 3);
        QCOMPARE(chart.Series->at(0).y(), 2.0);
        QCOMPARE(chart.Chart->chart()->title(), QStringLiteral("客户上线情况统计图表"));
        QCOMPARE(chart.Chart->chart()->axes(Qt::Horizontal).first()->titleText(),
                 QStringLiteral("日期"));
        QCOMPARE(chart.Chart->LeftTitle, QStringLiteral("数量"));
        QVERIFY(!chart.Chart->chart()->legend()->isVisible());
        // Titles in a font that holds Chinese glyphs.
        const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        // QFontInfo reports the font really used after substitution, not the one asked for, so a
        // missing family would show up here.
        for (const QFont& font :
             {chart.Chart->chart()->titleFont(),
              chart.Chart->chart()->axes(Qt::Horizontal).first()->titleFont(), ChartFont(10, true)})
            QVERIFY2(chinese.contains(QFontInfo(font).family()),
                     qPrintable(QFontInfo(font).family()));
        // The point is mapped in two steps, from series values to chart coordinates and from there
        // to view pixels.
        const QPointF point =
            chart.Chart->chart()->mapToPosition(chart.Series->at(0), chart.Series);
        const QPointF at = chart.Chart->mapFromScene(point);
        QMouseEvent move(QEvent::MouseMove, at, chart.Chart->viewport()->mapToGlobal(at),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(chart.Chart->viewport(), &move);
        QCOMPARE(chart.Chart->BottomText.size(), 8); // "%7.2f" of a five-digit day number
        // 45366 is 15 March 2024 counted in days from 30 December 1899: 1 January 2024 is 45292,
        // and 74 days follow.
        QVERIFY2(chart.Chart->BottomText.startsWith("45366."), qPrintable(chart.Chart->BottomText));
        // The mouse position is in whole pixels, so the value read back can differ a little from
        // 2.
        QVERIFY2(qAbs(chart.Chart->LeftText.toDouble() - 2.0) < 0.1,
                 qPrintable(chart.Chart->LeftText));
    }

    // A stay still open (no logout yet) is listed and counted like an ended one.
    void openStayIsCounted() {
        // DownLoginDate is left out and stays null, which is what marks the stay as open. Today's
        // date is used because the form's search starts out on today.
        F->Run({"INSERT INTO t_login_log (operid, UpLoginDate) VALUES ('kh02', '" +
                QDate::currentDate().toString(Qt::ISODate) + "T08:00:00.000')"});
        WhenModal<TfrmLoginLog>([](TfrmLoginLog* form) {
            QCOMPARE(form->edCount->text(), QStringLiteral("3"));
            form->btnSearch->click(); // today
            QCOMPARE(form->edCount->text(), QStringLiteral("1"));
            const QAbstractItemModel* rows = form->grdLog->model();
            QCOMPARE(rows->rowCount(), 1);
            TDataSet& log = *form->grdLog->DataSet();
            // The stored T and the milliseconds are dropped for display, and the null logout shows
            // as an empty text.
            QCOMPARE(log.Text(0, "UpLoginDate"),
                     QDate::currentDate().toString(Qt::ISODate) + " 08:00:00");
            QCOMPARE(log.Text(0, "DownLoginDate"), QString());
        });
        ShowLoginLog("kh02");
        TfrmLoginchart chart({}, QDate::currentDate(), QDate::currentDate());
        QCOMPARE(chart.Series->count(), 1);
        QCOMPARE(chart.Series->at(0).y(), 1.0);
    }

    void followUpReport() {
        TfrmCustomer* w = OpenCustomers();
        // The owner is chosen, but no search is pressed before the report is asked for.
        ChooseKey(w->edBOperId, "gw01");
        bool shown = false;
        WhenModal<TfrmTraceList>([&](TfrmTraceList* form) {
            QCOMPARE(form->edCount->text(), QStringLiteral("3"));
            WhenModal<TfrmTraceDetail>([&](TfrmTraceDetail* detail) {
                shown = detail->edContent->toPlainText() == QStringLiteral("第二次电话") &&
                        detail->edContent->isReadOnly();
                detail->accept();
            });
            // Opens the modal detail form of the current follow-up, so its callback had to be set
            // just above.
            form->ShowDetail();
            form->close();
        });
        w->btnTraceList->click();
        QVERIFY(shown);
    }

    // The friend menu's two look-ups for a customer in the contact list.
    void friendMenuLookups() {
        TfrmMain main;
        TKestAppClient& c = main.AppClient();
        c.MeInfo.UserId = "kf01";
        c.MeInfo.UserType = 3;
        c.MeInfo.UserList = QStringLiteral(
            R"({"userlist":[{"userid":"kh03","usertype":1,"nickname":"王五","deptid":"01"}]})");
        // The list is handed to the handler directly, as if it had arrived from the server, so the
        // tree fills without a connection.
        c.OnImFriendList(&c, c.MeInfo.UserList);
        main.tvFriend->setCurrentItem(main.tvFriend->FriendNode(*c.FindFriendInfoByID("kh03")));
        // The menu is not really opened, so the signal that prepares its actions for the selected
        // friend is sent by hand.
        emit main.menuImUser->aboutToShow();
        QAction* adviser = main.Action("mnAdviser");
        QVERIFY(adviser->isVisible() && adviser->isEnabled());
        adviser->trigger();
        QCOMPARE(FBoxes.last().Text,
                 QStringLiteral("市场类型：【服务鱼】  财富顾问：顾问小吴【gw02】  资金量【200】"));
        QString shown;
        WhenModal<TfrmLoginLog>([&](TfrmLoginLog* form) {
            shown = form->vId;
            form->close();
        });
        main.Action("mnLoginLog")->trigger();
        QCOMPARE(shown, QStringLiteral("kh03"));
    }

    void adviserLookup() {
        // Starts without a connection: the look-up has to open one for itself and leave it closed
        // again, as checked below.
        F->Dm().Close();
        ShowAdviserInfo("kh03");
        QCOMPARE(FBoxes.last().Text,
                 QStringLiteral("市场类型：【服务鱼】  财富顾问：顾问小吴【gw02】  资金量【200】"));
        QCOMPARE(FBoxes.last().Title, QStringLiteral("提示"));
        QVERIFY(!F->Dm().Connected());
        // kh08 is an account without a customer record, so the look-up must say so instead of
        // showing empty values.
        ShowAdviserInfo("kh08");
        QCOMPARE(FBoxes.last().Text, QStringLiteral("没有找到该客户的客户资料！"));
    }
};

VX_GUI_TEST_MAIN(TstBackofficeForms)
#include "tst_backoffice_forms.moc"
