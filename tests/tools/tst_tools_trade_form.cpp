// The instruction dialog and the trade model on their real widgets: an expert composes a
// formatted instruction, it travels over the wire to a customer whose main window opens a
// filled trade model; then the trade model's keys, fields, reminder, settings and order pre-fill.

#include "ScriptLogin.h"
#include "SimDesktop.h"
#include "TestDict.h"
#include "link/uKestAppClient.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "main/ufrmMain.h"
#include "platform/uMessageBox.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"
#include "support/GuiTestMain.h"
#include "tools/fVornexTrade.h"
#include "tools/uOrderPrefill.h"
#include "tools/ufrmCreateZhiLin.h"
#include "tools/ufrmGoodsLookup.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace pc = protocol;

namespace {

// One message box the program would have shown, kept instead of shown. Texts are compared by the
// cases, titles by cleanup(), the icon by the conversion case.
struct TTradeBox {
    QString Text;
    QString Title;
    TMsgIcon Icon;
};

// The machine-readable form of the instruction: key=value pairs joined by commas, with the
// open/close word last and without a key. It serves both as the expected result of the dialog and
// as input to the trade model, so a change here moves the expected numbers of several cases.
const QString Received = QStringLiteral(
    "交易品种代码=cu,交易品种=铜,交易单位=5,合约=2405,仓位=30,进场点=70000,止损点=69800,止盈点="
    "70500,开仓");

// Keeps a picture of the window beside the test, for looking at it.
void SaveShot(QWidget* Window, const char* Name) {
    const QString shot = QStringLiteral(QT_TESTCASE_BUILDDIR "/") + QString::fromLatin1(Name);
    // A failed save marks the test as failed but returns only from this function; the caller goes
    // on.
    QVERIFY(Window->grab().save(shot));
    qInfo("screenshot: %s", qPrintable(shot));
}

} // namespace

// Qt Test runs the slots in declaration order, with init() and cleanup() around each case. The
// order matters: instructionDialogKeepsItsValues() needs the dialog values left by the case before
// it.
class TstToolsTradeForm : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Filled by the hook set in initTestCase(), emptied by init() and, within some cases, before a
    // new group of checks.
    QList<TTradeBox> FBoxes;

    // The texts in order of appearance. Comparing the whole list also proves that no further box
    // came up.
    QStringList Texts() const {
        QStringList texts;
        for (const TTradeBox& b : FBoxes)
            texts << b.Text;
        return texts;
    }
    // Delivers the focus loss straight to the field, so its leave handler has run on return and
    // the test does not depend on the window being active.
    static void Leave(QLineEdit* Edit) {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(Edit, &out);
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void expertInstructionOpensCustomersTradeModel();
    void instructionDialogKeepsItsValues();
    void keysAndLeavingFields();
    void conversionErrorIsShown();
    void reminderOncePerWindow();
    void settingsAndTheMenuWindow();
    void orderPrefill();
};

void TstToolsTradeForm::initTestCase() {
    QVERIFY(FDir.isValid());
    // Must come before the first use of PathInfo() below, so that the dictionary and the settings
    // land in the temporary folder.
    SetPathInfoBinPath(FDir.path());
    MakeTestDictionary(PathInfo().DictFile());
    // Answers each box with true and records it; a real modal box would stop the test until
    // someone closed it.
    SetMessageBoxHook([this](QWidget*, const QString& Text, const QString& Title, TMsgIcon Icon) {
        FBoxes.append({Text, Title, Icon});
        return true;
    });
}

void TstToolsTradeForm::init() {
    FBoxes.clear();
    TIniFile ini(PathInfo().VXOptionFile());
    // Drops what an earlier case saved. Otherwise orderPrefill() would start with the account
    // 8009999 that settingsAndTheMenuWindow() stores, and no simulated terminal holds that one.
    ini.EraseSection(QStringLiteral("TradeParam"));
    // The first element names std::pair so that the type of the list can be deduced; the others
    // follow it. The expected results rest on these values: 1% of 100000 is 1000 to risk per
    // trade, and 40 is the minutes added to the entry time.
    for (const auto& [key, value] : {std::pair{"AppNo", "8001234"},
                                     {"Captial", "100000"},
                                     {"Scale", "1"},
                                     {"Scale2", "2"},
                                     {"Time", "40"}})
        ini.WriteString(QStringLiteral("TradeParam"), QString::fromLatin1(key),
                        QString::fromLatin1(value));
}

