// Formatted instructions without a window: the readable and the machine-readable form, the key
// filter, prices that are no numbers, and the goods table of the dictionary database.

#include "TestDict.h"
#include "tools/uCurrency.h"
#include "tools/uGoodsTable.h"
#include "tools/uZhiLinText.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Contract, position size, entry, stop and target stay empty here, so each test sets just the
// values it is about.
TZhiLinFields Copper() {
    TZhiLinFields f;
    f.GoodsCode = QStringLiteral("cu");
    f.GoodsName = QStringLiteral("铜");
    f.Unit = QStringLiteral("5");
    f.OpenClose = QStringLiteral("开仓");
    return f;
}

} // namespace

// Qt Test runs each private slot as a test, except that forms_data() is paired with forms() by its
// suffix and supplies its rows; renaming one without the other breaks the link.
class TstToolsZhiLin : public QObject {
    Q_OBJECT
private slots:
    void forms_data();
    void forms();
    void keyFilter();
    void pricesThatAreNoNumbers();
    void goodsTable();
    void goodsTableFailures();
    void installedDictionary();
};

// Values in a row are matched to columns by position: six inputs, then the two expected texts. A
// new column needs a value at the same place in every row.
void TstToolsZhiLin::forms_data() {
    QTest::addColumn<QString>("heYue");
    QTest::addColumn<QString>("cangwei");
    QTest::addColumn<QString>("jin");
    QTest::addColumn<QString>("sun");
    QTest::addColumn<QString>("ying");
    QTest::addColumn<QString>("openClose");
    QTest::addColumn<QString>("readable");
    QTest::addColumn<QString>("machine");
    // Entry 70000 lies above stop 69500, which gives 多头. The direction and the percent sign appear
    // in the readable form only.
    QTest::newRow("all fields, long")
        << "2405"
        << "30"
        << "70000"
        << "69500"
        << "71000"
        << "开仓"
        << "铜,合约:2405,仓位:30%,进场点:70000,止损点:69500,止盈点:71000,多头,开仓"
        << "交易品种代码=cu,交易品种=铜,交易单位=5,合约=2405,仓位=30,进场点=70000,止损点=69500,"
           "止盈点=71000,开仓";
    // Entry 69500 is below stop 70000, hence 空头. An empty position size or target drops out
    // together with its label, leaving no empty pair behind.
    QTest::newRow("short, closing")
        << "2405"
        << ""
        << "69500"
        << "70000"
        << ""
        << "平仓"
        << "铜,合约:2405,进场点:69500,止损点:70000,空头,平仓"
        << "交易品种代码=cu,交易品种=铜,交易单位=5,合约=2405,进场点=69500,止损点=70000,平仓";
    // Long needs an entry strictly above the stop, so 700 against 700 falls to the short side.
    QTest::newRow("entry equal to stop counts as short")
        << ""
        << ""
        << "700"
        << "700"
        << ""
        << "开仓"
        << "铜,进场点:700,止损点:700,空头,开仓"
        << "交易品种代码=cu,交易品种=铜,交易单位=5,进场点=700,止损点=700,开仓";
    QTest::newRow("no stop: no direction")
        << "2405"
        << "30"
        << "70000"
        << ""
        << ""
        << "开仓"
        << "铜,合约:2405,仓位:30%,进场点:70000,开仓"
        << "交易品种代码=cu,交易品种=铜,交易单位=5,合约=2405,仓位=30,进场点=70000,开仓";
    // An entry of one blank counts as not given: it raises no error, prints no label and leaves
    // the direction undecided.
    QTest::newRow("no entry: no direction")
        << ""
        << ""
        << " "
        << "69500"
        << ""
        << "开仓"
        << "铜,止损点:69500,开仓"
        << "交易品种代码=cu,交易品种=铜,交易单位=5,止损点=69500,开仓";
    QTest::newRow("optional values are trimmed")
        << " 2405 "
        << " 30"
        << "70000 "
        << " 69500"
        << ""
        << "开仓"
        << "铜,合约:2405,仓位:30%,进场点:70000,止损点:69500,多头,开仓"
        << "交易品种代码=cu,交易品种=铜,交易单位=5,合约=2405,仓位=30,进场点=70000,止损点=69500,"
           "开仓";
}

void TstToolsZhiLin::forms() {
    TZhiLinFields f = Copper();
    QFETCH(QString, heYue);
    QFETCH(QString, cangwei);
    QFETCH(QString, jin);
    QFETCH(QString, sun);
    QFETCH(QString, ying);
    QFETCH(QString, openClose);
    f.HeYue = heYue;
    f.Cangwei = cangwei;
    f.Jin = jin;
    f.Sun = sun;
    f.Ying = ying;
    f.OpenClose = openClose;
    // An empty string means the fields are valid; blanks around a number and omitted values must
    // pass too.
    QCOMPARE(ZhiLinFieldsError(f), QString());
    QTEST(BuildZhiLin(f), "readable");
    QTEST(BuildHeYue(f), "machine");
}

