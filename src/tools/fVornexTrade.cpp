/*
 * Shows a trade calculation model in a window and keeps the two in step. Actions follow one
 * pattern: Pull copies the screen into FModel, the model works, and Push writes the results back;
 * skipping the Pull would let Push overwrite what the user typed. FPushing keeps the change
 * handlers quiet during a Push. A one-second timer drives the clock and the reminder. The form can
 * be opened on its own, or for an instruction, which is filled in and calculated at once.
 */
#include "tools/fVornexTrade.h"

#include "link/uLoginValues.h"
#include "link/uUserRights.h"
#include "platform/uMessageBox.h"
#include "platform/uWindowFront.h"
#include "platform/uWindowWalk.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"
#include "tools/uGoodsTable.h"
#include "tools/uOrderPrefill.h"
#include "tools/ufrmGoodsLookup.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

// Points at the form created last and goes back to null when that form is destroyed.
TfrmTrade* frmTrade = nullptr;

namespace {

const QString Title = QStringLiteral("提示");

// The caption is set as the accessible name because the visible label is a separate widget with no
// buddy link to the field.
QLineEdit* Edit(QWidget* Parent, const char* Name, const char* Caption, bool ReadOnly = false) {
    auto* edit = new QLineEdit(Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->setAccessibleName(QString::fromUtf8(Caption));
    edit->setReadOnly(ReadOnly);
    return edit;
}

QPushButton* Button(QWidget* Parent, const char* Name, const char* Caption) {
    auto* button = new QPushButton(QString::fromUtf8(Caption), Parent);
    button->setObjectName(QString::fromLatin1(Name));
    return button;
}

// Caption, field and unit in one row of a grid.
void AddRow(QGridLayout* Grid, int Row, int Column, const char* Caption, QWidget* Field,
            const char* Unit = "") {
    // One row takes three grid columns, so a second field on the same row starts at column 3. The
    // labels are made without a parent; the grid gives them to the widget it lays out, which then
    // owns them.
    Grid->addWidget(new QLabel(QString::fromUtf8(Caption)), Row, Column);
    Grid->addWidget(Field, Row, Column + 1);
    Grid->addWidget(new QLabel(QString::fromUtf8(Unit)), Row, Column + 2);
}

} // namespace

TfrmTrade::TfrmTrade(const QString& EnumModule)
    : QWidget(nullptr)
    , FEnumModule(EnumModule) {
    frmTrade = this;
    setObjectName(QStringLiteral("frmTrade"));
    // The form frees itself when closed, so a pointer kept by a caller is dead from then on.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("交易模型"));
    BuildControls();
    FModel.Load(TIniFile(PathInfo().VXOptionFile()));
    // Has to come before TimerTick, which starts with a Pull: the still empty fields would
    // otherwise wipe the settings just loaded.
    Push();
    // Called directly so that the clock shows the time at once, not one second later.
    TimerTick();
    Timer1->start();
}

TfrmTrade::~TfrmTrade() {
    // With two forms open, closing the older one must not clear the pointer to the newer.
    if (frmTrade == this)
        frmTrade = nullptr;
}

void TfrmTrade::BuildControls() {
    auto* layout = new QVBoxLayout(this);

    auto* settings = new QGroupBox(QStringLiteral("基本设置区"), this);
    auto* sg = new QGridLayout(settings);
    edCaptial = Edit(settings, "edCaptial", "总资金");
    edScale = Edit(settings, "edScale", "止损系数");
    edScale2 = Edit(settings, "edScale2", "止盈系数");
    edTime = Edit(settings, "edTime", "止盈周期");
    AddRow(sg, 0, 0, "总资金", edCaptial, "元");
    AddRow(sg, 0, 3, "止损系数", edScale, "%");
    AddRow(sg, 1, 0, "止盈系数", edScale2, "%");
    AddRow(sg, 1, 3, "止盈周期", edTime, "分钟");
    dblcGoods = new TGoodsLookup(true, settings);
    dblcGoods->setObjectName(QStringLiteral("dblcGoods"));
    dblcGoods->setAccessibleName(QStringLiteral("交易品种"));
    const TGoodsTable goods(PathInfo().DictFile());
    dblcGoods->SetGoods(goods.Items());
    edGoods = Edit(settings, "edGoods", "品种", true);
    auto* goodsBox = new QWidget(settings);
    auto* goodsRow = new QHBoxLayout(goodsBox);
    goodsRow->setContentsMargins(0, 0, 0, 0);
    goodsRow->addWidget(dblcGoods);
    goodsRow->addWidget(edGoods);
    AddRow(sg, 2, 0, "交易品种", goodsBox);
    edHeyue = Edit(settings, "edHeyue", "交易合约");
    AddRow(sg, 2, 3, "交易合约", edHeyue);
    edAppNo = Edit(settings, "edAppNo", "交易账号");
    AddRow(sg, 3, 0, "交易账号", edAppNo);
    btnSave = Button(settings, "btnSave", "保存当前设置");
    sg->addWidget(btnSave, 3, 4);
    layout->addWidget(settings);

    auto* trading = new QGroupBox(QStringLiteral("交 易 区"), this);
    auto* tg = new QGridLayout(trading);
    edGo = Edit(trading, "edGo", "进场点");
    edGoQuit = Edit(trading, "edGoQuit", "止损点");
    edX = Edit(trading, "edX", "止损空间", true);
    edNum = Edit(trading, "edNum", "开仓手数");
    AddRow(tg, 0, 0, "进场点", edGo);
    AddRow(tg, 0, 3, "止损点", edGoQuit);
    AddRow(tg, 1, 0, "止损空间", edX, "点");
    AddRow(tg, 1, 3, "开仓手数", edNum, "手");
    auto* buttons = new QHBoxLayout;
    btnRun = Button(trading, "btnRun", "执行");
    BitBtn1 = Button(trading, "BitBtn1", "清空");
    btnGo = Button(trading, "btnGo", "下单");
    // Stays disabled until showEvent has looked at the module list.
    btnGo->setEnabled(false);
    for (QPushButton* b : {btnRun, BitBtn1, btnGo})
        buttons->addWidget(b);
    tg->addLayout(buttons, 2, 0, 1, 6);
    layout->addWidget(trading);

    auto* exits = new QGroupBox(QStringLiteral("出场点"), this);
    auto* eg = new QGridLayout(exits);
    edQuit = Edit(exits, "edQuit", "按止损系数止损", true);
    edQuit2 = Edit(exits, "edQuit2", "按止盈系数止盈", true);
    edQuit3 = Edit(exits, "edQuit3", "按时间止盈", true);
    edGoTime = Edit(exits, "edGoTime", "进场时间");
    AddRow(eg, 0, 0, "按止损系数止损", edQuit);
    AddRow(eg, 0, 3, "按止盈系数止盈", edQuit2);
    AddRow(eg, 1, 0, "按时间止盈", edQuit3);
    AddRow(eg, 1, 3, "进场时间", edGoTime);
    layout->addWidget(exits);

    auto* clock = new QHBoxLayout;
    clock->addWidget(new QLabel(QStringLiteral("当前时间")));
    lblTime = new QLabel(this);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    clock->addWidget(lblTime, 1);
    layout->addLayout(clock);
    edZhiLin = Edit(this, "edZhiLin", "您的交易指令", true);
    edZhiLin->setToolTip(QStringLiteral("您的交易指令"));
    edZhiLin->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(edZhiLin);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmTrade::TimerTick);

