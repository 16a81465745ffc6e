// Formatted instructions without a window: the readable and the machine-readable form, the
// rules an instruction must pass before it goes out, and the goods table of the dictionary
// database.

#include "TestDict.h"
#include "tools/uCurrency.h"
#include "tools/uGoodsTable.h"
#include "tools/uZhiLinRules.h"
#include "tools/uZhiLinText.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <utility>

namespace {

// Base for the rows of both instruction tables. The contract, share and prices stay empty here,
// and the open/close value is replaced as well once Fetched copies the row's columns over it.
TZhiLinFields Copper() {
    TZhiLinFields f;
    f.GoodsCode = QStringLiteral("cu");
    f.GoodsName = QStringLiteral("铜");
    f.Unit = QStringLiteral("5");
    f.OpenClose = QStringLiteral("开仓");
    return f;
}

// The dialog's fields, by column.
constexpr std::pair<const char*, QString TZhiLinFields::*> FieldColumns[] = {
    {"heYue", &TZhiLinFields::HeYue}, {"cangwei", &TZhiLinFields::Cangwei},
    {"jin", &TZhiLinFields::Jin},     {"sun", &TZhiLinFields::Sun},
    {"ying", &TZhiLinFields::Ying},   {"openClose", &TZhiLinFields::OpenClose}};

// The columns are added in the order of FieldColumns, and a data row must stream its values in
// that same order: contract, share, entry, stop, target, open/close.
void AddFieldColumns() {
    for (const auto& [column, field] : FieldColumns)
        QTest::addColumn<QString>(column);
}

// Copper with the fields of the current data row.
TZhiLinFields Fetched() {
    // QFETCH needs a column name fixed in the source, so the loop asks qData by name instead. It
    // returns a pointer to the row's stored value, and the cast holds only because AddFieldColumns
    // declares these columns as QString.
    TZhiLinFields f = Copper();
    for (const auto& [column, field] : FieldColumns)
        f.*field = *static_cast<const QString*>(QTest::qData(column, QMetaType::QString));
    return f;
}

// Goods as the dictionary gives them; the last two from a dictionary without ticks.
const TGoodsItem* Goods(const QString& Code) {
    // Static because callers keep pointers into the list: TZhiLinRules is built from such a
    // pointer after Goods has returned. The values stand in the order code, name, unit, exchange,
    // tick.
    static const QList<TGoodsItem> goods = {
        {"cu", "铜", "5", "上海期货交易所", "10"},
        {"au", "黄金", "1000", "上海期货交易所", "0.02"},
        {"MA", "甲醇", "10", "郑州商品交易所", "1"},
        {"T", "10年期国债", "10000", "中国金融期货交易所", "0.005"},
        {"old-cu", "铜", "5", "上海期货交易所", ""},
        {"old-IF", "沪深300股指", "300", "中国金融期货交易所", ""}};
    for (const TGoodsItem& g : goods)
        if (g.TypeEN == Code)
            return &g;
    // An unknown code gives null, and so does the empty one. The rows "no goods" and "no goods
    // yet" rely on this to test the rules without any goods.
    return nullptr;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot ending in _data fills the table for the test of the same name, which then runs once per
// row.
class TstToolsZhiLin : public QObject {
    Q_OBJECT
private slots:
    void forms_data();
    void forms();
    void refusals_data();
    void refusals();
    void typing_data();
    void typing();
    void goodsTable();
    void goodsTableFailures();
    void installedDictionary();
};

// Each row holds the six dialog fields and then the two expected texts. The direction is not an
// input: it follows from entry and stop, so 70000 over 69500 reads 多头. Only the readable form
// states it.
void TstToolsZhiLin::forms_data() {
    AddFieldColumns();
    QTest::addColumn<QString>("readable");
    QTest::addColumn<QString>("machine");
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
    // Entry 69500 lies below stop 70000, hence 空头. The empty share and target vanish from both
    // forms together with their labels.
    QTest::newRow("short, closing")
        << "2405"
        << ""
        << "69500"
        << "70000"
        << ""
        << "平仓"
        << "铜,合约:2405,进场点:69500,止损点:70000,空头,平仓"
        << "交易品种代码=cu,交易品种=铜,交易单位=5,合约=2405,进场点=69500,止损点=70000,平仓";
    // Only an entry strictly above the stop reads as long, so 700 against 700 falls to the short
    // side. The builders just format; whether such an instruction may go out is for the rules to
    // decide.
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
    // The entry is a single blank, not an empty string. It must count as missing, or an entry
    // label with nothing behind it would appear and a direction would be derived from it.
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

// Both forms are built from the same fields, so a row also shows that they leave out the same
// empty values.
void TstToolsZhiLin::forms() {
    const TZhiLinFields f = Fetched();
    QTEST(BuildZhiLin(f), "readable");
    QTEST(BuildHeYue(f), "machine");
}

// An empty refusal means the instruction may go out. Unlike in the forms table, the side is given
// here as isLong, because the rules check the prices against a chosen side instead of deriving it.
void TstToolsZhiLin::refusals_data() {
    QTest::addColumn<QString>("goods");
    AddFieldColumns();
    QTest::addColumn<bool>("isLong");
    QTest::addColumn<QString>("refusal");
    const QString opening = QStringLiteral("开仓");
    const QString closing = QStringLiteral("平仓");
    // The values must be streamed in the order the columns were added: goods, the six fields,
    // side, refusal. The UTF-8 conversion is needed for the Chinese refusals, and "" becomes the
    // empty string that stands for no refusal.
    const auto row = [&](const char* Name, const char* Goods, const char* HeYue,
                         const char* Cangwei, const char* Jin, const char* Sun, const char* Ying,
                         const QString& OpenClose, bool IsLong, const char* Refusal) {
        QTest::newRow(Name) << QString::fromUtf8(Goods) << QString::fromUtf8(HeYue)
                            << QString::fromUtf8(Cangwei) << QString::fromUtf8(Jin)
                            << QString::fromUtf8(Sun) << QString::fromUtf8(Ying) << OpenClose
                            << IsLong << QString::fromUtf8(Refusal);
    };
    // What may go out.
    row("long", "cu", "2705", "30", "70000", "69500", "71000", opening, true, "");
    row("short", "cu", "2705", "", "69500", "70000", "68000", opening, false, "");
    row("closing needs no stop", "cu", "2705", "", "70000", "", "", closing, true, "");
    // The tick 0.02 has two decimals, which is what allows 560.52. The number of decimals counts
    // here.
    row("gold to the cent", "au", "2706", "", "560.52", "550.00", "580.2", opening, true, "");
    // Tick 0.005 gives three decimals. The share of 100 is the upper end of the permitted range;
    // the next row has the lower end, 1.
    row("bonds to three decimals", "T", "2703", "100", "108.125", "107.5", "", opening, true, "");
    row("three-digit month in Zhengzhou", "MA", "705", "1", "2500", "2450", "", opening, true, "");
    row("trimmed values", "cu", " 2705 ", " 30", "70000 ", " 69500", "", opening, true, "");
    // Half of 70000 is 35000, and both 35000 and 105000 lie exactly that far from the entry. The
    // limit is inclusive; the rows with 34999 and 105001 are one step beyond it.
    row("stop exactly half away", "cu", "2705", "", "70000", "35000", "105000", opening, true, "");
    // Without a tick the exchange decides the precision: two decimals in Shanghai here, three on
    // the financial exchange in the next row.
    row("no tick: two decimals on a commodity exchange", "old-cu", "2705", "", "70000.25", "69000",
        "", opening, true, "");
    row("no tick: three on the financial one", "old-IF", "2703", "", "3800.125", "3790", "",
        opening, true, "");
    // The goods and the contract.
    row("no goods", "", "2705", "", "70000", "69500", "", opening, true, "请选择交易品种！");
    row("no contract", "cu", " ", "", "70000", "69500", "", opening, true, "请填写交易合约！");
    // Contract and prices each hold two values run together, such as 2703 and 2705. The refusal
    // names the contract, so the contract is checked before the prices and only the first fault is
    // reported.
    row("the trial's instruction", "cu", "27032705", "", "6800068200", "6750067800", "", opening,
        true, "交易合约“27032705”不是铜的合约，请填写四位的年份月份，如2705。");
    // The same 705 passes for MA: the three-digit form depends on the goods' exchange.
    row("three digits outside Zhengzhou", "cu", "705", "", "70000", "69500", "", opening, true,
        "交易合约“705”不是铜的合约，请填写四位的年份月份，如2705。");
    row("month 13", "cu", "2713", "", "70000", "69500", "", opening, true,
        "交易合约“2713”不是铜的合约，请填写四位的年份月份，如2705。");
    // 700 has the permitted length but ends in month 00. The hint offers both lengths here, while
    // the one for copper offers four digits only.
    row("month 00 in Zhengzhou", "MA", "700", "", "2500", "2450", "", opening, true,
        "交易合约“700”不是甲醇的合约，请填写三位或四位的年份月份，如705或2705。");
    row("letters in the contract", "cu", "cu27", "", "70000", "69500", "", opening, true,
        "交易合约“cu27”不是铜的合约，请填写四位的年份月份，如2705。");
    // The position share.
    row("no share", "cu", "2705", "0", "70000", "69500", "", opening, true,
        "仓位应在1%到100%之间！");
    row("more than everything", "cu", "2705", "101", "70000", "69500", "", opening, true,
        "仓位应在1%到100%之间！");
    row("share with a point", "cu", "2705", "30.5", "70000", "69500", "", opening, true,
        "仓位“30.5”不是有效的数字！");
    // Numbers.
    row("no entry", "cu", "2705", "", "", "69500", "", opening, true, "请填写进场点！");
    row("entry zero", "cu", "2705", "", "0", "69500", "", opening, true, "进场点不能为零！");
    row("letters", "cu", "2705", "", "70a00", "69500", "", opening, true,
        "进场点“70a00”不是有效的数字！");
    // Blanks are trimmed at the ends only. Dropping the inner one would turn this into 70050, a
    // price nobody typed.
    row("inner blank", "cu", "2705", "", "700 50", "700", "", opening, true,
        "进场点“700 50”不是有效的数字！");
    row("second decimal point", "au", "2706", "", "560.5.2", "550", "", opening, true,
        "进场点“560.5.2”不是有效的数字！");
    row("negative stop", "cu", "2705", "", "70000", "-69500", "", opening, false,
        "止损点“-69500”不是有效的数字！");
    row("decimals on whole-number goods", "cu", "2705", "", "70000.5", "69500", "", opening, true,
        "进场点“70000.5”超出铜的价格精度：只能是整数！");
    // The message says 黄金 although the fields still carry copper's name from Copper(), so the name
    // must come from the goods handed to the rules.
    row("more decimals than the tick", "au", "2706", "", "560.52", "550.123", "", opening, true,
        "止损点“550.123”超出黄金的价格精度：最多2位小数！");
    row("no tick: more than two decimals", "old-cu", "2705", "", "70000.255", "69000", "", opening,
        true, "进场点“70000.255”超出铜的价格精度：最多2位小数！");
    // Zero is a value, so it gets its own message and not the one for a stop left empty.
    row("stop zero", "cu", "2705", "", "70000", "0", "", opening, true, "止损点不能为零！");
    row("target zero", "cu", "2705", "", "70000", "69500", "0", opening, true, "止盈点不能为零！");
    row("target with letters", "cu", "2705", "", "70000", "69500", "7l000", opening, true,
        "止盈点“7l000”不是有效的数字！");
    // Sides and distances.
    row("opening without a stop", "cu", "2705", "", "70000", "", "71000", opening, true,
        "请填写止损点！");
    row("long, stop above", "cu", "2705", "", "70000", "70500", "71000", opening, true,
        "多头指令的止损点应低于进场点！");
    // Equality is refused too: a long stop has to be strictly below the entry.
    row("long, stop at the entry", "cu", "2705", "", "70000", "70000", "", opening, true,
        "多头指令的止损点应低于进场点！");
    row("short, stop below", "cu", "2705", "", "70000", "69500", "", opening, false,
        "空头指令的止损点应高于进场点！");
    row("long, target below", "cu", "2705", "", "70000", "69500", "69800", opening, true,
        "多头指令的止盈点应高于进场点！");
    row("short, target above", "cu", "2705", "", "70000", "70500", "70800", opening, false,
        "空头指令的止盈点应低于进场点！");
    // Closing waives the need for a stop, not the check of a target that was given; one equal to
    // the entry is on the wrong side.
    row("closing long, target at the entry", "cu", "2705", "", "70000", "", "70000", closing, true,
        "多头指令的止盈点应高于进场点！");
    // 70000 less 34999 is 35001, one more than half the entry. The stop is on the correct side for
    // a long, so the distance alone causes the refusal.
    row("stop more than half away", "cu", "2705", "", "70000", "34999", "", opening, true,
        "止损点与进场点相差超过50%，请检查！");
    row("short stop more than half away", "cu", "2705", "", "70000", "105001", "", opening, false,
        "止损点与进场点相差超过50%，请检查！");
    row("target more than half away", "cu", "2705", "", "70000", "69500", "105001", opening, true,
        "止盈点与进场点相差超过50%，请检查！");
}

// Only the code is replaced for the row's goods; name and unit remain copper's. For the row
// without goods the rules are built from null and must still answer with a refusal.
void TstToolsZhiLin::refusals() {
    QFETCH(QString, goods);
    QFETCH(bool, isLong);
    TZhiLinFields f = Fetched();
    f.GoodsCode = goods;
    const TZhiLinRules rules(Goods(goods));
    QTEST(rules.Refusal(f, isLong ? TZhiLinSide::Long : TZhiLinSide::Short), "refusal");
}

// Typing judges unfinished text, so it is looser than Refusal: price tells whether the text may
// stand in a price field of these goods, whole whether it may stand where only whole numbers go.
void TstToolsZhiLin::typing_data() {
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("price");
    QTest::addColumn<bool>("whole");
    // Empty text passes both, even though Refusal rejects an empty entry, since a field has to be
    // clearable while it is edited.
    QTest::newRow("empty") << "cu"
                           << "" << true << true;
    QTest::newRow("digits") << "cu"
                            << "70000" << true << true;
    QTest::newRow("point on whole-number goods") << "cu"
                                                 << "70000." << false << false;
    // A trailing point is accepted as the start of 560.52. For copper the point itself is refused,
    // as no decimal could follow it.
    QTest::newRow("point begun") << "au"
                                 << "560." << true << false;
    QTest::newRow("the tick's decimals") << "au"
                                         << "560.52" << true << false;
    QTest::newRow("one decimal too many") << "au"
                                          << "560.521" << false << false;
    QTest::newRow("second point") << "au"
                                  << "5.6.0" << false << false;
    QTest::newRow("letter") << "au"
                            << "56a" << false << false;
    QTest::newRow("minus") << "au"
                           << "-5" << false << false;
    QTest::newRow("blank") << "cu"
                           << "70 000" << false << false;
    // Unicode counts this character as a digit, so a check such as QChar::isDigit would let it in.
    // Only 0 to 9 may pass.
    QTest::newRow("full-width digit") << "cu"
                                      << "７" << false << false;
    QTest::newRow("bond") << "T"
                          << "108.125" << true << false;
    QTest::newRow("bond, four decimals") << "T"
                                         << "108.1255" << false << false;
    QTest::newRow("no tick, commodity") << "old-cu"
                                        << "1.255" << false << false;
    QTest::newRow("no tick, financial") << "old-IF"
                                        << "1.255" << true << false;
    // Before goods are chosen the rules hold null, and a price with two decimals can still be
    // typed.
    QTest::newRow("no goods yet") << ""
                                  << "1.25" << true << false;
}

// WholeTyping is static and takes no goods, so the whole column depends on the text alone.
void TstToolsZhiLin::typing() {
    QFETCH(QString, goods);
    QFETCH(QString, text);
    QTEST(TZhiLinRules(Goods(goods)).PriceTyping(text), "price");
    QTEST(TZhiLinRules::WholeTyping(text), "whole");
}

void TstToolsZhiLin::goodsTable() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Dict.mdb"));
    MakeTestDictionary(file);
    const TGoodsTable table(file);
    // Checked first, so that a dictionary that failed to load is reported as such and not as a
    // wrong list of goods.
    QCOMPARE(table.Error(), QString());
    QStringList belongs;
    for (const TGoodsItem& item : table.Items())
        belongs << item.Belong;
    // By exchange, although the rows were stored with the exchanges mixed.
    QCOMPARE(belongs,
             (QStringList{QStringLiteral("上海期货交易所"), QStringLiteral("上海期货交易所"),
                          QStringLiteral("大连商品交易所")}));
    // A failed QCOMPARE leaves the function, so last() is reached only when the list has its three
    // entries.
    QCOMPARE(table.Items().last().TypeEN, QStringLiteral("c"));
    const TGoodsItem* cu = table.Find(QStringLiteral("cu"));
    QVERIFY(cu);
    QCOMPARE(cu->Type, QStringLiteral("铜"));
    QCOMPARE(cu->Unit, QStringLiteral("5"));
    QCOMPARE(cu->Belong, QStringLiteral("上海期货交易所"));
    QCOMPARE(cu->Tick, QStringLiteral("10"));
    // The lookup is case-sensitive: CU must not find cu.
    QVERIFY(!table.Find(QStringLiteral("CU")));
}

// A failed load must leave no goods and a reason in Error(), both for a file that does not exist
// and for one whose goods table lacks columns.
void TstToolsZhiLin::goodsTableFailures() {
    QTemporaryDir dir;
    const TGoodsTable missing(dir.filePath(QStringLiteral("none.mdb")));
    QVERIFY(missing.Items().isEmpty());
    QVERIFY(missing.Error().contains(QStringLiteral("none.mdb")));
    const QString empty = dir.filePath(QStringLiteral("empty.mdb"));
    {
        // The inner block ends the lifetime of the connection object before removeDatabase is
        // called; Qt requires that no QSqlDatabase or query still uses the connection then.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("e"));
        db.setDatabaseName(empty);
        db.open();
        // The table exists but has neither unit, exchange nor tick, and no rows.
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t_goods (TypeEN text, Type text)"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("e"));
    const TGoodsTable partial(empty);
    QVERIFY(partial.Items().isEmpty());
    QVERIFY(!partial.Error().isEmpty());
}

// Checks the dictionary below the directory named by VX_BIN_DIR rather than a generated one. If
// the variable is unset, the path starts at /Data.
void TstToolsZhiLin::installedDictionary() {
    const TGoodsTable table(qEnvironmentVariable("VX_BIN_DIR") + QStringLiteral("/Data/Dict.mdb"));
    QCOMPARE(table.Error(), QString());
    QSet<QString> exchanges;
    for (const TGoodsItem& item : table.Items()) {
        exchanges << item.Belong;
        // The trade model divides by the unit.
        const auto unit = TCurr::Parse(item.Unit);
        // The first operand guards the dereference when the unit does not parse, and the goods
        // code is printed to show which entry failed.
        QVERIFY2(unit && unit->Sign() > 0, qPrintable(item.TypeEN));
        // Prices are checked in the tick's precision.
        const auto tick = TCurr::Parse(item.Tick);
        // An empty tick, which the rules tolerate by falling back on the exchange, is not accepted
        // in this dictionary.
        QVERIFY2(tick && tick->Sign() > 0, qPrintable(item.TypeEN));
    }
    // Counts distinct spellings, so one exchange written in two ways would raise the number. It
    // also fails for an empty table, for which the loop above would have checked nothing.
    QCOMPARE(exchanges.size(), 4);
    QVERIFY(table.Find(QStringLiteral("cu")));
    QCOMPARE(TZhiLinRules(table.Find(QStringLiteral("cu"))).Decimals(), 0);
    QCOMPARE(TZhiLinRules(table.Find(QStringLiteral("au"))).Decimals(), 2);
    QCOMPARE(TZhiLinRules(table.Find(QStringLiteral("TF"))).Decimals(), 3);
}

// Runs on a QCoreApplication, so no display is needed. The moc include below it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstToolsZhiLin)
#include "tst_tools_zhilin.moc"