void TstToolsTradeForm::cleanup() {
    // Checked here so that it holds for the boxes of every case still in the list, without each
    // case repeating it.
    for (const TTradeBox& b : FBoxes)
        QCOMPARE(b.Title, QStringLiteral("提示"));
    // The factory of orderPrefill() refers to a desktop local to that case, which is gone by now.
    SetWindowWalkFactory({});
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmTrade*>(w))
            w->close();
    // Deletions posted by closing the windows would otherwise wait for the event loop; sending
    // them now makes the windows go before the next case starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The global must not keep pointing at a window that has been deleted.
    QVERIFY(!frmTrade);
}

void TstToolsTradeForm::cleanupTestCase() {
    // Its preview pane goes before the browser profile does.
    delete frmCreateZhiLin;
}

void TstToolsTradeForm::expertInstructionOpensCustomersTradeModel() {
    // The expert composes the instruction in the dialog: goods from the drop-down, the prices
    // typed (the decimal point refused), Enter in a field to create it.
    QTimer::singleShot(0, [] {
        // This runs inside the modal dialog's own event loop, as ShowCreateZhiLin() below does not
        // return before the dialog closes. A failing check leaves just this lambda; the ten-second
        // timer then rejects the dialog so that the test can end.
        QVERIFY(frmCreateZhiLin);
        TfrmCreateZhiLin* d = frmCreateZhiLin;
        // Without an active window no widget has the focus, so the check counts only when the
        // dialog is active.
        QVERIFY(d->dblcGoods->hasFocus() || !d->isActiveWindow());
        const int cu = d->dblcGoods->findText(QStringLiteral("cu"));
        QVERIFY(cu >= 0);
        d->dblcGoods->setCurrentIndex(cu);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user;
        // the goods name is filled in on that signal.
        emit d->dblcGoods->activated(cu);
        QCOMPARE(d->edGoods->text(), QStringLiteral("铜"));
        QTest::keyClicks(d->edtHeYue, QStringLiteral("2405"));
        // The point is dropped and the digits around it stay, so 7000.0 becomes 70000.
        QTest::keyClicks(d->edtJin, QStringLiteral("7000.0"));
        QTest::keyClicks(d->edtSun, QStringLiteral("69800"));
        QTest::keyClicks(d->edtYing, QStringLiteral("70500"));
        QCOMPARE(d->edtJin->text(), QStringLiteral("70000"));
        SaveShot(d, "tst_tools_zhilin_dialog.png");
        QTest::keyClick(d->edtYing, Qt::Key_Return);
    });
    QTimer::singleShot(10000, [] {
        if (frmCreateZhiLin && frmCreateZhiLin->isVisible())
            frmCreateZhiLin->reject();
    });
    const TCreateZhiLinResult made = ShowCreateZhiLin();
    QVERIFY(made.IsOk);
    // The readable text names the direction, which the machine-readable one leaves out: the stop
    // 69800 lies below the entry 70000, hence "多头" (long).
    QCOMPARE(
        made.ZhiLin,
        QStringLiteral("铜,合约:2405,仓位:30%,进场点:70000,止损点:69800,止盈点:70500,多头,开仓"));
    QCOMPARE(made.HeYue, Received);

    // The expert's client sends it as an instruction with its machine-readable form.
    TScriptServer expertServer;
    TKestAppClient expert;
    // This also takes the login packet off the server, so the next packet read from it is the
    // instruction.
    AttachToScriptServer(expert, expertServer, QStringLiteral("zj01"));
    TOrderItem order;
    order.RoomID = 3;
    order.Content = made.ZhiLin;
    order.HideString = made.HeYue;
    expert.SendCmd(order);
    TScriptServer::TPacket sent;
    QVERIFY(expertServer.Next(sent));
    QCOMPARE(sent.Code, pc::SEND_CMD);
    // The fields the expert really sent are passed on to the customer below, so both ends of the
    // wire format are tested together.
    const QJsonObject out = QJsonDocument::fromJson(sent.Inner.toUtf8()).object();

    // The customer's main window gets it as the server relays it; the room list hands an
    // instruction of a room with "关联交易模型" ticked to ShowCmdStr.
    TfrmMain main;
    TScriptServer customerServer;
    AttachToScriptServer(main.AppClient(), customerServer, QStringLiteral("kh01"));
    // The module list decides whether the order button is enabled: it is with this one, and it is
    // not in keysAndLeavingFields(), which passes an empty list.
    main.AppClient().MeInfo.EnumModule = QStringLiteral("80,81");
    int received = 0;
    // Takes the place of the room list's handler. History items and those without a
    // machine-readable part are counted but open no window.
    main.AppClient().OnRecCmd = [&](QObject*, const TOrderItem& Item) {
        ++received;
        if (!Item.IsHistory && !Item.HideString.trimmed().isEmpty())
            main.ShowCmdStr(Item.HideString, QStringLiteral("黄金直播间"));
    };
    // The relayed packet uses other names than the sent one: the sender arrives as "fromuser"
    // where the client wrote "userid".
    customerServer.Send(pc::SEND_CMD, wire::TJsonWriter()
                                          .Add("roomid", out.value("roomid").toInt())
                                          .Add("fromuser", out.value("userid").toString())
                                          .Add("content", out.value("content").toString())
                                          .Add("hidestr", out.value("hidestr").toString())
                                          .Add("Ishistory", false)
                                          .Text());
    QTRY_COMPARE_WITH_TIMEOUT(received, 1, 5000);
    // Kept apart, because the global moves on to the next window once a second instruction
    // arrives.
    TfrmTrade* trade = frmTrade;
    QVERIFY(trade);
    QVERIFY(trade->isVisible());
    QVERIFY(
        trade->windowTitle().startsWith(QStringLiteral("交易模型  来自【黄金直播间】的交易指令")));
    QCOMPARE(trade->dblcGoods->currentText(), QStringLiteral("cu"));
    QCOMPARE(trade->edGoods->text(), QStringLiteral("铜"));
    QCOMPARE(trade->edHeyue->text(), QStringLiteral("2405"));
    QCOMPARE(trade->edGo->text(), QStringLiteral("70000"));
    QCOMPARE(trade->edGoQuit->text(), QStringLiteral("69800"));
    // The stop distance, 70000 - 69800 = 200.
    QCOMPARE(trade->edX->text(), QStringLiteral("200"));
    // 1% of 100000 is 1000; one lot loses 200 * 5 = 1000 at the stop, which gives 1 lot.
    QCOMPARE(trade->edNum->text(), QStringLiteral("1"));
    QCOMPARE(trade->edQuit->text(), QStringLiteral("69800"));
    // Computed from the distance, 70000 + 2 * 200, and not taken from the instruction, whose own
    // target 70500 appears only in the text line below.
    QCOMPARE(trade->edQuit2->text(), QStringLiteral("70400"));
    QVERIFY(!trade->edQuit3->text().isEmpty());
    QCOMPARE(
        trade->edZhiLin->text(),
        QStringLiteral("铜，cu2405，进场点：70000，止损点：69800，止盈点：70500，开仓手数：1"));
    QVERIFY(trade->btnGo->isEnabled());
    QVERIFY(trade->parentWidget() == nullptr);
    QVERIFY(FBoxes.isEmpty());
    SaveShot(trade, "tst_tools_trade_form.png");

    // Each instruction gets its own window; the newest is the current one.
    customerServer.Send(pc::SEND_CMD, wire::TJsonWriter()
                                          .Add("roomid", 3)
                                          .Add("hidestr", out.value("hidestr").toString())
                                          .Text());
    // The second packet carries no "Ishistory" and still opens a window, so a missing flag counts
    // as not history.
    QTRY_COMPARE_WITH_TIMEOUT(received, 2, 5000);
    QVERIFY(frmTrade && frmTrade != trade);
    QVERIFY(trade->isVisible());
    // Closed while both ends still exist: customerServer is declared after main and is destroyed
    // before it.
    main.AppClient().DisConnect();
    expert.DisConnect();
}