    // Pull and Push walk this table, so it is built after all the edits, and a field left out
    // would be neither read nor written. The goods code is handled apart from it, because it sits
    // in a lookup and not in a line edit.
    FBindings = {{edAppNo, &TTradeModel::AppNo},   {edGoods, &TTradeModel::GoodsName},
                 {edHeyue, &TTradeModel::Heyue},   {edCaptial, &TTradeModel::Captial},
                 {edScale, &TTradeModel::Scale},   {edScale2, &TTradeModel::Scale2},
                 {edTime, &TTradeModel::Time},     {edGo, &TTradeModel::Go},
                 {edGoQuit, &TTradeModel::GoQuit}, {edX, &TTradeModel::X},
                 {edNum, &TTradeModel::Num},       {edQuit, &TTradeModel::Quit},
                 {edQuit2, &TTradeModel::Quit2},   {edQuit3, &TTradeModel::Quit3},
                 {edGoTime, &TTradeModel::GoTime}, {edZhiLin, &TTradeModel::ZhiLin}};
    // These six fields get the key filter and the check on leaving. eventFilter treats whatever is
    // not one of the first five as edGoQuit, so a field added here needs its own case there.
    for (QLineEdit* e : {edCaptial, edScale, edScale2, edTime, edGo, edGoQuit})
        e->installEventFilter(this);
    for (QLineEdit* e : {edGo, edGoQuit})
        connect(e, &QLineEdit::textChanged, this, [this] {
            // setText emits textChanged too. When Push sets edGo, edGoQuit may still show its old
            // text; without this return the Pull below would copy that old text over the model's
            // new value.
            if (FPushing)
                return;
            Pull();
            FModel.UpdateStopDistance();
            Push();
        });
    connect(dblcGoods, &TGoodsLookup::GoodsChosen, this, [this](const TGoodsItem& Item) {
        // Keeps what was typed in the other fields, since the Push below writes all of them. Unit
        // has no field on the form, so it is set on the model only.
        Pull();
        FModel.GoodsName = Item.Type;
        FModel.Unit = Item.Unit;
        Push();
    });
    connect(btnSave, &QPushButton::clicked, this, &TfrmTrade::Save);
    connect(btnRun, &QPushButton::clicked, this, &TfrmTrade::Run);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmTrade::Clear);
    connect(btnGo, &QPushButton::clicked, this, &TfrmTrade::Prefill);
    adjustSize();

    // Told last, because the message box runs its own event loop and by now all controls and
    // connections exist.
    if (!goods.Error().isEmpty())
        ShowError(QStringLiteral("无法读取交易品种：") + goods.Error());
}

