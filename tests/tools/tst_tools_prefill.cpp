// The order pre-fill against a simulated desktop with trading terminals: what lands in the
// ordinary order page, which windows are filled, and the one prompt per click.

#include "SimDesktop.h"
#include "tools/uOrderPrefill.h"

#include <QtTest>

namespace {

// Account, goods, contract month, price and lots as text. Goods and month are separate here and
// land joined in one field of the page, "cu" and "2405" as "cu2405".
TOrderPrefill Order(bool IsLong) {
    return {QStringLiteral("8001234"), QStringLiteral("cu"), QStringLiteral("2405"),
            QStringLiteral("70000"),   QStringLiteral("4"),  IsLong};
}

} // namespace

class TstToolsPrefill : public QObject {
    Q_OBJECT
private slots:
    void fillsTheOrderPage_data();
    void fillsTheOrderPage();
    void everyMatchingWindowIsFilledWithOnePrompt();
    void noAccountMatchesNothing();
    void aDifferentTreeIsFilledAsFarAsFound();
};

// The direction is the index chosen in the page's last combo box: 0 for a long order, 1 for a
// short one.
void TstToolsPrefill::fillsTheOrderPage_data() {
    QTest::addColumn<bool>("isLong");
    QTest::addColumn<int>("direction");
    QTest::newRow("long") << true << 0;
    QTest::newRow("short") << false << 1;
}

void TstToolsPrefill::fillsTheOrderPage() {
    QFETCH(bool, isLong);
    QFETCH(int, direction);
    TSimDesktop desktop;
    const TSimTerminal t = AddSimTerminal(desktop, QStringLiteral("期货交易终端 [8001234]"));
    QStringList prompts;
    // The result is the number of windows whose title contains the account.
    QCOMPARE(PrefillOrder(desktop, Order(isLong), [&](const QString& p) { prompts << p; }), 1);
    QCOMPARE(desktop.Window(t.Goods).Text, QStringLiteral("cu2405"));
    QCOMPARE(desktop.Window(t.Price).Text, QStringLiteral("70000"));
    QCOMPARE(desktop.Window(t.Lots).Text, QStringLiteral("4"));
    // Simulated combo boxes start at -1, so 0 proves that the selection was really set.
    QCOMPARE(desktop.Window(t.OpenClose).ComboIndex, 0);
    QCOMPARE(desktop.Window(t.Direction).ComboIndex, direction);
    QCOMPARE(prompts, QStringList{QStringLiteral(
                          "[8001234]账号下单准备中，请激活该账号点击确认后正式下单！")});
}

// The account is found at the start as well as at the end of a title. The terminal of another
// account stays untouched, with an empty price and its combo box still at -1.
void TstToolsPrefill::everyMatchingWindowIsFilledWithOnePrompt() {
    TSimDesktop desktop;
    const TSimTerminal other = AddSimTerminal(desktop, QStringLiteral("期货交易终端 [8005555]"));
    const TSimTerminal first = AddSimTerminal(desktop, QStringLiteral("8001234 - 主账户"));
    const TSimTerminal second = AddSimTerminal(desktop, QStringLiteral("备用 8001234"));
    int prompts = 0;
    QCOMPARE(PrefillOrder(desktop, Order(true), [&](const QString&) { ++prompts; }), 2);
    QCOMPARE(prompts, 1);
    QCOMPARE(desktop.Window(first.Price).Text, QStringLiteral("70000"));
    QCOMPARE(desktop.Window(second.Price).Text, QStringLiteral("70000"));
    QVERIFY(desktop.Window(other.Price).Text.isEmpty());
    QCOMPARE(desktop.Window(other.Direction).ComboIndex, -1);
}

void TstToolsPrefill::noAccountMatchesNothing() {
    TSimDesktop desktop;
    const TSimTerminal t = AddSimTerminal(desktop, QStringLiteral("期货交易终端"));
    TOrderPrefill order = Order(true);
    // Every title contains the empty string, so an order without an account needs its own rule to
    // match no window at all.
    order.AppNo.clear();
    int prompts = 0;
    QCOMPARE(PrefillOrder(desktop, order, [&](const QString&) { ++prompts; }), 0);
    QCOMPARE(prompts, 0);
    QVERIFY(desktop.Window(t.Goods).Text.isEmpty());
}

void TstToolsPrefill::aDifferentTreeIsFilledAsFarAsFound() {
    TSimDesktop desktop;
    AddSimTerminal(desktop, QStringLiteral("老版本终端 8001234"), false);
    // A window without children at all matches by its title too.
    desktop.Add(0, QStringLiteral("Notepad"), QStringLiteral("8001234.txt"));
    // Taken after all windows are added, so that any later difference can only come from the
    // pre-fill.
    const QStringList before = desktop.State();
    int prompts = 0;
    // Both windows count and the prompt appears although neither has the order page: matching goes
    // by title alone, and the fields that cannot be found are skipped without writing anywhere
    // else.
    QCOMPARE(PrefillOrder(desktop, Order(false), [&](const QString&) { ++prompts; }), 2);
    QCOMPARE(prompts, 1);
    QCOMPARE(desktop.State(), before);
}

// The desktop is simulated and no widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstToolsPrefill)
#include "tst_tools_prefill.moc"
