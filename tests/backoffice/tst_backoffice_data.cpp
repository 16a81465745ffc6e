// The data module on a real SQLite database built from db/: the code-to-text mappings, comma
// lists and goods names, datasets (bound statements, client-side order, posting through joined
// statements, refused writes), the connection's life, and the same back office over ODBC through
// the SQLite ODBC driver.

#include "BackOfficeFixture.h"
#include "backoffice/uCodeText.h"
#include "backoffice/uCustomerSql.h"
#include "backoffice/uPublicFuns.h"
#include "link/uLoginValues.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"

#include <QtTest>

// Each test starts on a fixture of its own. The table-driven tests feed rows to conversion
// functions whose results depend only on their arguments, while the others drive a dataset through
// its whole cycle: set the statement, open, edit or append, post. What a post stored is then read
// back with separate SQL through the fixture, so a dataset cannot vouch for its own writes. The
// connection tests change the configuration file or the data module's fields and then open, close
// or build a connection string. Expected values rest on the rows that the fixture's database
// starts with, so changing that data changes them.
Q_DECLARE_METATYPE(TCodeKind)

class TstBackofficeData : public QObject {
    Q_OBJECT

private:
    // Rebuilt by init and dropped by cleanup. Qt Test calls both around each data row as well as
    // each plain test, so no row or trigger left by one test reaches the next.
    std::unique_ptr<TBackOfficeFixture> F;

private slots:
    void init() { F = std::make_unique<TBackOfficeFixture>(); }
    void cleanup() { F.reset(); }

    // A row holds two independent checks: stored must display as shown, and typed must convert to
    // stores. The typed text need not be the shown one, which lets a single row cover a normal
    // reading together with an unknown input.
    void codeText_data() {
        QTest::addColumn<TCodeKind>("kind");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stores");
        using K = TCodeKind;
        const QVariant null;
        QTest::newRow("sex male") << K::Sex << QVariant(1) << "男"
                                  << "男" << 1;
        // Unknown text falls back to 0, the same code that displays as 女, so what was typed is not
        // recoverable from the stored value.
        QTest::newRow("sex other text") << K::Sex << QVariant(0) << "女"
                                        << "未知" << 0;
        // Null displays as empty, but empty text stores 0. A null passed through its own text
        // would therefore come back as 女.
        QTest::newRow("sex null") << K::Sex << null << ""
                                  << "" << 0;
        QTest::newRow("sex as bool") << K::Sex << QVariant(true) << "男"
                                     << "女" << 0;
        // Reading accepts more than writing produces: 5 displays as 企业, yet typing 企业 stores 1.
        QTest::newRow("property enterprise code") << K::Property << QVariant(5) << "企业"
                                                  << "企业" << 1;
        // Empty text and unknown text part ways for this kind: empty stores 0, while the unlisted
        // 公司 in the next row stores 1.
        QTest::newRow("property empty text") << K::Property << QVariant(0) << "个人"
                                             << "" << 0;
        QTest::newRow("property other text") << K::Property << null << ""
                                             << "公司" << 1;
        // Codes outside the list, here 7 and further down -1 and the text x, all display as 变色龙,
        // whose own code is 4.
        QTest::newRow("trait out of range") << K::Trait << QVariant(7) << "变色龙"
                                            << "变色龙" << 4;
        QTest::newRow("trait listed") << K::Trait << QVariant(3) << "猫头鹰"
                                      << "老虎" << 2;
        // Empty text stores 0 although unknown text such as 狮子 stores 4, so clearing the field
        // differs from typing something unlisted.
        QTest::newRow("trait empty text") << K::Trait << QVariant(-1) << "变色龙"
                                          << "" << 0;
        QTest::newRow("trait other text") << K::Trait << QVariant("x") << "变色龙"
                                          << "狮子" << 4;
        // Unlike the trait, an out-of-range trade method displays as empty instead of falling back
        // to a listed text.
        QTest::newRow("trade method out of range") << K::TradeMethod << QVariant(4) << ""
                                                   << "综合" << 3;
        QTest::newRow("trade method other text") << K::TradeMethod << QVariant(0) << "短线"
                                                 << "x" << 0;
        QTest::newRow("marketing stage") << K::Mo << QVariant(2) << "收网"
                                         << "结束" << 3;
        QTest::newRow("market class") << K::MarketType << QVariant(5) << "服务鱼"
                                      << "入金鱼" << 4;
        QTest::newRow("market class out of range") << K::MarketType << QVariant(6) << ""
                                                   << "" << 0;
        QTest::newRow("goods kind") << K::PGoodsType << QVariant(3) << "金融"
                                    << "能化" << 2;
        QTest::newRow("yes") << K::YesNo << QVariant(1) << "是"
                             << "是" << 1;
        QTest::newRow("no, other text") << K::YesNo << QVariant(0) << "否"
                                        << "也许" << 0;
        QTest::newRow("profit") << K::IfTrade << QVariant(1) << "盈"
                                << "亏" << 0;
        // This kind runs opposite to YesNo: 1 displays as 否 and 是 stores 0. Swapping the two kinds
        // would silently reverse the meaning of stored data.
        QTest::newRow("inverted: 1 is no") << K::IfVornex << QVariant(1) << "否"
                                           << "是" << 0;
        QTest::newRow("inverted: 0 is yes") << K::IfVornex << QVariant(0) << "是"
                                            << "否" << 1;
        // Empty text stores 0 here too, and with the inverted codes 0 reads back as 是, not as 否.
        QTest::newRow("inverted null") << K::IfVornex << null << ""
                                       << "" << 0;
    }
    void codeText() {
        QFETCH(TCodeKind, kind);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(int, stores);
        // QCOMPARE leaves the function on a mismatch, so when the display check fails the storing
        // check of that row is not run.
        QCOMPARE(CodeText(kind).GetText(stored), shown);
        QCOMPARE(CodeText(kind).SetText(typed), stores);
    }