// The read-only result fields are read as well, so they must always show the model's latest
// values, which Push sees to.
void TfrmTrade::Pull() {
    for (const TBinding& b : FBindings)
        FModel.*b.Field = b.Edit->text();
    FModel.GoodsCode = dblcGoods->currentText();
}

void TfrmTrade::Push() {
    // Texts set here must not be read back half-done by the change handlers.
    const QScopedValueRollback<bool> pushing(FPushing, true);
    // Equal texts are skipped because setText moves the cursor to the end. Each change in edGo or
    // edGoQuit leads here, so typing in the middle of a number would otherwise lose its place.
    for (const TBinding& b : FBindings)
        if (b.Edit->text() != FModel.*b.Field)
            b.Edit->setText(FModel.*b.Field);
    if (dblcGoods->currentText() != FModel.GoodsCode)
        dblcGoods->setEditText(FModel.GoodsCode);
}

void TfrmTrade::ShowError(const QString& Text) {
    ShowMessageBox(this, Text, Title, TMsgIcon::Error);
}

void TfrmTrade::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    // The order button works only for users whose module list holds "81"; the check is repeated
    // each time the form is shown.
    btnGo->setEnabled(InModuleList(QStringLiteral("81"), FEnumModule));
    if (const QScreen* s = screen())
        move(s->availableGeometry().topLeft());
    edGo->setFocus();
}

bool TfrmTrade::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::KeyPress) {
        // Return, Backspace or Ctrl+C give an empty or unprintable text and pass. A refused
        // character is dropped by returning true, so the edit never receives it.
        const QString text = static_cast<QKeyEvent*>(Event)->text();
        // Only typed characters are filtered; editing and clipboard keys keep working.
        if (!text.isEmpty() && text[0].isPrint() && !TTradeModel::KeyAccepted(text[0])) {
            ShowMessageBox(this, TTradeModel::NotNumberMessage(), Title, TMsgIcon::Information);
            return true;
        }
    } else if (Event->type() == QEvent::FocusOut) {
        using F = TTradeModel::TField;
        // The last branch needs no test, as the filter sits on exactly these six edits.
        const F field = Watched == edCaptial  ? F::Captial
                        : Watched == edScale  ? F::Scale
                        : Watched == edScale2 ? F::Scale2
                        : Watched == edTime   ? F::Time
                        : Watched == edGo     ? F::Go
                                              : F::GoQuit;
        Pull();
        // Leave works on the model, hence the Pull before it and the Push after it, which shows
        // whatever it changed.
        const QString message = FModel.Leave(field);
        Push();
        // Shown once the focus has settled, not from inside the focus change.
        if (!message.isEmpty())
            QTimer::singleShot(0, this, [this, message] {
                // The text is captured by value, as the local is gone when this runs; with the
                // form as context, the call is dropped if the form is destroyed first.
                ShowMessageBox(this, message, Title, TMsgIcon::Information);
            });
    }
    return QWidget::eventFilter(Watched, Event);
}

