// The trade model without a window: fixed-point reading and writing, "执行" (take-profit, lots,
// exit time, order text) with its conversion and arithmetic errors, leaving fields, a received
// instruction, the saved settings and the once-per-window reminder.

#include "shell/uIniFile.h"
#include "tools/uCurrency.h"
#include "tools/uTradeModel.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A model with the settings of a typical user and the goods copper (unit 5).
TTradeModel Model() {
    // Only the settings and the goods are filled; prices, entry time and results stay empty. With
    // 100000 capital, a stop share of 1 percent and unit 5, a 50-point stop gives 100000 * 1 / (5
    // * 50 * 100) = 4 lots, the figure many cases below expect.
    TTradeModel m;
    m.GoodsCode = QStringLiteral("cu");
    m.GoodsName = QStringLiteral("铜");
    m.Heyue = QStringLiteral("2405");
    m.Unit = QStringLiteral("5");
    m.Captial = QStringLiteral("100000");
    m.Scale = QStringLiteral("1");
    m.Scale2 = QStringLiteral("2");
    m.Time = QStringLiteral("40");
    return m;
}

// Assigning Go and GoQuit as plain fields does not refresh X, so the distance is recomputed here
// by hand. Both prices go in first, because the distance needs the two together: 3550 and 3500
// give "50".
void SetPrices(TTradeModel& M, const QString& Go, const QString& Stop) {
    M.Go = Go;
    M.GoQuit = Stop;
    M.UpdateStopDistance();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot ending in _data
// first to supply the rows for the slot of the same name.
class TstToolsTrade : public QObject {
    Q_OBJECT
private slots:
    void currencyText_data();
    void currencyText();
    void currencyTruncatesTowardZero();
    void run_data();
    void run();
    void runNeedsEntryAndStop();
    void orderTextFromReceivedInstruction_data();
    void orderTextFromReceivedInstruction();
    void leavingFields_data();
    void leavingFields();
    void stopDistance();
    void settingsRoundTrip();
    void reminderFiresOnceAtTheExitMinute();
    void keyFilterAndCaptions();
};

// A rejected text is marked with QString(), which is null, and not with "", which is merely empty.
// The test tells the two apart with isNull(), so a new rejection row has to use QString() as well.
void TstToolsTrade::currencyText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortest"); // null: not a number
    QTest::newRow("whole") << "100000"
                           << "100000";
    QTest::newRow("trailing zeros") << "1.50"
                                    << "1.5";
    QTest::newRow("point only") << "5."
                                << "5";
    QTest::newRow("no whole part") << ".25"
                                   << "0.25";
    QTest::newRow("four decimals") << "3.1416"
                                   << "3.1416";
    // Four decimals are kept and the fifth decides the rounding: 0.00005 becomes 0.0001, while
    // 2.00004 drops back to 2. Reading therefore rounds, unlike the Trunc functions tested below,
    // which cut.
    QTest::newRow("fifth rounds up") << "0.00005"
                                     << "0.0001";
    QTest::newRow("fifth rounds down") << "2.00004"
                                       << "2";
    QTest::newRow("negative") << "-3.20"
                              << "-3.2";
    // Blanks at the ends are dropped before reading, but a blank between digits makes the text
    // invalid, as the "inner blank" row shows.
    QTest::newRow("blanks around") << " 7 "
                                   << "7";
    QTest::newRow("zero") << "0.0000"
                          << "0";
    QTest::newRow("empty") << "" << QString();
    QTest::newRow("blank") << "  " << QString();
    QTest::newRow("letters") << "abc" << QString();
    QTest::newRow("two points") << "1.2.3" << QString();
    QTest::newRow("inner blank") << "35 00" << QString();
    QTest::newRow("sign only") << "-" << QString();
    QTest::newRow("exponent") << "1e3" << QString();
    // Sixteen nines scaled by 10000 for the four decimals would be about 1e20, beyond the 9.22e18
    // a signed 64-bit integer can hold. Such a text has to be refused, not wrapped round to
    // another number.
    QTest::newRow("too large") << "9999999999999999" << QString();
}