void TstToolsTradeForm::instructionDialogKeepsItsValues() {
    // The dialog of the previous case is reused with its goods, contract and share, but with
    // empty prices; cancelling gives no instruction.
    QTimer::singleShot(0, [] {
        QVERIFY(frmCreateZhiLin);
        TfrmCreateZhiLin* d = frmCreateZhiLin;
        QCOMPARE(d->dblcGoods->currentText(), QStringLiteral("cu"));
        QCOMPARE(d->edtHeYue->text(), QStringLiteral("2405"));
        for (QLineEdit* price : {d->edtJin, d->edtSun, d->edtYing})
            QVERIFY(price->text().isEmpty());
        // Shows up as "平仓" in the text checked below.
        d->rbClose->setChecked(true);
        d->BtnClose->click();
    });
    TCreateZhiLinResult result = ShowCreateZhiLin();
    QVERIFY(!result.IsOk);
    // The text is filled even after a cancel, with the empty prices and the direction left out, so
    // a caller has to look at IsOk first.
    QCOMPARE(result.ZhiLin, QStringLiteral("铜,合约:2405,仓位:30%,平仓"));
    // Escape after an earlier "生  成" is no instruction either; a price with an inner blank
    // keeps the dialog open with a message.
    QTimer::singleShot(0, [] {
        frmCreateZhiLin->edtJin->setText(QStringLiteral("70000"));
        // setText() sends no key events, so the blank gets past any check made while typing and is
        // met only on creating.
        frmCreateZhiLin->edtSun->setText(QStringLiteral("698 00"));
        frmCreateZhiLin->BtnCreate->click();
        QVERIFY(frmCreateZhiLin->isVisible());
        frmCreateZhiLin->edtSun->setText(QStringLiteral("69800"));
        frmCreateZhiLin->BtnCreate->click();
    });
    // The target price was left empty, so an instruction needs no target.
    QVERIFY(ShowCreateZhiLin().IsOk);
    QCOMPARE(Texts(), QStringList{QStringLiteral("止损点“698 00”不是有效的数字！")});
    QTimer::singleShot(0, [] { QTest::keyClick(frmCreateZhiLin, Qt::Key_Escape); });
    QVERIFY(!ShowCreateZhiLin().IsOk);
}

