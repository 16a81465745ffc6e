/*
 * Collects an instruction in one modal dialog that is created on first use and then reused. Edits,
 * radio toggles and a goods choice restart a single-shot timer whose timeout redraws the preview.
 * The preview and the create button ask the same rules about the same fields, so they agree on
 * what is refused. The two texts are not stored but composed from the widgets on demand, which is
 * why ShowCreateZhiLin can still read them after exec() has returned.
 */
#include "tools/ufrmCreateZhiLin.h"

#include "platform/uMessageBox.h"
#include "platform/uWebPane.h"
#include "render/uClientFuns.h"
#include "shell/uPathInfo.h"
#include "tools/ufrmGoodsLookup.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QValidator>

TfrmCreateZhiLin* frmCreateZhiLin = nullptr;

namespace {

constexpr int FieldMaxLength = 10;

// Refuses every edit after which the field's text would break its typing rule.
class TTypingValidator : public QValidator {
public:
    TTypingValidator(std::function<bool(const QString&)> Accepts, QObject* Parent)
        : QValidator(Parent)
        , FAccepts(std::move(Accepts)) {}
    // Invalid, unlike Intermediate, makes the line edit drop the edit at once, so the predicate
    // has to accept every partial text on the way to a complete one.
    State validate(QString& Input, int&) const override {
        return FAccepts(Input) ? Acceptable : Invalid;
    }

private:
    std::function<bool(const QString&)> FAccepts;
};

QLineEdit* Field(QWidget* Parent, const char* Name, const char* Caption) {
    auto* edit = new QLineEdit(Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->setAccessibleName(QString::fromUtf8(Caption));
    edit->setMaxLength(FieldMaxLength);
    return edit;
}

// A group of two exclusive choices, the first one chosen.
QGroupBox* Choice(QWidget* Parent, const char* Name, const char* Caption, QRadioButton*& First,
                  QRadioButton*& Second, const char* FirstText, const char* SecondText) {
    auto* box = new QGroupBox(QString::fromUtf8(Caption), Parent);
    box->setObjectName(QString::fromLatin1(Name));
    auto* row = new QHBoxLayout(box);
    // Radio buttons exclude each other within one parent. Having the box as parent keeps the
    // direction pair and the open/close pair independent.
    First = new QRadioButton(QString::fromUtf8(FirstText), box);
    Second = new QRadioButton(QString::fromUtf8(SecondText), box);
    First->setChecked(true);
    row->addWidget(First);
    row->addWidget(Second);
    return box;
}

// A field with its caption, and a unit after it when there is one.
void AddRow(QFormLayout* Form, const char* Caption, QWidget* Field, const char* Unit = nullptr) {
    if (!Unit) {
        Form->addRow(QString::fromUtf8(Caption), Field);
        return;
    }
    // The layout and the unit label start without a parent; adding the row to the form gives them
    // their owner.
    auto* row = new QHBoxLayout;
    row->addWidget(Field);
    row->addWidget(new QLabel(QString::fromUtf8(Unit)));
    Form->addRow(QString::fromUtf8(Caption), row);
}

} // namespace

TfrmCreateZhiLin::TfrmCreateZhiLin(const QString& DictFile, QWidget* Parent)
    : QDialog(Parent) {
    setObjectName(QStringLiteral("frmCreateZhiLin"));
    setWindowTitle(QStringLiteral("创建格式化指令"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    dblcGoods = new TGoodsLookup(false, this);
    dblcGoods->setObjectName(QStringLiteral("dblcGoods"));
    dblcGoods->setAccessibleName(QStringLiteral("交易品种"));
    // Lives until the end of the constructor, because its read error is only shown there.
    const TGoodsTable goods(DictFile);
    dblcGoods->SetGoods(goods.Items());
    edGoods = new QLineEdit(this);
    edGoods->setObjectName(QStringLiteral("edGoods"));
    edGoods->setReadOnly(true);
    edGoods->setFocusPolicy(Qt::NoFocus);
    edGoods->setAccessibleName(QStringLiteral("品种"));
    auto* goodsRow = new QHBoxLayout;
    goodsRow->addWidget(dblcGoods);
    goodsRow->addWidget(edGoods);
    form->addRow(QStringLiteral("交易品种"), goodsRow);
    // The unit has no widget, so it is remembered here for Fields(). edGoods is not connected to
    // the timer, so the redraw is started by hand.
    connect(dblcGoods, &TGoodsLookup::GoodsChosen, this, [this](const TGoodsItem& Item) {
        edGoods->setText(Item.Type);
        FUnit = Item.Unit;
        FPreviewSoon.start();
    });

    edtHeYue = Field(this, "edtHeYue", "交易合约");
    edtCangwei = Field(this, "edtCangwei", "仓位");
    // Set before the signals are connected, so it starts no redraw. showEvent clears only the
    // prices, so a share typed over this one stays for the next instruction.
    edtCangwei->setText(QStringLiteral("30"));
    edtJin = Field(this, "edtJin", "进场点");
    edtSun = Field(this, "edtSun", "止损点");
    edtYing = Field(this, "edtYing", "止盈点");
    AddRow(form, "交易合约", edtHeYue);
    AddRow(form, "仓位", edtCangwei, "%");
    AddRow(form, "进场点", edtJin);
    AddRow(form, "止损点", edtSun);
    AddRow(form, "止盈点", edtYing);
    // Prices in the chosen goods' precision, the contract and the share in whole digits.
    for (QLineEdit* edit : {edtJin, edtSun, edtYing})
        edit->setValidator(new TTypingValidator(
            [this](const QString& Text) { return Rules().PriceTyping(Text); }, edit));
    // These rules do not depend on the goods, so the function is passed as it is. The price check
    // above builds Rules() at each edit and thus follows the goods chosen at that moment.
    for (QLineEdit* edit : {edtHeYue, edtCangwei})
        edit->setValidator(new TTypingValidator(&TZhiLinRules::WholeTyping, edit));
    for (QLineEdit* edit : {edtJin, edtSun, edtYing, edtHeYue, edtCangwei}) {
        edit->installEventFilter(this);
        // textChanged, unlike textEdited, also reports setText() and clear().
        connect(edit, &QLineEdit::textChanged, &FPreviewSoon, qOverload<>(&QTimer::start));
    }

    auto* choices = new QHBoxLayout;
    choices->addWidget(Choice(this, "rgDirection", "多空方向", rbLong, rbShort, "多头", "空头"));
    choices->addWidget(Choice(this, "rgcp", "开平仓", rbOpen, rbClose, "开仓", "平仓"));
    layout->addLayout(choices);
    // One click toggles both buttons of a pair and starts the timer twice, which still gives one
    // redraw.
    for (QRadioButton* b : {rbLong, rbShort, rbOpen, rbClose})
        connect(b, &QRadioButton::toggled, &FPreviewSoon, qOverload<>(&QTimer::start));

    GbPreview = new QGroupBox(QStringLiteral("客户收到的指令"), this);
    GbPreview->setObjectName(QStringLiteral("GbPreview"));
    auto* previewLayout = new QVBoxLayout(GbPreview);
    WebPreview = new TWebPane(GbPreview);
    WebPreview->setObjectName(QStringLiteral("WebPreview"));
    WebPreview->setAccessibleName(QStringLiteral("客户收到的指令"));
    // The customers' instruction pane, as its role makes it look.
    WebPreview->SetHintText(QStringLiteral("webzhilin"));
    WebPreview->setFocusPolicy(Qt::NoFocus);
    WebPreview->setFixedHeight(90);
    previewLayout->addWidget(WebPreview);
    lblTradeModel = new QLabel(GbPreview);
    lblTradeModel->setObjectName(QStringLiteral("lblTradeModel"));
    lblTradeModel->setAccessibleName(QStringLiteral("交易模型收到"));
    lblTradeModel->setWordWrap(true);
    previewLayout->addWidget(lblTradeModel);
    GbPreview->hide();
    layout->addWidget(GbPreview);
    // Typing quickly redraws the preview once.
    FPreviewSoon.setSingleShot(true);
    // Starting a running timer begins the wait again: changes at 0, 60 and 120 ms give a single
    // redraw at about 220 ms.
    FPreviewSoon.setInterval(100);
    connect(&FPreviewSoon, &QTimer::timeout, this, &TfrmCreateZhiLin::UpdatePreview);

    auto* buttons = new QHBoxLayout;
    BtnCreate = new QPushButton(QStringLiteral("生  成"), this);
    BtnCreate->setObjectName(QStringLiteral("BtnCreate"));
    BtnClose = new QPushButton(QStringLiteral("取  消"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    // Enter belongs to the fields' own rule, not to a default button.
    for (QPushButton* b : {BtnCreate, BtnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(BtnCreate, &QPushButton::clicked, this, &TfrmCreateZhiLin::BtnCreateClick);
    connect(BtnClose, &QPushButton::clicked, this, [this] {
        FIsOk = false;
        reject();
    });
    // The preview group is hidden at this point, so the size hint covers only the form, the
    // choices and the buttons.
    resize(sizeHint().expandedTo(QSize(420, 0)));

    // Told once the widgets exist. The dialog is kept after a failed read.
    if (!goods.Error().isEmpty())
        ShowMessageBox(this, QStringLiteral("无法读取交易品种：") + goods.Error(),
                       QStringLiteral("提示"), TMsgIcon::Error);
}

TfrmCreateZhiLin::~TfrmCreateZhiLin() {
    // Cleared only when it points here, so the end of another instance leaves the shared dialog
    // reachable. After clearing, ShowCreateZhiLin builds a new one.
    if (frmCreateZhiLin == this)
        frmCreateZhiLin = nullptr;
}

// An empty function hides the group and makes UpdatePreview return early. When called before
// exec(), the drawing is left to showEvent, as a hidden dialog is not redrawn.
void TfrmCreateZhiLin::SetPreview(TZhiLinPreview Preview) {
    FPreview = std::move(Preview);
    GbPreview->setVisible(bool(FPreview));
    FPreviewSoon.start();
}

void TfrmCreateZhiLin::showEvent(QShowEvent* Event) {
    // Closing by the title bar or Escape must not repeat an earlier "生  成".
    FIsOk = false;
    // Each instruction's prices are typed afresh: old ones must not go out with it.
    for (QLineEdit* edit : {edtJin, edtSun, edtYing})
        edit->clear();
    QDialog::showEvent(Event);
    dblcGoods->setFocus();
    // A widget already counts as visible during its show event, so UpdatePreview does not return
    // early here.
    UpdatePreview();
}

bool TfrmCreateZhiLin::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Goes the same way as a mouse click, rules included. Returning true keeps the key
            // from the field and from the dialog's own handling of Enter.
            BtnCreate->click();
            return true;
        }
    }
    // Entering a field by Tab or click selects its text, so typing replaces it; coming back from
    // another window or a menu leaves the cursor where it was. A click would place the cursor,
    // so the press that follows a focusing click selects instead.
    if (Event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(Event)->reason();
        auto* edit = qobject_cast<QLineEdit*>(Watched);
        // For a click, FocusIn arrives before the button press, so the field is only marked here
        // and its text is selected when the press comes.
        if (reason == Qt::MouseFocusReason)
            FSelectOnPress = Watched;
        else if (edit && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            edit->selectAll();
    }
    // A mark left behind would make a later click select the text instead of placing the cursor.
    if (Event->type() == QEvent::FocusOut)
        FSelectOnPress = nullptr;
    // The mark is used up by one press, so a second click in the same field places the cursor as
    // usual. The first press is swallowed, as the line edit would undo the selection.
    if (Event->type() == QEvent::MouseButtonPress && Watched == FSelectOnPress) {
        FSelectOnPress = nullptr;
        if (auto* edit = qobject_cast<QLineEdit*>(Watched)) {
            edit->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

TZhiLinFields TfrmCreateZhiLin::Fields() const {
    TZhiLinFields f;
    f.GoodsCode = dblcGoods->currentText();
    f.GoodsName = edGoods->text();
    f.Unit = FUnit;
    f.HeYue = edtHeYue->text();
    f.Cangwei = edtCangwei->text();
    f.Jin = edtJin->text();
    f.Sun = edtSun->text();
    f.Ying = edtYing->text();
    // The button's caption itself goes into both texts, so changing a caption changes the
    // instruction.
    f.OpenClose = (rbClose->isChecked() ? rbClose : rbOpen)->text();
    return f;
}

TZhiLinRules TfrmCreateZhiLin::Rules() const {
    // Built anew for each check from the current row, so it never refers to goods chosen earlier.
    // Item() gives nullptr when there is no such row.
    return TZhiLinRules(dblcGoods->Item(dblcGoods->currentIndex()));
}

// Used only for the rule check. TZhiLinFields has no direction, and BuildZhiLin takes it from the
// entry and stop prices.
TZhiLinSide TfrmCreateZhiLin::Side() const {
    return rbShort->isChecked() ? TZhiLinSide::Short : TZhiLinSide::Long;
}

void TfrmCreateZhiLin::BtnCreateClick() {
    // An empty refusal means the instruction may go out. Otherwise the dialog stays open with
    // everything typed.
    const QString refusal = Rules().Refusal(Fields(), Side());
    if (!refusal.isEmpty()) {
        ShowMessageBox(this, refusal, QStringLiteral("提示"), TMsgIcon::Information);
        return;
    }
    // Set before accept() ends exec(): the caller reads this flag, not the return code of exec().
    FIsOk = true;
    accept();
}

void TfrmCreateZhiLin::UpdatePreview() {
    // A direct call, as from showEvent, makes a pending redraw needless.
    FPreviewSoon.stop();
    if (!FPreview || !isVisible())
        return;
    const QString refusal = Rules().Refusal(Fields(), Side());
    const QString html = refusal.isEmpty()
                             ? FPreview(ZhiLin(), HeYue())
                             : BuildRedHintHtml(QStringLiteral("尚不能生成：") + refusal);
    lblTradeModel->setText(refusal.isEmpty() ? QStringLiteral("关联交易模型收到：") + HeYue()
                                             : QString());
    // The blank page has to come first; loaded after the write, it would replace the new HTML.
    WebPreview->Navigate(QStringLiteral("about:blank"));
    WriteHtmlToWeb(WebPreview, html, false, true);
}

TCreateZhiLinResult ShowCreateZhiLin(QWidget* Parent, TZhiLinPreview Preview) {
    if (!frmCreateZhiLin) {
        // Has no parent, so it outlives the window that opened it; aboutToQuit asks for its
        // deletion instead.
        frmCreateZhiLin = new TfrmCreateZhiLin(PathInfo().DictFile());
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                         frmCreateZhiLin, &QObject::deleteLater);
    }
    TfrmCreateZhiLin* dialog = frmCreateZhiLin;
    dialog->SetPreview(std::move(Preview));
    // move() takes the top left corner, hence the subtraction: a window centred at (960, 540) and
    // a 420 by 300 dialog, whose own centre is (209, 149), give (751, 391).
    if (Parent)
        dialog->move(Parent->window()->geometry().center() - dialog->rect().center());
    dialog->exec();
    // The preview belongs to the caller's window, which may close before the next use.
    dialog->SetPreview({});
    // The texts are filled in after a cancel too, so a caller must look at IsOk first.
    return {dialog->IsOk(), dialog->ZhiLin(), dialog->HeYue()};
}