void TstToolsTrade::currencyText() {
    QFETCH(QString, text);
    QFETCH(QString, shortest);
    const auto value = TCurr::Parse(text);
    // The presence check comes first, and a failed QCOMPARE leaves the function. The shortest text
    // is then compared only if there is a value, so rejected rows end here.
    QCOMPARE(value.has_value(), !shortest.isNull());
    if (value)
        QCOMPARE(value->ToString(), shortest);
}

void TstToolsTrade::currencyTruncatesTowardZero() {
    // The optional is dereferenced without a check, so this helper may be given only literals that
    // Parse accepts.
    const auto c = [](const char* t) { return *TCurr::Parse(QString::fromLatin1(t)); };
    // 12.5 * 1.5 is 18.75 and is cut to 18. The negative twin below must give -18; rounding down
    // would give -19.
    QCOMPARE(TCurr::TruncProduct(c("12.5"), c("1.5"))->ToString(), QStringLiteral("18"));
    QCOMPARE(TCurr::TruncProduct(c("-12.5"), c("1.5"))->ToString(), QStringLiteral("-18"));
    // The first two arguments are multiplied and then divided by the product of the other three:
    // 100000 * 1 / (5 * 50 * 100) = 4. This is the lot formula, where the final 100 turns the
    // percentage into a share.
    QCOMPARE(TCurr::TruncRatio(c("100000"), c("1"), c("5"), c("50"), 100)->ToString(),
             QStringLiteral("4"));
    // -7 / 2 is -3.5, which is cut to -3 and so moves toward zero for a negative ratio too.
    QCOMPARE(TCurr::TruncRatio(c("-7"), c("1"), c("2"), c("1"), 1)->ToString(),
             QStringLiteral("-3"));
    // A zero divisor gives an empty optional, so callers have to test the result before using it.
    QVERIFY(!TCurr::TruncRatio(c("1"), c("1"), c("0"), c("5"), 100));
    // Products far beyond 64 bits are computed exactly, and results out of range give nothing.
    QCOMPARE(TCurr::TruncRatio(c("900000000000"), c("900000"), c("900000"), c("1"), 1)->ToString(),
             QStringLiteral("900000000000"));
    // The exact product is 8.1e17, or 8.1e21 once scaled for four decimals, so it no longer fits
    // 64 bits. In the ratio above, the same product is only an intermediate value and is divided
    // back into range.
    QVERIFY(!TCurr::TruncProduct(c("900000000000"), c("900000")));
    // Each operand fits by itself, as 9e14 scaled is 9e18. Their sum scaled is 1.8e19, so the
    // addition has to report failure instead of overflowing.
    QVERIFY(!TCurr::Add(c("900000000000000"), c("900000000000000")));
}