void TstToolsTradeForm::keysAndLeavingFields() {
    // An empty module list: the form works, but its order button stays disabled.
    TfrmTrade* trade = ShowTradeForm(QString());
    QVERIFY(!trade->btnGo->isEnabled());
    trade->edCaptial->clear();
    QTest::keyClicks(trade->edCaptial, QStringLiteral("12a"));
    // The letter is refused with a message and the digits before it stay. Unlike in the
    // instruction dialog, the decimal point is accepted in the prices below.
    QCOMPARE(trade->edCaptial->text(), QStringLiteral("12"));
    QCOMPARE(Texts(), QStringList{QStringLiteral("请输入数字！")});
    QTest::keyClicks(trade->edGo, QStringLiteral("3550.5"));
    QCOMPARE(trade->edGo->text(), QStringLiteral("3550.5"));
    // Changing entry or stop keeps the stop distance up to date.
    QTest::keyClicks(trade->edGoQuit, QStringLiteral("3500"));
    // 3550.5 - 3500 = 50.5, without a click on the run button.
    QCOMPARE(trade->edX->text(), QStringLiteral("50.5"));

    FBoxes.clear();
    trade->edCaptial->clear();
    Leave(trade->edCaptial);
    // An emptied field gets back the value init() wrote to the settings.
    QCOMPARE(trade->edCaptial->text(), QStringLiteral("100000"));
    trade->edScale2->setText(QStringLiteral("150"));
    Leave(trade->edScale2);
    // Too large a value falls back to 1, not to the saved 2. The message is waited for, as it may
    // come after the leave event has been handled.
    QCOMPARE(trade->edScale2->text(), QStringLiteral("1"));
    QTRY_COMPARE(Texts(), QStringList{QStringLiteral("止盈系数不能超过100%！")});
    trade->edTime->clear();
    Leave(trade->edTime);
    QCOMPARE(trade->edTime->text(), QStringLiteral("40"));

    // Clears the entries and results but keeps the settings, such as the capital.
    trade->BitBtn1->click();
    for (QLineEdit* e : {trade->edGo, trade->edGoQuit, trade->edX, trade->edNum, trade->edQuit,
                         trade->edQuit2, trade->edQuit3, trade->edGoTime, trade->edZhiLin})
        QVERIFY(e->text().isEmpty());
    QCOMPARE(trade->edCaptial->text(), QStringLiteral("100000"));
}