void TfrmTrade::ApplyCmdStr(const QString& CmdStr) {
    // Fields the instruction does not set keep what is on the screen.
    Pull();
    FModel.ApplyCmdStr(CmdStr);
    Push();
}

void TfrmTrade::Run() {
    Pull();
    // The time comes from Clock, as in TimerTick, so the calculation and the reminder go by the
    // same time source. Results are pushed before an error is shown, so the form behind the box is
    // up to date.
    const QString error = FModel.Run(Clock().time());
    Push();
    if (!error.isEmpty())
        ShowError(error);
}

void TfrmTrade::TimerTick() {
    const QDateTime now = Clock();
    lblTime->setText(now.toString(QStringLiteral("hh:mm:ss")));
    // The reminder is judged by the fields as they stand now, including edits not yet calculated.
    // There is no Push here, so a tick does not disturb typing.
    Pull();
    if (!FModel.ReminderDue(now.time()))
        return;
    // The message box runs a nested event loop in which further ticks would open more boxes. The
    // timer therefore rests, and the shown clock with it, until the box is closed and the reminder
    // counted.
    Timer1->stop();
    QApplication::beep();
    ShowMessageBox(this, TTradeModel::ReminderText(), Title, TMsgIcon::Information);
    FModel.CountReminder();
    Timer1->start();
}

void TfrmTrade::Save() {
    Pull();
    // The same file the constructor loads from. The login dialog keeps its user name there too,
    // and TIniFile leaves such other entries untouched.
    TIniFile ini(PathInfo().VXOptionFile());
    FModel.Save(ini);
    ShowMessageBox(this, TTradeModel::SavedText(), Title, TMsgIcon::Information);
}

void TfrmTrade::Clear() {
    Pull();
    FModel.Clear();
    Push();
}

void TfrmTrade::Prefill() {
    Pull();
    const std::unique_ptr<TWindowWalk> walk = CreateWindowWalk();
    // Without a window walk there is nothing to fill in, so the user is told and the model stays
    // as it is.
    if (!walk) {
        ShowMessageBox(this, NoTerminalText(), Title, TMsgIcon::Information);
        return;
    }
    // The values are matched by position, so their order must follow the members of TOrderPrefill.
    // All come from the model just pulled, so the order carries what the screen shows.
    const TOrderPrefill order{FModel.AppNo, FModel.GoodsCode, FModel.Heyue,
                              FModel.Go,    FModel.Num,       FModel.IsLong()};
    // Handed to PrefillOrder for its own messages, which then appear over this form under the same
    // title.
    const auto show = [this](const QString& Text) {
        ShowMessageBox(this, Text, Title, TMsgIcon::Information);
    };
    if (PrefillOrder(*walk, order, show) == 0)
        show(PrefillMissText(order.AppNo));
}

TfrmTrade* ShowTradeForm(const QString& EnumModule) {
    auto* form = new TfrmTrade(EnumModule);
    // Replaces the title set by the constructor; the form has to exist first because its Clock
    // supplies the time.
    form->setWindowTitle(TTradeModel::MenuCaption(form->Clock()));
    BringToFront(form);
    return form;
}

TfrmTrade* ShowTradeForCmd(const QString& CmdStr, const QString& CmdFrom,
                           const QString& EnumModule) {
    auto* form = new TfrmTrade(EnumModule);
    form->setWindowTitle(TTradeModel::CmdCaption(CmdFrom, form->Clock()));
    // Filled in before the form comes to the front, so it appears with the instruction's values
    // already in place.
    form->ApplyCmdStr(CmdStr);
    // The instruction is what the user watches the room for: its model comes to the front.
    BringToFront(form);
    // Runs last, so an error box opens over a form that is already in front. On an error the form
    // stays open and is returned all the same, ready for correction.
    form->Run();
    return form;
}