namespace {

// One "执行": the inputs, then what the fields show afterwards ("prev": left as they were).
struct TRunCase {
    // Doubles as the row name in the test output, so it should say what is special about the case.
    const char* Name;
    const char* Unit;
    const char* Captial;
    const char* Scale2;
    const char* Time;
    const char* Go;
    const char* Stop;
    const char* GoTime;
    // The stop distance as SetPrices leaves it before the run: the absolute difference of the two
    // prices, or blank when one of them is not a number.
    const char* X;
    // Entry plus distance times Scale2 for a long position, minus for a short one. The product is
    // cut to a whole number before it is added: 100.5 with 12.5 * 1.5 = 18.75 gives 118.5.
    const char* Quit2;
    const char* Num;
    const char* Quit;
    const char* Quit3;
    // The message Run returns; an empty string means that it has nothing to report.
    const char* Error;
};

// The "prev" entries show the order in which Run fills the fields: take-profit, lots, stop, exit
// time, order text. An error stops it there, keeping what was already written, so a bad unit
// leaves Quit2 filled and Num untouched. Empty capital is no error: only the lots are skipped. In
// the fractions row, 99999 / (10 * 12.5 * 100) = 7.99 is cut to 7 lots, and 23:50 plus 40 minutes
// wraps to 00:30.
constexpr TRunCase RunCases[] = {
    {"long: 100000 at 1% with unit 5 over 50 points is 4 lots", "5", "100000", "2", "40", "3550",
     "3500", "09:30", "50", "3650", "4", "3500", "10:10", ""},
    {"short: the target lies below the entry", "5", "100000", "2", "40", "3500", "3550", "09:30",
     "50", "3400", "4", "3550", "10:10", ""},
    {"fractions are cut toward zero", "10", "99999", "1.5", "40", "100.5", "88", "14:00", "12.5",
     "118.5", "7", "88", "14:40", ""},
    {"time exit wraps past midnight", "5", "100000", "1", "40", "3550", "3500", "23:50", "50",
     "3600", "4", "3500", "00:30", ""},
    {"no capital: lots are left as they were", "5", "", "1", "40", "3550", "3500", "09:30", "50",
     "3600", "prev", "3500", "10:10", ""},
    {"entry equal to stop: no lot count", "5", "100000", "1", "40", "3500", "3500", "09:30", "0",
     "prev", "prev", "prev", "prev", "止损空间为0，无法计算开仓手数！"},
    {"no contract unit", "", "100000", "1", "40", "3550", "3500", "09:30", "50", "3600", "prev",
     "prev", "prev", "交易单位“”不是有效的数字！"},
    {"contract unit zero", "0", "100000", "1", "40", "3550", "3500", "09:30", "50", "3600", "prev",
     "prev", "prev", "交易单位为0，无法计算开仓手数！"},
    {"period not a whole number", "5", "100000", "1", "4.5", "3550", "3500", "09:30", "50", "3600",
     "4", "3500", "prev", "止盈周期“4.5”不是有效的整数！"},
    {"entry time unreadable", "5", "100000", "1", "40", "3550", "3500", "25:99", "50", "3600", "4",
     "3500", "prev", "进场时间“25:99”不是有效的时间！"},
    {"entry not a number", "5", "100000", "1", "40", "35.5.0", "3500", "09:30", "", "prev", "prev",
     "prev", "prev", "进场点“35.5.0”不是有效的数字！"},
    {"take-profit multiple not a number", "5", "100000", "", "40", "3550", "3500", "09:30", "50",
     "prev", "prev", "prev", "prev", "止盈系数“”不是有效的数字！"},
};

} // namespace

void TstToolsTrade::run_data() {
    QTest::addColumn<int>("index");
    // Only the index travels as test data, so TRunCase needs no registration as a Qt meta type. A
    // case added to the table gets its row here without further changes.
    for (int i = 0; i < int(std::size(RunCases)); ++i)
        QTest::newRow(RunCases[i].Name) << i;
}

void TstToolsTrade::run() {
    QFETCH(int, index);
    const TRunCase& c = RunCases[index];
    const auto u = [](const char* Text) { return QString::fromUtf8(Text); };
    TTradeModel m = Model();
    m.Unit = u(c.Unit);
    m.Captial = u(c.Captial);
    m.Scale2 = u(c.Scale2);
    m.Time = u(c.Time);
    // The result fields start with a marker text, so a field that Run left alone can be told from
    // one it blanked. X is not marked, because SetPrices computes it just below.
    for (QString* field : {&m.Quit2, &m.Num, &m.Quit, &m.Quit3, &m.ZhiLin})
        *field = QStringLiteral("prev");
    SetPrices(m, u(c.Go), u(c.Stop));
    m.GoTime = u(c.GoTime);
    // The clock value of 08:00 must not show up in any result: each case brings its own entry
    // time, and even the unreadable "25:99" is reported and not replaced.
    QCOMPARE(m.Run(QTime(8, 0)), u(c.Error));
    QCOMPARE(m.X, u(c.X));
    QCOMPARE(m.Quit2, u(c.Quit2));
    QCOMPARE(m.Num, u(c.Num));
    QCOMPARE(m.Quit, u(c.Quit));
    QCOMPARE(m.Quit3, u(c.Quit3));
    // The order text is written last, so after an error it still holds the marker. On success it
    // quotes the Num field as it stands, which is why the case without capital expects "prev" as
    // its lots. No target appears, since no instruction was received.
    if (*c.Error)
        QCOMPARE(m.ZhiLin, QStringLiteral("prev"));
    else
        QCOMPARE(m.ZhiLin, QStringLiteral("铜，cu2405，进场点：") + u(c.Go) +
                               QStringLiteral("，止损点：") + u(c.Stop) +
                               QStringLiteral("，开仓手数：") + u(c.Num));
}