void TstToolsTradeForm::conversionErrorIsShown() {
    // The unit is missing from this instruction, so the lot calculation meets an empty text where
    // it needs a number.
    TfrmTrade* trade = ShowTradeForCmd(QStringLiteral("交易品种代码=cu,进场点=3550,止损点=3500"),
                                       QStringLiteral("铜直播间"), QString());
    QCOMPARE(Texts(), QStringList{QStringLiteral("交易单位“”不是有效的数字！")});
    QCOMPARE(FBoxes.first().Icon, TMsgIcon::Error);
    // Filled before the failing step; nothing after it.
    QCOMPARE(trade->edQuit2->text(), QStringLiteral("3650"));
    // The target, 3550 + 2 * 50 = 3650, needs no unit and is there already; the lots need it, and
    // the text line comes after them.
    QVERIFY(trade->edNum->text().isEmpty());
    QVERIFY(trade->edZhiLin->text().isEmpty());
}

void TstToolsTradeForm::reminderOncePerWindow() {
    TfrmTrade* first = ShowTradeForCmd(Received, QStringLiteral("A"), QString());
    TfrmTrade* second = ShowTradeForCmd(Received, QStringLiteral("B"), QString());
    for (TfrmTrade* t : {first, second}) {
        t->edGoTime->setText(QStringLiteral("09:30"));
        t->btnRun->click();
        // 09:30 plus the 40 minutes from the settings.
        QCOMPARE(t->edQuit3->text(), QStringLiteral("10:10"));
    }
    QDateTime now(QDate(2024, 5, 6), QTime(10, 9, 59));
    // Both windows read the same variable, so setting it moves the time for both; TimerTick() is
    // called directly and the test need not wait for the real timer.
    for (TfrmTrade* t : {first, second})
        t->Clock = [&now] { return now; };
    first->TimerTick();
    QCOMPARE(first->lblTime->text(), QStringLiteral("10:09:59"));
    QVERIFY(FBoxes.isEmpty());
    // Ticks at 10:10:00, 10:10:20 and 10:10:40 all fall in the due minute, yet only the first may
    // remind.
    for (int s = 0; s < 3; ++s) {
        now = QDateTime(QDate(2024, 5, 6), QTime(10, 10, s * 20));
        first->TimerTick();
    }
    QCOMPARE(Texts(), QStringList{QStringLiteral("止盈时间已到，请尽快平仓止盈！")});
    QVERIFY(first->Timer1->isActive());
    // The time is still 10:10:40. The second window reminds too, so what has been shown is
    // remembered per window, not for the program.
    second->TimerTick();
    QCOMPARE(FBoxes.size(), 2);
}

void TstToolsTradeForm::settingsAndTheMenuWindow() {
    TfrmMain main;
    QAction* item = main.Action(QStringLiteral("mnTrade"));
    QVERIFY(item->isEnabled());
    QCOMPARE(item->shortcut(), QKeySequence(Qt::Key_F9));
    item->trigger();
    TfrmTrade* trade = frmTrade;
    QVERIFY(trade);
    // Opened from the menu, the title has no part naming a room.
    QVERIFY(trade->windowTitle().startsWith(QStringLiteral("交易模型20")));
    QCOMPARE(trade->edAppNo->text(), QStringLiteral("8001234"));
    QCOMPARE(trade->pos(), trade->screen()->availableGeometry().topLeft());
    const int rb = trade->dblcGoods->findText(QStringLiteral("rb"));
    trade->dblcGoods->setCurrentIndex(rb);
    // Emitted by hand as in the dialog case; it brings in the name and the unit of the goods.
    emit trade->dblcGoods->activated(rb);
    QCOMPARE(trade->edGoods->text(), QStringLiteral("螺纹钢"));
    trade->edHeyue->setText(QStringLiteral("2410"));
    trade->edAppNo->setText(QStringLiteral("8009999"));
    trade->btnSave->click();
    QCOMPARE(Texts(), QStringList{QStringLiteral("保存成功！")});
    const TIniFile ini(PathInfo().VXOptionFile());
    const auto saved = [&](const char* key) {
        return ini.ReadString(QStringLiteral("TradeParam"), QString::fromLatin1(key), QString());
    };
    QCOMPARE(saved("AppNo"), QStringLiteral("8009999"));
    QCOMPARE(saved("TypeEN"), QStringLiteral("rb"));
    QCOMPARE(saved("Type"), QStringLiteral("螺纹钢"));
    // Never typed: it comes from the dictionary row of "rb".
    QCOMPARE(saved("Unit"), QStringLiteral("10"));
    QCOMPARE(saved("Heyue"), QStringLiteral("2410"));

    // The hidden tool-bar button opens one too, with the saved settings.
    main.Action(QStringLiteral("tbTrade"))->trigger();
    QVERIFY(frmTrade != trade);
    QCOMPARE(frmTrade->dblcGoods->currentText(), QStringLiteral("rb"));
    QCOMPARE(frmTrade->edGoods->text(), QStringLiteral("螺纹钢"));
    frmTrade->edGo->setText(QStringLiteral("3650"));
    frmTrade->edGoQuit->setText(QStringLiteral("3600"));
    frmTrade->btnRun->click();
    // The distance is 50, so one lot risks 50 * 10 = 500 and 1000 allows 2 lots. No goods were
    // picked in this window, so the unit can only come from the settings.
    QCOMPARE(frmTrade->edNum->text(), QStringLiteral("2")); // the saved unit 10
}