void TstToolsZhiLin::keyFilter() {
    // Backspace has to pass or typing could not be corrected. Blanks pass as well, so the filter
    // alone cannot guarantee a number.
    for (QChar key : {u'0', u'5', u'9', u' ', u'\b'})
        QVERIFY(ZhiLinKeyAccepted(key));
    // Prices here are whole numbers: the decimal point is refused like any other key.
    for (QChar key : {u'.', u'a', u'-', u',', u'='})
        QVERIFY(!ZhiLinKeyAccepted(key));
}

void TstToolsZhiLin::pricesThatAreNoNumbers() {
    TZhiLinFields f = Copper();
    // A blank inside the digits gets through the key filter, unlike blanks at the ends it is not
    // trimmed away, and the field check has to catch it.
    f.Jin = QStringLiteral("700 50");
    f.Sun = QStringLiteral("700");
    QCOMPARE(ZhiLinFieldsError(f), QStringLiteral("进场点“700 50”不是有效的数字！"));
    f.Jin = QStringLiteral("70050");
    f.Sun = QStringLiteral("7 00");
    QCOMPARE(ZhiLinFieldsError(f), QStringLiteral("止损点“7 00”不是有效的数字！"));
    // 头 occurs in both 多头 and 空头, so its absence rules out either direction when the stop cannot
    // be read as a number.
    QVERIFY(!BuildZhiLin(f).contains(QStringLiteral("头")));
}

void TstToolsZhiLin::goodsTable() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Dict.mdb"));
    MakeTestDictionary(file);
    const TGoodsTable table(file);
    QCOMPARE(table.Error(), QString());
    QStringList belongs;
    for (const TGoodsItem& item : table.Items())
        belongs << item.Belong;
    // By exchange, although the rows were stored with the exchanges mixed.
    QCOMPARE(belongs,
             (QStringList{QStringLiteral("上海期货交易所"), QStringLiteral("上海期货交易所"),
                          QStringLiteral("大连商品交易所")}));
    QCOMPARE(table.Items().last().TypeEN, QStringLiteral("c"));
    const TGoodsItem* cu = table.Find(QStringLiteral("cu"));
    // QVERIFY leaves the test function on a null pointer, which protects the dereferences below.
    QVERIFY(cu);
    QCOMPARE(cu->Type, QStringLiteral("铜"));
    QCOMPARE(cu->Unit, QStringLiteral("5"));
    QCOMPARE(cu->Belong, QStringLiteral("上海期货交易所"));
    // Lookup by code is case-sensitive: "cu" is found, "CU" is not.
    QVERIFY(!table.Find(QStringLiteral("CU")));
}

void TstToolsZhiLin::goodsTableFailures() {
    QTemporaryDir dir;
    const TGoodsTable missing(dir.filePath(QStringLiteral("none.mdb")));
    QVERIFY(missing.Items().isEmpty());
    QVERIFY(missing.Error().contains(QStringLiteral("none.mdb")));
    const QString empty = dir.filePath(QStringLiteral("empty.mdb"));
    {
        // The inner scope destroys the connection handle and the query before removeDatabase(),
        // which Qt requires; otherwise it warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("e"));
        db.setDatabaseName(empty);
        db.open();
        // The table exists but has only two columns, so loading must report an error instead of
        // passing for an empty list.
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t_goods (TypeEN text, Type text)"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("e"));
    const TGoodsTable partial(empty);
    QVERIFY(partial.Items().isEmpty());
    QVERIFY(!partial.Error().isEmpty());
}

void TstToolsZhiLin::installedDictionary() {
    // Depends on VX_BIN_DIR; when it is unset the path shrinks to "/Data/Dict.mdb".
    const TGoodsTable table(qEnvironmentVariable("VX_BIN_DIR") + QStringLiteral("/Data/Dict.mdb"));
    QCOMPARE(table.Error(), QString());
    QSet<QString> exchanges;
    for (const TGoodsItem& item : table.Items()) {
        exchanges << item.Belong;
        // The trade model divides by the unit.
        const auto unit = TCurr::Parse(item.Unit);
        // The parse result is tested before it is dereferenced, and a failure prints the code of
        // the offending goods.
        QVERIFY2(unit && unit->Sign() > 0, qPrintable(item.TypeEN));
    }
    // The set drops repeats, so this counts distinct exchanges, not goods.
    QCOMPARE(exchanges.size(), 4);
    QVERIFY(table.Find(QStringLiteral("cu")));
}

QTEST_GUILESS_MAIN(TstToolsZhiLin)
#include "tst_tools_zhilin.moc"