void TstToolsTrade::runNeedsEntryAndStop() {
    TTradeModel m = Model();
    m.Go = QStringLiteral("3550");
    // With the stop missing, Run returns no message and fills nothing. An empty return value is
    // therefore no proof that a calculation took place.
    QVERIFY(m.Run(QTime(9, 0)).isEmpty());
    QVERIFY(m.GoTime.isEmpty());
    QVERIFY(m.ZhiLin.isEmpty());
    // With both, an empty entry time becomes the current minute.
    SetPrices(m, QStringLiteral("3550"), QStringLiteral("3500"));
    // The seconds are cut, not rounded: 14:05:59 gives 14:05, and 40 minutes later is 14:45.
    QVERIFY(m.Run(QTime(14, 5, 59)).isEmpty());
    QCOMPARE(m.GoTime, QStringLiteral("14:05"));
    QCOMPARE(m.Quit3, QStringLiteral("14:45"));
}

// Both rows give 100000 * 1 / (10 * 50 * 100) = 2 lots. They differ in the received target, which
// goes into the order text as it came, while the calculated Quit2 stays at 3650 + 50 * 2 = 3750.
void TstToolsTrade::orderTextFromReceivedInstruction_data() {
    QTest::addColumn<QString>("cmdStr");
    QTest::addColumn<QString>("zhiLin");
    QTest::newRow("with target")
        << "交易品种代码=rb,交易品种=螺纹钢,交易单位=10,合约=2410,仓位=30,进场点=3650,止损点=3600,"
           "止盈点=3800,开仓"
        << "螺纹钢，rb2410，进场点：3650，止损点：3600，止盈点：3800，开仓手数：2";
    QTest::newRow("without target: nothing between the stop and the lots")
        << "交易品种代码=rb,交易品种=螺纹钢,交易单位=10,合约=2410,进场点=3650,止损点=3600,平仓"
        << "螺纹钢，rb2410，进场点：3650，止损点：3600，开仓手数：2";
}

void TstToolsTrade::orderTextFromReceivedInstruction() {
    QFETCH(QString, cmdStr);
    QFETCH(QString, zhiLin);
    TTradeModel m = Model();
    // The instruction replaces the goods, contract and unit of the model, and the stop distance
    // follows at once without a call to UpdateStopDistance. Capital and the two factors are not
    // part of it and keep the user's values.
    m.ApplyCmdStr(cmdStr);
    QCOMPARE(m.GoodsCode, QStringLiteral("rb"));
    QCOMPARE(m.GoodsName, QStringLiteral("螺纹钢"));
    QCOMPARE(m.Unit, QStringLiteral("10"));
    QCOMPARE(m.Heyue, QStringLiteral("2410"));
    QCOMPARE(m.X, QStringLiteral("50"));
    QCOMPARE(m.Run(QTime(10, 0)), QString());
    QCOMPARE(m.ZhiLin, zhiLin);
    QCOMPARE(m.Quit2, QStringLiteral("3750"));
}