void TstToolsTradeForm::orderPrefill() {
    TSimDesktop desktop;
    // The account stands at the end of one title and at the start of the other; both windows have
    // to be found.
    const TSimTerminal main = AddSimTerminal(desktop, QStringLiteral("期货交易终端 [8001234]"));
    const TSimTerminal spare = AddSimTerminal(desktop, QStringLiteral("8001234 备用"));
    // The factory keeps a reference to the local desktop, so it must not be used once this case
    // has ended.
    SetWindowWalkFactory(SimDesktopFactory(desktop));
    TfrmTrade* trade = ShowTradeForCmd(
        QStringLiteral("交易品种代码=cu,交易单位=5,合约=2405,进场点=69800,止损点=70000"),
        QStringLiteral("铜直播间"), QStringLiteral("80,81"));
    QVERIFY(trade->btnGo->isEnabled());
    trade->btnGo->click();
    for (const TSimTerminal& t : {main, spare}) {
        // The terminal takes goods code and contract joined in one field.
        QCOMPARE(desktop.Window(t.Goods).Text, QStringLiteral("cu2405"));
        QCOMPARE(desktop.Window(t.Price).Text, QStringLiteral("69800"));
        QCOMPARE(desktop.Window(t.Lots).Text, QStringLiteral("1"));
        QCOMPARE(desktop.Window(t.OpenClose).ComboIndex, 0);
        // The stop 70000 lies above the entry 69800, which makes it a short position.
        QCOMPARE(desktop.Window(t.Direction).ComboIndex, 1); // short
    }
    // One click gives one prompt, although two terminals were filled.
    QCOMPARE(Texts(), QStringList{PrefillPromptText(QStringLiteral("8001234"))});
    // Every click prompts again.
    trade->btnGo->click();
    QCOMPARE(FBoxes.size(), 2);
    // An account no terminal holds, and none at all, are told.
    FBoxes.clear();
    trade->edAppNo->setText(QStringLiteral("8007777"));
    trade->btnGo->click();
    trade->edAppNo->clear();
    trade->btnGo->click();
    QCOMPARE(Texts(), (QStringList{QStringLiteral("没有找到交易账号[8007777]的交易终端窗口！"),
                                   QStringLiteral("请先填写交易账号！")}));
    // The two refused clicks left the terminals as they were.
    QCOMPARE(desktop.Window(main.Price).Text, QStringLiteral("69800"));

#ifndef Q_OS_WIN
    FBoxes.clear();
    SetWindowWalkFactory({});
    trade->btnGo->click();
    // The account field is still empty here, yet this message comes instead of the one asking for
    // an account: whether the platform can reach terminals is checked first.
    QCOMPARE(Texts(), QStringList{NoTerminalText()});
#endif
}

// Creates the test object only after the QApplication, which its widgets need.
VX_GUI_TEST_MAIN(TstToolsTradeForm)
#include "tst_tools_trade_form.moc"
