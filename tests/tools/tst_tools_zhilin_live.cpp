// The formatted-instruction dialog against a real vornex-chatd, driven by keys and clicks as an
// expert does: a second instruction carries only its own values (the fields are entered by Tab
// and click and typed over), the preview is what the customer's pane then shows, and an
// instruction with a stop on the wrong side or letters in a price is refused and reaches nobody.

#include "TestDict.h"
#include "compose/ufrmComposeBox.h"
#include "platform/uWebPane.h"
#include "rooms/ufrmRoomTools.h"
#include "support/ChatdProcess.h"
#include "support/GuiTestMain.h"
#include "support/LiveRooms.h"
#include "support/PaneScript.h"
#include "support/RecordedBoxes.h"
#include "tools/ufrmCreateZhiLin.h"
#include "tools/ufrmGoodsLookup.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

const QString Password = QStringLiteral("demo-pw");
const QString RoomName = QStringLiteral("王专家的实盘指导");

// The last message body of a pane as its page holds it: text, font and colour.
QString LastBodyHtml(TWebPane* Pane) {
    return EvaluateInPane(*Pane, QStringLiteral("(function(){var d=[].filter.call("
                                                "document.querySelectorAll('div'),function(e){"
                                                "return e.style.paddingLeft=='10px';});"
                                                "return d.length?d[d.length-1].outerHTML:'';})()"))
        .toString();
}

// The machine-readable forms of the instructions the user's store holds, oldest first.
QStringList StoredHideStrings(TDataManage& Store) {
    QSqlQuery q(Store.GetAdoCon());
    QStringList out;
    if (q.exec(QStringLiteral("select ContentCode from T_OrderHistory order by ID")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// The key goes to the focused widget, as the keyboard's would.
void Press(Qt::Key Key) {
    QTest::keyClick(QApplication::focusWidget(), Key);
}

} // namespace

class TstToolsZhiLinLive : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void secondInstructionCarriesOnlyItsNewValues();
    void malformedInstructionReachesNobody();

private:
    // Clicks "格式化指令" in the expert's room and runs Steps in the dialog once it is active.
    void InDialog(std::function<void(TfrmCreateZhiLin*)> Steps);

    QTemporaryDir FDir;
    std::unique_ptr<TChatdProcess> FServer;
    QStringList FBoxes;
    std::unique_ptr<TRoomListUser> FExpert;
    std::unique_ptr<TRoomListUser> FCustomer;
    TfrmChat* FExpertRoom = nullptr;
    TfrmChat* FCustomerRoom = nullptr;
};

void TstToolsZhiLinLive::initTestCase() {
    QVERIFY(FDir.isValid());
    SetPathInfoBinPath(FDir.path());
    RecordMessageBoxes(FBoxes);
    MakeTestDictionary(PathInfo().DictFile());
    RegisterRoomToolFeatures();
    FServer = std::make_unique<TChatdProcess>(Password);
    QVERIFY(FServer->Port() > 0);
}

void TstToolsZhiLinLive::init() {
    FBoxes.clear();
    FExpert = std::make_unique<TRoomListUser>();
    FCustomer = std::make_unique<TRoomListUser>();
    QVERIFY(FExpert->LogIn(QStringLiteral("zj01"), Password));
    QVERIFY(FCustomer->LogIn(QStringLiteral("kh01"), Password));
    FExpertRoom = EnterRoom(*FExpert->List, RoomName);
    FCustomerRoom = EnterRoom(*FCustomer->List, RoomName);
    QVERIFY(FExpertRoom && FCustomerRoom);
    QTRY_VERIFY_WITH_TIMEOUT(FExpertRoom->State().UserExists(QStringLiteral("kh01")), 10000);
}

void TstToolsZhiLinLive::cleanup() {
    for (TRoomListUser* user : {FExpert.get(), FCustomer.get()})
        if (user)
            user->Client.DisConnect();
    FExpert.reset();
    FCustomer.reset();
}

void TstToolsZhiLinLive::cleanupTestCase() {
    // Its preview pane goes before the browser profile does.
    delete frmCreateZhiLin;
}

void TstToolsZhiLinLive::InDialog(std::function<void(TfrmCreateZhiLin*)> Steps) {
    QTimer::singleShot(0, [Steps] {
        TfrmCreateZhiLin* d = frmCreateZhiLin;
        QVERIFY(d && d->isVisible());
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        Steps(d);
    });
    // A failed step leaves the dialog open: end it so the test can report.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] {
        if (frmCreateZhiLin && frmCreateZhiLin->isVisible())
            frmCreateZhiLin->reject();
    });
    guard.start(20000);
    QTest::mouseClick(FExpertRoom->BtnCreateZhiLin, Qt::LeftButton);
}

