// The customer window's statements on a real SQLite database built from db/: visibility per user
// type, every search condition, the totals, deletion, reassignment, the follow-up report, the
// login log and chart, the adviser look-up, and injection attempts through every text box.

#include "BackOfficeFixture.h"
#include "backoffice/uAdviserLookup.h"
#include "backoffice/uCustomerSql.h"
#include "backoffice/uLoginLogSql.h"
#include "link/uLoginValues.h"

#include <QtTest>

using TIds = QSet<QString>;
// Test data columns store their values as meta types, so this lets a whole search travel as one
// column through addColumn and QFETCH.
Q_DECLARE_METATYPE(TCustomerSearch)

namespace {

// Builds a search whose only condition is a date range. Type selects which date is compared, as
// the rows of conditions_data() show: 0 registered, 1 opened, 2 online, 3 VIP start, 4 VIP end, 5
// last login. Start and End are passed on unchecked, so a reversed range reaches the statement as
// it is.
TCustomerSearch Dates(int Type, const QDate& Start, const QDate& End) {
    TCustomerSearch s;
    s.DateType = Type;
    s.Start = Start;
    s.End = End;
    return s;
}

// Takes the two amount boxes and the comparison word as raw text, so blanks, letters and oversized
// numbers reach TCustomerQuery::Search just as typed. The comparison words are Chinese, hence the
// UTF-8 conversion.
TCustomerSearch Money(const char* Left, const char* Compare, const char* Right) {
    TCustomerSearch s;
    s.Money1 = QString::fromUtf8(Left);
    s.Compare = QString::fromUtf8(Compare);
    s.Money2 = QString::fromUtf8(Right);
    return s;
}

} // namespace

// QtTest runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The helpers sit in the plain private section so that they are not taken for tests.
class TstBackofficeCustomers : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TBackOfficeFixture> F;

    // The customer accounts the list shows for a search as the current user.
    TIds Search(const TCustomerSearch& Search) {
        // The query is built from the login values of the moment, so a test that needs another
        // user must call SetUser before it calls this helper.
        TCustomerQuery query(LoginValues(), F->Dm().Dialect());
        QString message;
        // A refusal comes back as a set with one marked text instead of account ids. A comparison
        // with expected ids then fails and shows the reason, and injection() recognises the
        // refusal by its prefix.
        if (!query.Search(Search, &message))
            return {QStringLiteral("refused: ") + message};
        const auto list = F->DataSet("adqCustomer");
        list->SetSql(query.ListSql());
        if (!list->Open())
            return {QStringLiteral("error: ") + list->LastError()};
        // The result is a set, so tests built on this helper check which customers are listed, not
        // their order.
        return OperIds(*list);
    }
    TCustomerTotals Totals(const TCustomerSearch& Search) {
        TCustomerQuery query(LoginValues(), F->Dm().Dialect());
        // The outcome is not looked at here, so callers should pass only searches that are
        // accepted.
        query.Search(Search, nullptr);
        QSqlQuery result = F->Query(query.TotalsSql());
        return TCustomerQuery::ReadTotals(result);
    }
    QVariant Scalar(const TSqlText& Statement) {
        QString error;
        return ScalarSql(F->Dm().adcVXdb(), Statement, &error);
    }