    // Coded fields of the module's datasets convert in both directions; a new customer shows
    // "是" for the service and "亏" for profit.
    void codedFields() {
        // The joined ibteach column comes from t_operator, while the rest of the row belongs to
        // t_customer. That makes it possible to see which table a post writes to.
        const auto customers = F->DataSet("adqCustomer");
        TDataSet& c = *customers;
        c.SetSql(QStringLiteral("SELECT c.*, o.IBTeach AS ibteach FROM t_customer c"
                                " JOIN t_operator o ON o.OperID = c.OperID WHERE c.No = ?"),
                 {2});
        QVERIFY(c.Open());
        const QStringList fields{"Sex",          "Property",   "Trait",   "TradeMethod",
                                 "Mo",           "MarketType", "IfTrade", "IfVornex",
                                 "IfCapiManage", "IfStock",    "ibteach"};
        QStringList shown;
        for (const QString& field : fields)
            shown << c.Text(0, field);
        // The texts follow the order of fields above. IfVornex shows 否, so the row holds 1 at this
        // point, and the 0 found after the post is a real change.
        QCOMPARE(shown, (QStringList{"女", "个人", "", "波段", "", "开户鱼", "亏", "否", "是", "否",
                                     "是"}));
        QVERIFY(c.Edit());
        QVERIFY(c.SetFieldText("IfVornex", "是"));
        QVERIFY(c.SetFieldText("Trait", "变色龙"));
        QVERIFY(c.SetFieldText("ibteach", "否")); // the account's column is not written
        QVERIFY2(c.Post(), qPrintable(c.LastError()));
        QCOMPARE(F->Column("SELECT IfVornex || ',' || Trait FROM t_customer WHERE No = 2"),
                 QStringList{"0,4"});
        // Setting ibteach to 否 was accepted and the post succeeded, but the account's row still
        // holds 1.
        QCOMPARE(F->Column("SELECT IBTeach FROM t_operator WHERE OperID = 'kh02'"),
                 QStringList{"1"});
        // The new row is checked twice: as text before the post, then as stored codes. 是 becomes 0
        // for IfVornex, 亏 becomes 0 for IfTrade and 男 becomes 1 for Sex, which concatenates to
        // 001.
        QVERIFY(c.Append());
        for (const auto& [field, text] :
             {std::pair{"IfVornex", "是"}, {"IfTrade", "亏"}, {"Sex", "男"}, {"CustName", "新"}})
            QVERIFY(c.SetFieldText(field, text));
        QCOMPARE(c.FieldText("IfVornex"), QStringLiteral("是"));
        QCOMPARE(c.FieldText("IfTrade"), QStringLiteral("亏"));
        QVERIFY(c.Post());
        QCOMPARE(
            F->Column("SELECT IfVornex || IfTrade || Sex FROM t_customer WHERE CustName = '新'"),
            QStringList{"001"});
        // Field names match whatever their letter case. The comparison is by address, so CodeText
        // must keep returning the same object for a kind.
        const auto report = F->DataSet("adqTraceList");
        QCOMPARE(report->FieldCode("MARKETTYPE"), &CodeText(TCodeKind::MarketType));
        const auto accounts = F->DataSet("adtTOperator");
        QCOMPARE(accounts->FieldCode("opersex"), &CodeText(TCodeKind::Sex));
        QCOMPARE(F->DataSet("adqWriter")->FieldCode("PGoodsType"),
                 &CodeText(TCodeKind::PGoodsType));
    }