void TstToolsZhiLinLive::secondInstructionCarriesOnlyItsNewValues() {
    // The first instruction: the goods picked, every field reached by Tab and typed.
    InDialog([](TfrmCreateZhiLin* d) {
        const int cu = d->dblcGoods->findText(QStringLiteral("cu"));
        QVERIFY(cu >= 0);
        d->dblcGoods->setFocus();
        d->dblcGoods->setCurrentIndex(cu);
        emit d->dblcGoods->activated(cu);
        for (const char* typed : {"2705", "20", "68000", "67500", "69000"}) {
            Press(Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(typed));
        }
        QCOMPARE(d->edtCangwei->text(), QStringLiteral("20"));
        QTest::mouseClick(d->BtnCreate, Qt::LeftButton);
    });
    const QString first =
        QStringLiteral("铜,合约:2705,仓位:20%,进场点:68000,止损点:67500,止盈点:69000,多头,开仓");
    QCOMPARE(FExpertRoom->MmoZhiLin->toPlainText(), first);
    QTest::mouseClick(FExpertRoom->BtnSendCmd, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(PaneText(FCustomerRoom->WebZhilin).contains(first), 10000);

    // Again: the goods stay and the prices are empty; clicking into a field and Tab select
    // what it holds, so typing replaces it. The preview shows the new instruction.
    QString previewBody;
    const QString second =
        QStringLiteral("铜,合约:2709,仓位:30%,进场点:68200,止损点:67800,止盈点:69500,多头,开仓");
    InDialog([&](TfrmCreateZhiLin* d) {
        QCOMPARE(d->dblcGoods->currentText(), QStringLiteral("cu"));
        for (QLineEdit* price : {d->edtJin, d->edtSun, d->edtYing})
            QVERIFY(price->text().isEmpty());
        QTest::mouseClick(d->edtHeYue, Qt::LeftButton);
        QCOMPARE(d->edtHeYue->selectedText(), QStringLiteral("2705"));
        QTest::keyClicks(d->edtHeYue, QStringLiteral("2709"));
        for (const char* typed : {"30", "68200", "67800", "69500"}) {
            Press(Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(typed));
        }
        QCOMPARE(d->edtHeYue->text(), QStringLiteral("2709"));
        QCOMPARE(d->edtCangwei->text(), QStringLiteral("30"));
        QVERIFY(d->GbPreview->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(PaneText(d->WebPreview).contains(second), 5000);
        QVERIFY(d->lblTradeModel->text().contains(QStringLiteral("合约=2709")));
        previewBody = LastBodyHtml(d->WebPreview);
        QVERIFY(d->grab().save(QStringLiteral(QT_TESTCASE_BUILDDIR "/tst_tools_zhilin_live.png")));
        QTest::mouseClick(d->BtnCreate, Qt::LeftButton);
    });
    QCOMPARE(FExpertRoom->MmoZhiLin->toPlainText(), second);
    QTest::mouseClick(FExpertRoom->BtnSendCmd, Qt::LeftButton);

    // The customer has the new values only, shown as the preview showed them, and a linked
    // trade model would be filled with them.
    QTRY_VERIFY_WITH_TIMEOUT(PaneText(FCustomerRoom->WebZhilin).contains(second), 10000);
    const QString pane = PaneText(FCustomerRoom->WebZhilin);
    QCOMPARE(pane.count(QStringLiteral("进场点:")), 2);
    for (const char* doubled : {"27052709", "6800068200", "6750067800", "2030"})
        QVERIFY2(!pane.contains(QString::fromLatin1(doubled)), doubled);
    QVERIFY(!previewBody.isEmpty());
    QCOMPARE(LastBodyHtml(FCustomerRoom->WebZhilin), previewBody);
    QTRY_COMPARE_WITH_TIMEOUT(StoredHideStrings(FCustomer->Store).size(), 2, 5000);
    QCOMPARE(StoredHideStrings(FCustomer->Store).last(),
             QStringLiteral("交易品种代码=cu,交易品种=铜,交易单位=5,合约=2709,仓位=30,"
                            "进场点=68200,止损点=67800,止盈点=69500,开仓"));
    QVERIFY2(FBoxes.isEmpty(), qPrintable(FBoxes.join('\n')));
}

void TstToolsZhiLinLive::malformedInstructionReachesNobody() {
    const int before = StoredHideStrings(FCustomer->Store).size();
    InDialog([this](TfrmCreateZhiLin* d) {
        const int cu = d->dblcGoods->findText(QStringLiteral("cu"));
        d->dblcGoods->setCurrentIndex(cu);
        emit d->dblcGoods->activated(cu);
        QTest::mouseClick(d->edtHeYue, Qt::LeftButton);
        QTest::keyClicks(d->edtHeYue, QStringLiteral("2709"));
        // Letters and a decimal point (copper is quoted in whole yuan) do not go in.
        QTest::mouseClick(d->edtJin, Qt::LeftButton);
        QTest::keyClicks(d->edtJin, QStringLiteral("68a00.5"));
        QCOMPARE(d->edtJin->text(), QStringLiteral("68005"));
        QTest::keyClick(d->edtJin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d->edtJin, QStringLiteral("68000"));
        // A long instruction with its stop above the entry is refused, the dialog stays.
        QVERIFY(d->rbLong->isChecked());
        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), d->edtSun);
        QTest::keyClicks(d->edtSun, QStringLiteral("68500"));
        QTest::mouseClick(d->BtnCreate, Qt::LeftButton);
        QCOMPARE(FBoxes, QStringList{QStringLiteral("提示: 多头指令的止损点应低于进场点！")});
        QVERIFY(d->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(
            PaneText(d->WebPreview).contains(QStringLiteral("多头指令的止损点应低于进场点！")),
            5000);
        QVERIFY(d->lblTradeModel->text().isEmpty());
        QTest::mouseClick(d->BtnClose, Qt::LeftButton);
    });
    QVERIFY(FExpertRoom->MmoZhiLin->toPlainText().isEmpty());
    QTest::mouseClick(FExpertRoom->BtnSendCmd, Qt::LeftButton);

    // A message sent after it arrives, and still no instruction came before it.
    const QString marker = QStringLiteral("收盘后复盘");
    FExpertRoom->MmoMesContent->setPlainText(marker);
    QTest::mouseClick(FExpertRoom->BtnSendMes, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(PaneText(FCustomerRoom->WebPublic).contains(marker), 10000);
    QCOMPARE(StoredHideStrings(FCustomer->Store).size(), before);
    QVERIFY(!PaneText(FCustomerRoom->WebZhilin).contains(QStringLiteral("68500")));
}

VX_GUI_TEST_MAIN(TstToolsZhiLinLive)
#include "tst_tools_zhilin_live.moc"