private slots:
    // QtTest calls this before every data row as well as every plain test, so deletions and
    // reassignments in one test cannot change what the next one finds.
    void init() { F = std::make_unique<TBackOfficeFixture>(); }
    // Destroys the old fixture before the next one is built. The assignment in init() alone would
    // construct the new fixture while the old one still existed.
    void cleanup() { F.reset(); }

    void visibility_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("visible");
        QTest::newRow("super administrator: all") << "admin" << 99 << ""
                                                  << "kh01,kh02,kh03,kh04,kh06,kh07";
        QTest::newRow("service: the department") << "kf01" << 3 << "01"
                                                 << "kh01,kh02,kh03,kh04,kh06";
        // gw01 owns kh01, kh02 and kh06, and kh03 belongs to the junior gw02. kh04 is in the same
        // department but is owned by kf01, so it stays hidden.
        QTest::newRow("adviser: own and juniors'") << "gw01" << 4 << "01"
                                                   << "kh01,kh02,kh03,kh06";
        QTest::newRow("junior adviser: own") << "gw02" << 4 << "01"
                                             << "kh03";
        QTest::newRow("adviser of another department") << "gw09" << 4 << "02"
                                                       << "kh07";
        // The owner matches but the department does not, which shows that an adviser needs both to
        // see a customer.
        QTest::newRow("adviser in the wrong department") << "gw01" << 4 << "02"
                                                         << "";
        QTest::newRow("expert owning none") << "zj01" << 2 << "01"
                                            << "";
        QTest::newRow("customer") << "kh01" << 1 << "01"
                                  << "";
        // kf01 sees five customers as type 3 and owns kh04, yet with a type that is not known the
        // list must be empty rather than unrestricted.
        QTest::newRow("unknown type") << "kf01" << 0 << "01"
                                      << "";
    }
    void visibility() {
        QFETCH(QString, user);
        QFETCH(int, type);
        QFETCH(QString, dept);
        QFETCH(QString, visible);
        TBackOfficeFixture::SetUser(user, type, dept);
        // An empty search adds no condition, so the user's visibility alone decides the result.
        QCOMPARE(Search({}), Ids(visible));
    }

    void conditions_data() {
        // conditions() never calls SetUser, so these rows run as the user the fixture starts with.
        // That user sees customers of both departments, and a condition that is dropped gives all
        // six visible accounts.
        QTest::addColumn<TCustomerSearch>("search");
        QTest::addColumn<QString>("found");
        // Starts from a default search and lets each row set just the fields it is about, so the
        // remaining conditions stay switched off.
        const auto with = [](auto set) {
            TCustomerSearch s;
            set(s);
            return s;
        };
        const QDate d10(2024, 3, 10), d12(2024, 3, 12), d15(2024, 3, 15), d20(2024, 3, 20);
        QTest::newRow("owner") << with([](auto& s) { s.BOperId = "gw01"; }) << "kh01,kh02,kh06";
        // The blanks around the typed text must be trimmed, or the name 张三 would not match.
        QTest::newRow("name prefix") << with([](auto& s) { s.CustText = " 张 "; }) << "kh01";
        QTest::newRow("mobile prefix")
            << with([](auto& s) { s.CustText = "1390000000"; }) << "kh01,kh02,kh03,kh04,kh06,kh07";
        QTest::newRow("account prefix")
            << with([](auto& s) { s.CustText = "KH0"; }) << "kh01,kh02,kh03,kh04,kh06,kh07";
        QTest::newRow("qq prefix") << with([](auto& s) { s.CustText = "2000"; }) << "kh02";
        // Names are matched anywhere, so the second character of 张三 is enough. The next row shows
        // the contrast: 0000000 occurs inside mobile 13900000001, but numbers are matched only
        // from their start.
        QTest::newRow("inside a name") << with([](auto& s) { s.CustText = "三"; }) << "kh01";
        QTest::newRow("not inside a number") << with([](auto& s) { s.CustText = "0000000"; }) << "";
        QTest::newRow("underscore literal") << with([](auto& s) { s.CustText = "王_"; }) << "kh03";
        // Read as a LIKE wildcard, a lone underscore would match every name that is not empty.
        // Only kh03, named 王_五, really contains one. In the same way 李_ would wrongly find 李四, and
        // 张% further down would find 张三.
        QTest::newRow("underscore no wildcard")
            << with([](auto& s) { s.CustText = "_"; }) << "kh03";
        QTest::newRow("underscore in no name") << with([](auto& s) { s.CustText = "李_"; }) << "";
        QTest::newRow("percent literal") << with([](auto& s) { s.CustText = "100%"; }) << "kh04";
        QTest::newRow("percent no wildcard") << with([](auto& s) { s.CustText = "%"; }) << "kh04";
        QTest::newRow("percent in no name") << with([](auto& s) { s.CustText = "张%"; }) << "";
        QTest::newRow("quote literal") << with([](auto& s) { s.CustText = "'Bri"; }) << "kh06";
        // Some SQL dialects read brackets in LIKE as a set of characters, which would make this
        // text match 张三.
        QTest::newRow("bracket literal") << with([](auto& s) { s.CustText = "[张]"; }) << "";
        QTest::newRow("state tracking")
            << with([](auto& s) { s.State = 0; }) << "kh01,kh04,kh06,kh07";
        QTest::newRow("state opened") << with([](auto& s) { s.State = 1; }) << "kh02,kh03";
        // The states overlap: kh02 is found as opened, wealth and VIP, and kh03 as opened and VIP.
        // Only tracking and opened split the six customers without overlap.
        QTest::newRow("state wealth") << with([](auto& s) { s.State = 2; }) << "kh02";
        QTest::newRow("state vip") << with([](auto& s) { s.State = 3; }) << "kh02,kh03";
        QTest::newRow("trade method") << with([](auto& s) { s.TradeMethod = 2; }) << "kh03";
        QTest::newRow("goods one") << with([](auto& s) { s.Goods = "cu"; }) << "kh01,kh07";
        QTest::newRow("goods case") << with([](auto& s) { s.Goods = "CU"; }) << "kh01,kh07";
        // The box takes a list separated by commas, with blanks allowed, and one shared code is
        // enough to match.
        QTest::newRow("goods any of") << with([](auto& s) { s.Goods = "al, ag"; }) << "kh01,kh03";
        QTest::newRow("goods none shared") << with([](auto& s) { s.Goods = "m"; }) << "";
        // Codes are compared whole. A plain substring search for c would find the cu of kh01 and
        // kh07.
        QTest::newRow("goods part of a code") << with([](auto& s) { s.Goods = "c"; }) << "";
        QTest::newRow("registered, end day included")
            << Dates(0, d10, d12) << "kh01,kh02,kh03,kh07";
        QTest::newRow("registered, one day") << Dates(0, d12, d12) << "kh03";
        QTest::newRow("registered, start after end") << Dates(0, d12, d10) << "";
        QTest::newRow("opened") << Dates(1, d12, d20) << "kh02,kh03";
        // kh01 logged in three times on this day, the last time at 20:00, so the range has to
        // reach to the end of the day.
        QTest::newRow("online one day, any time") << Dates(2, d15, d15) << "kh01,kh02";
        QTest::newRow("online, account case ignored")
            << Dates(2, QDate(2024, 3, 16), QDate(2024, 3, 16)) << "kh01,kh07";
        QTest::newRow("online, none") << Dates(2, QDate(2024, 3, 18), QDate(2024, 3, 30)) << "";
        QTest::newRow("vip start") << Dates(3, QDate(2024, 3, 1), QDate(2024, 3, 1)) << "kh02";
        QTest::newRow("vip end") << Dates(4, QDate(2024, 3, 1), QDate(2024, 3, 31)) << "kh03";
        // Start lies years after End, and kh01 is still found, so this date type compares with End
        // alone.
        QTest::newRow("last login before end, start unused")
            << Dates(5, QDate(2030, 1, 1), QDate(2024, 3, 21)) << "kh01";
        // End is far in the future, so it excludes no login. The four customers missing here have
        // no last login, and an empty date must not count as an early one.
        QTest::newRow("last login, never logged in left out")
            << Dates(5, QDate(2024, 1, 1), QDate(2030, 1, 1)) << "kh01,kh02";
        // The amounts are kh01 50, kh02 100, kh03 200, kh06 30 and kh07 70, while kh04 has none.
        // Both limits count, so 50 and 100 are found along with 70.
        QTest::newRow("money between inclusive") << Money("50", "之间", "100") << "kh01,kh02,kh07";
        // With one box empty the range is incomplete, and the condition is dropped instead of
        // being treated as open at one end.
        QTest::newRow("money between one box")
            << Money("50", "之间", "") << "kh01,kh02,kh03,kh04,kh06,kh07";
        // The 999 on the left is ignored. The comparison is strict: kh07 has exactly 70 and is
        // left out.
        QTest::newRow("money greater uses the right box")
            << Money("999", "大于", "70") << "kh02,kh03";
        // kh04 has no amount and is not found, so a missing amount does not count as 0 in the
        // search, although the adviser text displays it as 0.
        QTest::newRow("money less") << Money("", "小于", "50") << "kh06";
        QTest::newRow("money equal") << Money("", "等于", " 200 ") << "kh03";
        QTest::newRow("money, no comparison")
            << Money("1", "", "2") << "kh01,kh02,kh03,kh04,kh06,kh07";
        QTest::newRow("loss") << with([](auto& s) { s.IfTrade = 0; }) << "kh02,kh03,kh04,kh06,kh07";
        QTest::newRow("profit") << with([](auto& s) { s.IfTrade = 1; }) << "kh01";
        // kh04 appears under neither no nor yes, because the two values do not cover a customer
        // without an entry. Item 2 in the row below adds no condition and brings kh04 back.
        QTest::newRow("stock no") << with([](auto& s) { s.IfStock = 0; }) << "kh02,kh03,kh06,kh07";
        QTest::newRow("stock yes") << with([](auto& s) { s.IfStock = 1; }) << "kh01";
        QTest::newRow("stock empty item")
            << with([](auto& s) { s.IfStock = 2; }) << "kh01,kh02,kh03,kh04,kh06,kh07";
        QTest::newRow("market class") << with([](auto& s) { s.MarketType = 3; }) << "kh02";
        QTest::newRow("department") << with([](auto& s) { s.DeptId = "02"; }) << "kh07";
        // kh01 meets every one of these conditions, for example its amount 50 lies between 10 and
        // 60. Combining them shows that they are joined by AND and that each bound value still
        // reaches its own condition, which rows with a single condition cannot show.
        QTest::newRow("all at once") << with([](auto& s) {
            s.BOperId = "gw01";
            s.CustText = "1390";
            s.State = 0;
            s.TradeMethod = 0;
            s.Goods = "al";
            s.DateType = 0;
            s.Start = QDate(2024, 3, 1);
            s.End = QDate(2024, 3, 31);
            s.Compare = "之间";
            s.Money1 = "10";
            s.Money2 = "60";
            s.IfTrade = 1;
            s.IfStock = 1;
            s.MarketType = 0;
            s.DeptId = "01";
        }) << "kh01";
    }
    void conditions() {
        QFETCH(TCustomerSearch, search);
        QFETCH(QString, found);
        QCOMPARE(Search(search), Ids(found));
    }

    void moneyNotWhole_data() {
        QTest::addColumn<TCustomerSearch>("search");
        QTest::addColumn<bool>("refused");
        QTest::newRow("fraction") << Money("", "大于", "1.5") << true;
        // Between reads both boxes, so a bad left one is refused even though the right one is
        // valid.
        QTest::newRow("letters, left box of between") << Money("abc", "之间", "5") << true;
        // The text is a whole number but exceeds the 32-bit integer range, so it is refused like
        // the others.
        QTest::newRow("out of range") << Money("", "等于", "99999999999") << true;
        // Only boxes that the comparison uses are checked. Greater reads the right one, so the
        // letters on the left do no harm.
        QTest::newRow("unused left box") << Money("abc", "大于", "5") << false;
        QTest::newRow("no comparison") << Money("x", "", "y") << false;
        QTest::newRow("negative") << Money("", "大于", "-5") << false;
    }
    void moneyNotWhole() {
        QFETCH(TCustomerSearch, search);
        QFETCH(bool, refused);
        TCustomerQuery query(LoginValues(), F->Dm().Dialect());
        TCustomerSearch owner;
        owner.BOperId = QStringLiteral("gw09");
        // Puts a valid search in force first, so that there is something a refused search could
        // wrongly overwrite.
        QVERIFY(query.Search(owner, nullptr));
        QString message;
        QCOMPARE(!query.Search(search, &message), refused);
        if (refused) {
            // The message must tell the user that a whole number is required, which is what this
            // word means.
            QVERIFY(message.contains(QStringLiteral("整数")));
            // The last valid search stays in force.
            QVERIFY(query.ListSql().Params.contains(QStringLiteral("gw09")));
        }
    }

    void totals() {
        const TCustomerTotals all = Totals({});
        QCOMPARE(all.Count, 6);
        // The terms are the amounts of kh01, kh02, kh03, kh07 and kh06. kh04 has no amount and
        // adds nothing to the sum.
        QCOMPARE(all.Moneys.toInt(), 50 + 100 + 200 + 70 + 30);
        QCOMPARE(all.Trade, 1);  // kh01
        QCOMPARE(all.Vornex, 5); // all but kh02; kh04's empty value counts as having it
        QCOMPARE(all.Track, 4);
        QCOMPARE(all.Opened, 2);
        TCustomerSearch s;
        s.BOperId = QStringLiteral("gw01");
        const TCustomerTotals own = Totals(s);
        QCOMPARE(own.Count, 3);
        QCOMPARE(own.Moneys.toInt(), 180);
        QCOMPARE(own.Opened, 1);
        // The owner condition is still set, so this narrows the search for gw01 until nothing is
        // left.
        s.CustText = QStringLiteral("nobody");
        const TCustomerTotals none = Totals(s);
        QCOMPARE(none.Count, 0);
        // A SQL sum over no rows is null, and that is kept apart from a real total of 0. The
        // counts, in contrast, must read as plain zeros.
        QVERIFY(none.Moneys.isNull());
        QCOMPARE(none.Trade + none.Vornex + none.Track + none.Opened, 0);
    }

    // Every box that takes typed text, with a classic injection: nothing found, nothing changed.
    void injection_data() {
        QTest::addColumn<TCustomerSearch>("search");
        QTest::addColumn<bool>("refused");
        // Pasted into a quoted literal, the first quote would end it, the OR would make the
        // condition true for every row, and the dashes would turn the rest of the statement into a
        // comment.
        const QString attack = QStringLiteral("x' OR '1'='1' --");
        const auto with = [](auto set) {
            TCustomerSearch s;
            set(s);
            return s;
        };
        // Free text is not refused. It is compared as ordinary text, and no customer matches it.
        QTest::newRow("customer text") << with([&](auto& s) { s.CustText = attack; }) << false;
        QTest::newRow("owner") << with([&](auto& s) { s.BOperId = attack; }) << false;
        QTest::newRow("goods") << with([&](auto& s) { s.Goods = attack; }) << false;
        QTest::newRow("department") << with([&](auto& s) { s.DeptId = attack; }) << false;
        // The money boxes accept whole numbers only, so this text is turned down before any
        // statement runs.
        QTest::newRow("money left")
            << Money("0 OR 1=1; DELETE FROM t_customer", "之间", "5") << true;
        QTest::newRow("money right") << Money("", "等于", "1; DROP TABLE t_customer") << true;
    }
    void injection() {
        QFETCH(TCustomerSearch, search);
        QFETCH(bool, refused);
        const TIds found = Search(search);
        if (refused)
            QVERIFY(found.begin()->startsWith(QStringLiteral("refused")));
        else
            QCOMPARE(found, TIds());
        // The table holds eight records, two more than the widest list shows, so it is counted
        // directly instead of through the customer list.
        QCOMPARE(F->Column("SELECT COUNT(*) FROM t_customer"), QStringList{"8"});
    }

    void deleteWithFollowUps() {
        TBackOfficeFixture::SetUser(QStringLiteral("kf01"), 3, QStringLiteral("01"));
        TCustomerQuery query(LoginValues(), F->Dm().Dialect());
        // Deleting one customer takes a series of statements, which are run in the order
        // DeleteCustomerSql returns them.
        for (const int no : {1, 2})
            for (const TSqlText& statement : DeleteCustomerSql(no))
                QVERIFY(F->Exec(statement));
        QCOMPARE(Search({}), Ids("kh03,kh04,kh06"));
        // The follow-ups of customers 1 and 2 are gone while those of the others remain.
        QCOMPARE(F->Column("SELECT CustNo FROM t_custtrace ORDER BY CustNo"),
                 (QStringList{"3", "5", "7"}));
        // Only the customer records are deleted; the login accounts behind them must survive.
        QCOMPARE(F->Column("SELECT COUNT(*) FROM t_operator WHERE OperID IN ('kh01', 'kh02')"),
                 QStringList{"2"});
        // Their accounts are offered again for new records.
        QCOMPARE(OperIds(F->Rows(query.AccountsWithoutRecordSql()), QStringLiteral("operid")),
                 Ids("kh01,kh02,kh08"));
    }

    void reassign() {
        for (const int no : {1, 6})
            QVERIFY(F->Exec(ReassignCustomerSql(no, QStringLiteral("gw02"))));
        TBackOfficeFixture::SetUser(QStringLiteral("gw02"), 4, QStringLiteral("01"));
        // gw02 saw only kh03 before. Records 1 and 6 are those of kh01 and kh06, which now follow
        // their new owner.
        QCOMPARE(Search({}), Ids("kh01,kh03,kh06"));
    }

    void candidates_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("dept");
        // The columns are lists, not sets, so the order is checked too. It is not by id alone:
        // gw09 of department 02 comes after zj01 of department 01.
        QTest::addColumn<QStringList>("owners");
        QTest::addColumn<QStringList>("accounts");
        QTest::newRow("service") << "kf01" << 3 << "01"
                                 << QStringList{"gw01", "gw02", "kf01", "zj01"}
                                 << QStringList{"kh08"};
        // With an empty department no account is offered, although kh08 has no customer record.
        QTest::newRow("super administrator")
            << "admin" << 99 << "" << QStringList{"admin", "gw01", "gw02", "kf01", "zj01", "gw09"}
            << QStringList{};
    }
    void candidates() {
        QFETCH(QString, user);
        QFETCH(int, type);
        QFETCH(QString, dept);
        QFETCH(QStringList, owners);
        QFETCH(QStringList, accounts);
        TBackOfficeFixture::SetUser(user, type, dept);
        TCustomerQuery query(LoginValues(), F->Dm().Dialect());
        QVERIFY(query.IsManager());
        // Returns the ids in row order. If the statement fails, the error text becomes the only
        // entry, so the comparison fails and shows the cause.
        const auto ids = [this](const TSqlText& Sql) {
            const auto owners = F->DataSet("adqOperDept");
            TDataSet& ds = *owners;
            ds.SetSql(Sql);
            if (!ds.Open())
                return QStringList{ds.LastError()};
            QStringList list;
            for (int row = 0; row < ds.RecordCount(); ++row)
                list << ds.Value(row, QStringLiteral("operid")).toString();
            return list;
        };
        QCOMPARE(ids(query.OwnerCandidatesSql()), owners);
        QCOMPARE(ids(query.AccountsWithoutRecordSql()), accounts);
    }

    void followUpReport() {
        TBackOfficeFixture::SetUser(QStringLiteral("kf01"), 3, QStringLiteral("01"));
        TCustomerQuery query(LoginValues(), F->Dm().Dialect());
        const auto owned = F->DataSet("adqTraceList");
        TDataSet& report = *owned;
        // Joins four columns of each row into one text, so that a single comparison covers
        // content, row count and order.
        const auto rows = [&](const QString& Owner, const QString& Dept) {
            report.SetSql(query.TraceListSql(Owner, Dept));
            QStringList list;
            if (!report.Open())
                return QStringList{report.LastError()};
            for (int row = 0; row < report.RecordCount(); ++row)
                list << report.Text(row, QStringLiteral("custname")) + QLatin1Char('|') +
                            report.Text(row, QStringLiteral("mobile1")) + QLatin1Char('|') +
                            report.Text(row, QStringLiteral("markettype")) + QLatin1Char('|') +
                            report.Text(row, QStringLiteral("tracedate"));
            return list;
        };
        // Newest first; an enterprise shows its name and its contact's mobile too; the orphan's
        // owner does not exist and another department's follow-up is not visible.
        QCOMPARE(rows({}, {}),
                 (QStringList{
                     "张三|13900000001|鱼苗|2024-03-14 10:00:00",
                     "王_五【企业名称】：五金公司|13900000003【企业联系人手机】：13800009999|"
                     "服务鱼|2024-03-14 10:00:00",
                     "李四|13900000002|开户鱼|2024-03-13", "张三|13900000001|鱼苗|2024-03-12"}));
        QCOMPARE(rows(QStringLiteral("gw02"), {}).size(), 1);
        // The department filter only narrows what the user may see. Service staff of department 01
        // get nothing for 02, while the administrator below gets one row for the same request.
        QCOMPARE(rows({}, QStringLiteral("02")), QStringList());
        TBackOfficeFixture::SetUser(QStringLiteral("admin"), 99, {});
        // The earlier query was built for kf01, so a new one is made after the change of user.
        TCustomerQuery admin(LoginValues(), F->Dm().Dialect());
        report.SetSql(admin.TraceListSql({}, QStringLiteral("02")));
        QVERIFY(report.Open());
        QCOMPARE(report.RecordCount(), 1);
    }

    void loginChart_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("points");
        const QDate d15(2024, 3, 15), d17(2024, 3, 17);
        // kh01 three times on the 15th counts once; kf01 has no customer record.
        QTest::newRow("service, all departments")
            << "kf01" << 3 << "" << d15 << d17 << "2024-03-15=2,2024-03-16=2,2024-03-17=1";
        QTest::newRow("owner chosen")
            << "kf01" << 3 << "gw01" << d15 << d17 << "2024-03-15=2,2024-03-16=1,2024-03-17=1";
        // loginChart() sets department 01 for every row, yet gw09 of department 02 still gets the
        // login of kh07. An adviser's chart therefore goes by ownership and not by the login
        // department.
        QTest::newRow("adviser's own") << "gw09" << 4 << "" << d15 << d17 << "2024-03-16=1";
        QTest::newRow("end day included") << "admin" << 99 << "" << d17 << d17 << "2024-03-17=1";
        QTest::newRow("start after end") << "admin" << 99 << "" << d17 << d15 << "";
    }
    void loginChart() {
        QFETCH(QString, user);
        QFETCH(int, type);
        QFETCH(QString, owner);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, points);
        TBackOfficeFixture::SetUser(user, type, QStringLiteral("01"));
        QSqlQuery result =
            F->Query(LoginChartSql(F->Dm().Dialect(), LoginValues(), owner, start, end));
        // Without this check a failed statement could pass for an empty chart, which is just what
        // the row with start after end expects.
        QVERIFY(result.isActive());
        QStringList got;
        for (const auto& [day, count] : ReadLoginChart(result))
            got << day.toString(Qt::ISODate) + QLatin1Char('=') + QString::number(count);
        QCOMPARE(got.join(QLatin1Char(',')), points);
    }

    void loginLog() {
        const auto owned = F->DataSet("adqTLogin_Log");
        TDataSet& log = *owned;
        // Days is optional: without it the whole log of the account is listed, and with it both
        // days count in full.
        const auto open = [&](const QString& Id, std::optional<QPair<QDate, QDate>> Days) {
            log.SetSql(LoginLogSql(Id, Days));
            QVERIFY(log.Open());
        };
        open(QStringLiteral("kh01"), std::nullopt);
        QStringList times;
        for (int row = 0; row < log.RecordCount(); ++row)
            times << log.Text(row, QStringLiteral("UpLoginDate"));
        // The newest login comes first, and several logins on one day are listed separately,
        // unlike in the chart.
        QCOMPARE(times, (QStringList{"2024-03-16 08:00:00", "2024-03-15 20:00:00",
                                     "2024-03-15 14:00:00", "2024-03-15 09:00:00"}));
        QCOMPARE(log.Text(0, QStringLiteral("opername")), QStringLiteral("张三"));
        QCOMPARE(Scalar(LoginLogCountSql(QStringLiteral("kh01"))).toInt(), 4);
        const QPair<QDate, QDate> day15{QDate(2024, 3, 15), QDate(2024, 3, 15)};
        open(QStringLiteral("kh01"), day15);
        QCOMPARE(log.RecordCount(), 3);
        // The count has its own statement, so it is checked with the same account and period as
        // the list. Three of the four logins fall on the 15th.
        QCOMPARE(Scalar(LoginLogCountSql(QStringLiteral("kh01"), day15)).toInt(), 3);
        open(QStringLiteral("kh01"), QPair<QDate, QDate>{QDate(2024, 3, 16), QDate(2024, 3, 15)});
        QCOMPARE(log.RecordCount(), 0);
        // The account exists but has never logged in, so the list is empty and the count is 0.
        open(QStringLiteral("kh08"), std::nullopt);
        QCOMPARE(log.RecordCount(), 0);
        QCOMPARE(Scalar(LoginLogCountSql(QStringLiteral("kh08"))).toInt(), 0);
    }

    void dayNumber() {
        // Day 0 is 30 December 1899, and the time of day is the fraction. Noon on 15 March 2024 is
        // 45366 whole days later plus one half, hence 45366.5 below.
        QCOMPARE(DayNumber(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
        QCOMPARE(DayNumber(QDateTime(QDate(2024, 3, 15), QTime(12, 0))), 45366.5);
    }

    void adviser() {
        const auto text = [this](const QString& Id) {
            QSqlQuery result = F->Query(AdviserSql(Id));
            // A failed statement gives a marked text, so the last check can tell it from a
            // statement that ran and found no one.
            return result.isActive() ? AdviserText(result) : QStringLiteral("refused");
        };
        // The account is typed in capitals but stored as kh03, so the look-up has to ignore case.
        QCOMPARE(text(QStringLiteral("KH03")),
                 QStringLiteral("市场类型：【服务鱼】  财富顾问：顾问小吴【gw02】  资金量【200】"));
        QCOMPARE(text(QStringLiteral("kh04")),
                 QStringLiteral("市场类型：【小鱼】  财富顾问：客服小林【kf01】  资金量【0】"));
        QCOMPARE(text(QStringLiteral("kf01' OR '1'='1")), QString());
    }

    void rowColour_data() {
        QTest::addColumn<int>("stock");
        QTest::addColumn<int>("opened");
        QTest::addColumn<int>("profit");
        QTest::addColumn<int>("colour");
        QTest::newRow("plain") << 0 << 0 << 0 << -1;
        QTest::newRow("stock investor") << 1 << 0 << 0 << 0xC0DCC0;
        // The flags can be set together, and the order is fixed: profit before opened, opened
        // before stock.
        QTest::newRow("opened wins over stock") << 1 << 1 << 0 << 0xFFFF9B;
        QTest::newRow("profit wins over all") << 1 << 1 << 1 << 0xFF8040;
    }
    void rowColour() {
        QFETCH(int, stock);
        QFETCH(int, opened);
        QFETCH(int, profit);
        QFETCH(int, colour);
        const std::optional<quint32> rgb = CustomerRowColor(stock, opened, profit);
        // No colour is shown as -1, which cannot clash with a real one because the colours use
        // only 24 bits.
        QCOMPARE(rgb ? int(*rgb) : -1, colour);
    }
};

// Starts the tests with a core application, without GUI classes or a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstBackofficeCustomers)
#include "tst_backoffice_customers.moc"