void TstToolsTrade::leavingFields_data() {
    // The enum travels as an int, so that TField needs no meta type registration, and is cast back
    // when Leave is called.
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("message");
    using F = TTradeModel::TField;
    QTest::newRow("capital empty") << int(F::Captial) << ""
                                   << "100000" << QString();
    QTest::newRow("capital kept") << int(F::Captial) << "5000"
                                  << "5000" << QString();
    QTest::newRow("period empty") << int(F::Time) << ""
                                  << "40" << QString();
    QTest::newRow("stop share empty") << int(F::Scale) << ""
                                      << "1" << QString();
    // The limit is inclusive: 100 stays, and only a larger value such as 100.5 falls back to the
    // default with a message. Empty fields take their default silently.
    QTest::newRow("stop share 100 kept") << int(F::Scale) << "100"
                                         << "100" << QString();
    QTest::newRow("stop share above 100") << int(F::Scale) << "100.5"
                                          << "1" << QStringLiteral("止损系数不能超过100%！");
    QTest::newRow("take-profit 150 back to 1") << int(F::Scale2) << "150"
                                               << "1" << QStringLiteral("止盈系数不能超过100%！");
    QTest::newRow("take-profit empty") << int(F::Scale2) << ""
                                       << "1" << QString();
}

void TstToolsTrade::leavingFields() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(QString, message);
    using F = TTradeModel::TField;
    // A bare model is used instead of Model(), so the expected defaults can only come from Leave
    // itself.
    TTradeModel m;
    // Anything that is not one of the three named fields ends up at Scale2, so a row for another
    // field needs its own branch here.
    QString* value = field == int(F::Captial) ? &m.Captial
                     : field == int(F::Time)  ? &m.Time
                     : field == int(F::Scale) ? &m.Scale
                                              : &m.Scale2;
    *value = typed;
    QCOMPARE(m.Leave(F(field)), message);
    QCOMPARE(*value, after);
}

void TstToolsTrade::stopDistance() {
    TTradeModel m;
    // The entry lies below the stop, yet the distance is positive: 3600 - 3550.5 = 49.5. The
    // direction comes from IsLong, not from a sign.
    SetPrices(m, QStringLiteral("3550.5"), QStringLiteral("3600"));
    QCOMPARE(m.X, QStringLiteral("49.5"));
    // One price missing leaves the distance; one that is no number yet blanks it.
    m.Go.clear();
    m.Leave(TTradeModel::TField::Go);
    QCOMPARE(m.X, QStringLiteral("49.5"));
    m.Go = QStringLiteral("3.5.");
    m.Leave(TTradeModel::TField::Go);
    QVERIFY(m.X.isEmpty());
    // With an entry that cannot be read there is no direction to derive, and IsLong answers false.
    // False alone therefore does not prove a short position.
    QVERIFY(!m.IsLong());
    SetPrices(m, QStringLiteral("3601"), QStringLiteral("3600"));
    QVERIFY(m.IsLong());
}