    // Matching is on whole items: 2 is not found in 0,21. Commas and blanks both separate, and
    // double quotes keep a blank inside an item.
    void inCommaList_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("found");
        QTest::newRow("last item") << "21"
                                   << "0,1,21" << true;
        QTest::newRow("not a part of an item") << "2"
                                               << "0,21" << false;
        QTest::newRow("case ignored") << "cu"
                                      << "CU,al" << true;
        QTest::newRow("blank separates") << "al"
                                         << "cu al" << true;
        QTest::newRow("quotes group") << "a b"
                                      << "\"a b\",c" << true;
        QTest::newRow("quoted item is not split") << "a"
                                                  << "\"a b\",c" << false;
        QTest::newRow("empty list") << "0"
                                    << "" << false;
    }
    void inCommaList() {
        QFETCH(QString, code);
        QFETCH(QString, list);
        QFETCH(bool, found);
        QCOMPARE(InCommaList(code, list), found);
    }

    void goodsNames_data() {
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("names");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("unknown") << "zz"
                                 << "";
        // The input order m, IF, ag comes out as ag, IF, m, so the names cannot be paired with the
        // codes by position.
        QTest::newRow("goods table order, not the list's") << "m,IF,ag"
                                                           << "白银,沪深300,豆粕";
        QTest::newRow("unknown dropped, case ignored") << "CU,zz"
                                                       << "铜";
    }
    void goodsNames() {
        QFETCH(QString, codes);
        QFETCH(QString, names);
        QCOMPARE(GoodsCodesToNames(codes), names);
    }

    void dateTexts_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("iso with ms")
            << QVariant("2024-03-15T09:05:00.000") << "2024-03-15 09:05:00";
        QTest::newRow("space") << QVariant("2024-03-15 09:05:07") << "2024-03-15 09:05:07";
        // A midnight time is dropped from the text, so a value stored with 00:00:00 looks the same
        // as one stored as a date only.
        QTest::newRow("midnight shows the day")
            << QVariant("2024-03-15T00:00:00.000") << "2024-03-15";
        QTest::newRow("date only") << QVariant("2024-03-15") << "2024-03-15";
        QTest::newRow("a date-time value")
            << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4))) << "2024-01-02 03:04:00";
        // A string of digits such as a phone number must not be taken for a date; it ends as empty
        // text.
        QTest::newRow("not a date") << QVariant("13900000001") << "";
    }
    void dateTexts() {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(DateTimeText(ToDateTime(value)), text);
    }

    // Three clicks on one title: ascending, descending, ascending, one marker each time; a click
    // on another title moves the marker.
    void titleClickOrder() {
        // The same list goes through every call because SortByColumn changes the titles in place,
        // and the next direction depends on the clicks before it.
        QList<TGridColumn> columns{{"Moneys", "资金量"}, {"CustName", "客户姓名"}};
        QCOMPARE(SortByColumn(columns, 0), Qt::AscendingOrder);
        QCOMPARE(columns[0].Title, QStringLiteral("↑资金量"));
        QCOMPARE(SortByColumn(columns, 0), Qt::DescendingOrder);
        QCOMPARE(columns[0].Title, QStringLiteral("↓资金量"));
        QCOMPARE(SortByColumn(columns, 0), Qt::AscendingOrder);
        QCOMPARE(columns[0].Title, QStringLiteral("↑资金量"));
        QCOMPARE(SortByColumn(columns, 1), Qt::AscendingOrder);
        QCOMPARE(columns[0].Title, QStringLiteral("资金量"));
        QCOMPARE(columns[1].Title, QStringLiteral("↑客户姓名"));
        // Column 0 was ascending when the click on column 1 took its marker away. Coming back
        // starts at ascending again instead of continuing to descending.
        QCOMPARE(SortByColumn(columns, 0), Qt::AscendingOrder);
        QCOMPARE(columns[1].Title, QStringLiteral("客户姓名"));
    }

    // A follow-up is appended, edited by the key it was read with, and a refused write keeps
    // the record being edited with what was typed.
    void posting() {
        const auto traces = F->DataSet("adqCustTrace");
        TDataSet& t = *traces;
        t.SetSql(
            QStringLiteral("SELECT * FROM t_custtrace WHERE CustNo = ? ORDER BY tracedate DESC"),
            {4});
        QVERIFY(t.Open());
        QCOMPARE(t.RecordCount(), 0);
        QVERIFY(!t.Edit()); // no current row
        QVERIFY(t.Append());
        QVERIFY(t.SetFieldValue("CustNo", 4));
        // The time is midnight on purpose: after the reopen below, the field must read 2024-05-01
        // with no time part.
        QVERIFY(t.SetFieldValue("tracedate", QDateTime(QDate(2024, 5, 1), QTime(0, 0))));
        QVERIFY(t.SetFieldText("tracecont", "第一次联系"));
        QVERIFY2(t.Post(), qPrintable(t.LastError()));
        QCOMPARE(t.State(), TDataSetState::Browse);
        const QString no = t.LastKey().toString();
        QCOMPARE(F->Column("SELECT MAX(No) FROM t_custtrace"), QStringList{no});
        // The reopen loads the posted row, which gives Edit a current row and a key to update by.
        QVERIFY(t.Open());
        QCOMPARE(t.Text(0, "tracedate"), QStringLiteral("2024-05-01"));
        // The trigger makes the database itself refuse one particular content, so the failure
        // comes from the server side of Post and its message has to reach LastError.
        F->Run({"CREATE TRIGGER refuse BEFORE UPDATE ON t_custtrace WHEN NEW.tracecont = '坏'"
                " BEGIN SELECT RAISE(ABORT, 'content refused'); END"});
        QVERIFY(t.Edit());
        QVERIFY(t.SetFieldText("tracecont", "坏"));
        QVERIFY(!t.Post());
        QVERIFY2(t.LastError().contains("content refused"), qPrintable(t.LastError()));
        QCOMPARE(t.State(), TDataSetState::Edit);
        QCOMPARE(t.FieldText("tracecont"), QStringLiteral("坏"));
        // No second Edit is needed: the refused post left the dataset in the Edit state, so
        // correcting the text and posting again is enough.
        QVERIFY(t.SetFieldText("tracecont", "好"));
        QVERIFY(t.Post());
        QCOMPARE(F->Column("SELECT tracecont FROM t_custtrace WHERE No = " + no),
                 QStringList{"好"});
        // Cancel returns to the row as last opened, not as last posted. The database already holds
        // 好, but without a reopen the field shows 第一次联系 again.
        QVERIFY(t.Edit());
        QVERIFY(t.SetFieldText("tracecont", "放弃"));
        t.Cancel();
        QCOMPARE(t.FieldText("tracecont"), QStringLiteral("第一次联系")); // the row as read
        QVERIFY(!t.SetFieldText("tracecont", "x"));                       // not editing
        // A failed Open must not leave the former rows on display: the dataset ends inactive with
        // a row count of 0.
        t.SetSql(QStringLiteral("SELECT nothing FROM nowhere"));
        QVERIFY(!t.Open());
        QVERIFY(!t.Active());
        QCOMPARE(t.rowCount(), 0);
    }

    // Closing the connection closes every window's dataset, except while a window keeps it open.
    void connectionLife() {
        TdmMain& dm = F->Dm();
        const auto goods = F->DataSet("adqGoods");
        goods->SetSql(GoodsSql());
        QVERIFY(goods->Open());
        // Any QObject can hold the connection open; its lifetime is the hold. While it exists,
        // Close leaves both the connection and the open dataset as they are.
        auto* holder = new QObject;
        dm.KeepOpen(holder);
        dm.Close();
        QVERIFY(dm.Connected());
        QVERIFY(goods->Active());
        // Destroying the holder ends its hold, so the Close that follows takes effect and the
        // dataset goes inactive with the connection.
        delete holder;
        dm.Close();
        QVERIFY(!dm.Connected());
        QVERIFY(!goods->Active());
        // Written while the connection is closed, so that the next Open works from the changed
        // path.
        TIniFile(PathInfo().ConfigFile())
            .WriteString("Database", "Database", F->Dir() + "/missing.db");
        QVERIFY(!dm.Open());
        // SQLite normally creates a database file that does not exist. A mistyped path has to fail
        // instead of leaving an empty database behind.
        QVERIFY(!QFile::exists(F->Dir() + "/missing.db"));
    }

    // Text values are wrapped in braces so that a semicolon or equals sign inside them does not
    // end the value. A closing brace within a value is doubled, so w}d is written w}}d. The port
    // stays bare, and an empty database name leaves its part out altogether.
    void connectionString() {
        TdmMain& dm = F->Dm();
        dm.OdbcDriver = QStringLiteral("FreeTDS");
        dm.Server = QStringLiteral("10.0.0.5");
        dm.Port = 1369;
        dm.User = QStringLiteral("vx");
        dm.Password = QStringLiteral("p;w}d=1");
        dm.Database = QString();
        QCOMPARE(dm.ConnectionString(),
                 QStringLiteral("DRIVER={FreeTDS};SERVER={10.0.0.5};PORT=1369;UID={vx};"
                                "PWD={p;w}}d=1};"));
    }

    // The same search and writes through QODBC and the SQLite ODBC driver: bound values, the
    // goods function loaded as an extension, a refused statement's message, a missing file.
    void odbc() {
        // The driver settings go into the file before the second data module is opened. The
        // fixture's own module remains, and is used further down to read back what the ODBC
        // connection wrote.
        TIniFile ini(PathInfo().ConfigFile());
        ini.WriteString("Database", "Driver", "QODBC");
        ini.WriteString("Database", "OdbcDriver", "SQLite3");
        TdmMain dm;
        // The extension path has to be set before Open. The existence check that follows separates
        // a library that was not built from a connection that fails.
        dm.SqliteExtension = qEnvironmentVariable("VX_BIN_DIR") + "/libvx_sqlite_goods.so";
        QVERIFY(QFile::exists(dm.SqliteExtension));
        QVERIFY2(dm.Open(), qPrintable(dm.LastError()));
        QCOMPARE(dm.adcVXdb().driverName(), QStringLiteral("QODBC"));
        QVERIFY(dm.Dialect().IsSqlite() && dm.Dialect().ReadsWhole());
        // The user is set before the query is built, since LoginValues is handed to its
        // constructor.
        TBackOfficeFixture::SetUser("kf01", 3, "01");
        TCustomerQuery query(LoginValues(), dm.Dialect());
        TCustomerSearch s;
        s.CustText = QStringLiteral("王_");
        s.Goods = QStringLiteral("AG");
        s.DateType = 0;
        // Start and end are the same day, and a row is still found, so the range includes its end
        // date.
        s.Start = s.End = QDate(2024, 3, 12);
        QVERIFY(query.Search(s, nullptr));
        // With no parent given, the unique_ptr owns the dataset. It is declared after dm and so
        // destroyed before it, while the connection still exists.
        const std::unique_ptr<TDataSet> customers(dm.NewDataSet("adqCustomer", nullptr));
        customers->SetSql(query.ListSql());
        QVERIFY2(customers->Open(), qPrintable(customers->LastError()));
        QCOMPARE(OperIds(*customers), QSet<QString>{"kh03"});
        QCOMPARE(customers->Text(0, "bopername"), QStringLiteral("顾问小吴"));
        QString error;
        {
            // The cast picks the constructor that takes a result, since the default one would
            // attach the query to Qt's default connection. The block ends the query, and with it
            // any open cursor, before the inserts below.
            QSqlQuery totals(static_cast<QSqlResult*>(nullptr));
            QVERIFY2(RunQuery(totals, dm.adcVXdb(), query.TotalsSql(), &error), qPrintable(error));
            QCOMPARE(TCustomerQuery::ReadTotals(totals).Moneys.toInt(), 200);
        }

        const std::unique_ptr<TDataSet> traces(dm.NewDataSet("adqCustTrace", nullptr));
        TDataSet& t = *traces;
        t.SetSql(QStringLiteral("SELECT * FROM t_custtrace WHERE CustNo = ?"), {3});
        QVERIFY(t.Open());
        QVERIFY(t.Append());
        QVERIFY(t.SetFieldValue("CustNo", 3));
        QVERIFY(t.SetFieldText("tracecont", "经由ODBC"));
        QVERIFY2(t.Post(), qPrintable(t.LastError()));
        // The new key must come back through ODBC as well, because the check below finds the row
        // by it.
        QVERIFY(t.LastKey().toInt() > 0);
        QCOMPARE(
            F->Column("SELECT tracecont FROM t_custtrace WHERE No = " + t.LastKey().toString()),
            QStringList{"经由ODBC"});
        // The failure must name the table, which shows that the driver's own message is passed on
        // in error.
        QVERIFY(!ExecSql(dm.adcVXdb(),
                         {QStringLiteral("INSERT INTO no_such_table VALUES (?)"), {1}}, &error));
        QVERIFY2(error.contains("no_such_table"), qPrintable(error));

        // A separate module is used here, so dm keeps its working connection while the path in the
        // file is changed.
        TdmMain missing;
        ini.WriteString("Database", "Database", F->Dir() + "/missing.db");
        QVERIFY(!missing.Open());
        QVERIFY(!QFile::exists(F->Dir() + "/missing.db"));
    }
};

// Runs without a GUI application, so nothing in these tests may need widgets. The moc include
// after it is required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TstBackofficeData)
#include "tst_backoffice_data.moc"