void TstToolsTrade::settingsRoundTrip() {
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("VXOption.ini")));
    // A foreign section is written first to show that Save leaves the rest of the file as it was;
    // it is read back further down.
    ini.WriteString(QStringLiteral("Server"), QStringLiteral("Host"), QStringLiteral("10.0.0.1"));
    TTradeModel saved = Model();
    saved.AppNo = QStringLiteral("8001234");
    saved.Go = QStringLiteral("3550"); // the trading area is not a setting
    saved.Save(ini);
    TTradeModel loaded;
    loaded.Load(ini);
    // Pointers to members let one loop compare the nine stored fields. A new setting has to be
    // added to this list, or its loss in the file would go unnoticed.
    for (auto field : {&TTradeModel::AppNo, &TTradeModel::GoodsCode, &TTradeModel::GoodsName,
                       &TTradeModel::Heyue, &TTradeModel::Unit, &TTradeModel::Captial,
                       &TTradeModel::Scale, &TTradeModel::Scale2, &TTradeModel::Time})
        QCOMPARE(loaded.*field, saved.*field);
    QVERIFY(loaded.Go.isEmpty());
    // Section and key are found whatever their case, and the goods code is kept under the key
    // TypeEN, not under its field name.
    QCOMPARE(ini.ReadString(QStringLiteral("tradeparam"), QStringLiteral("typeen"), QString()),
             QStringLiteral("cu"));
    QCOMPARE(ini.ReadString(QStringLiteral("TradeParam"), QStringLiteral("Captial"), QString()),
             QStringLiteral("100000"));
    QCOMPARE(ini.ReadString(QStringLiteral("Server"), QStringLiteral("Host"), QString()),
             QStringLiteral("10.0.0.1"));
    // Missing keys read as empty, without defaults.
    TTradeModel fresh;
    // The field is filled beforehand to prove that Load overwrites it with the empty value and
    // does not skip a missing key.
    fresh.Captial = QStringLiteral("x");
    fresh.Load(TIniFile(dir.filePath(QStringLiteral("missing.ini"))));
    QVERIFY(fresh.Captial.isEmpty());
}

void TstToolsTrade::reminderFiresOnceAtTheExitMinute() {
    TTradeModel m = Model();
    SetPrices(m, QStringLiteral("3550"), QStringLiteral("3500"));
    m.GoTime = QStringLiteral("09:30");
    QVERIFY(m.Run(QTime(9, 30)).isEmpty());
    QCOMPARE(m.Quit3, QStringLiteral("10:10"));
    // The exit time has only minutes, so one second before 10:10 is too early, and any second of
    // that minute would match.
    QVERIFY(!m.ReminderDue(QTime(10, 9, 59)));
    QVERIFY(m.ReminderDue(QTime(10, 10, 0)));
    // Asking ReminderDue does not use up the reminder. The caller has to count it after showing
    // the message, otherwise the next tick within the same minute would be due again.
    m.CountReminder();
    QVERIFY(!m.ReminderDue(QTime(10, 10, 1)));
    QCOMPARE(m.TimePrompt(), 1);

    // A period of 0 puts the exit on the entry minute: no reminder at all.
    TTradeModel same = Model();
    same.Time = QStringLiteral("0");
    SetPrices(same, QStringLiteral("3550"), QStringLiteral("3500"));
    same.GoTime = QStringLiteral("09:30");
    QVERIFY(same.Run(QTime(9, 30)).isEmpty());
    QCOMPARE(same.Quit3, same.GoTime);
    QVERIFY(!same.ReminderDue(QTime(9, 30)));
    // A model that never ran has an empty exit time, which must not be mistaken for midnight.
    QVERIFY(!TTradeModel().ReminderDue(QTime(0, 0)));
}

// Digits, the point and backspace pass. Backspace has to be on the list because it arrives as a
// character too, and refusing it would block corrections.
void TstToolsTrade::keyFilterAndCaptions() {
    for (QChar key : {u'0', u'9', u'.', u'\b'})
        QVERIFY(TTradeModel::KeyAccepted(key));
    for (QChar key : {u'a', u'-', u' ', u','})
        QVERIFY(!TTradeModel::KeyAccepted(key));
    // A fixed moment makes the captions comparable as whole strings, including the missing gap
    // before the date.
    const QDateTime now(QDate(2024, 5, 6), QTime(9, 31, 2));
    QCOMPARE(TTradeModel::CmdCaption(QStringLiteral("黄金直播间"), now),
             QStringLiteral("交易模型  来自【黄金直播间】的交易指令2024-05-06 09:31:02"));
    QCOMPARE(TTradeModel::MenuCaption(now), QStringLiteral("交易模型2024-05-06 09:31:02"));
}

// This main creates a QCoreApplication without a display, which is enough because the model uses
// no widgets.
QTEST_GUILESS_MAIN(TstToolsTrade)
#include "tst_tools_trade.moc"
