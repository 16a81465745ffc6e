/*
 * Runs one reusable modal dialog that gathers the parts of a trading instruction. ShowCreateZhiLin
 * creates it on first use, runs it and returns the accepted flag with the two texts. Between those
 * steps the event filter limits typing and turns Enter into a click on BtnCreate, whose handler
 * checks the numbers before accepting. Since the dialog object is kept, typed values are still
 * there at the next opening.
 */
#include "tools/ufrmCreateZhiLin.h"

#include "platform/uMessageBox.h"
#include "shell/uPathInfo.h"
#include "tools/ufrmGoodsLookup.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Set by ShowCreateZhiLin and reset by the destructor, so non-null means the dialog still exists.
TfrmCreateZhiLin* frmCreateZhiLin = nullptr;

namespace {

constexpr int FieldMaxLength = 10;

QLineEdit* Field(QWidget* Parent, const char* Name, const char* Caption) {
    auto* edit = new QLineEdit(Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    // A field inside a nested row gets no label buddy from QFormLayout, so the accessible name is
    // set on the field itself.
    edit->setAccessibleName(QString::fromUtf8(Caption));
    edit->setMaxLength(FieldMaxLength);
    return edit;
}

// A field with its caption, and a unit after it when there is one.
void AddRow(QFormLayout* Form, const char* Caption, QWidget* Field, const char* Unit = nullptr) {
    if (!Unit) {
        Form->addRow(QString::fromUtf8(Caption), Field);
        return;
    }
    // The form takes over this row, and its widgets then become children of the dialog that owns
    // the form.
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
    const TGoodsTable goods(DictFile);
    dblcGoods->SetGoods(goods.Items());
    edGoods = new QLineEdit(this);
    edGoods->setObjectName(QStringLiteral("edGoods"));
    edGoods->setReadOnly(true);
    auto* goodsRow = new QHBoxLayout;
    goodsRow->addWidget(dblcGoods);
    goodsRow->addWidget(edGoods);
    form->addRow(QStringLiteral("交易品种"), goodsRow);
    // The unit has no field to show it, so FUnit carries it from the chosen goods to Fields.
    connect(dblcGoods, &TGoodsLookup::GoodsChosen, this, [this](const TGoodsItem& Item) {
        edGoods->setText(Item.Type);
        FUnit = Item.Unit;
    });

    edtHeYue = Field(this, "edtHeYue", "交易合约");
    edtCangwei = Field(this, "edtCangwei", "仓位");
    edtCangwei->setText(QStringLiteral("30"));
    edtJin = Field(this, "edtJin", "进场点");
    edtSun = Field(this, "edtSun", "止损点");
    edtYing = Field(this, "edtYing", "止盈点");
    AddRow(form, "交易合约", edtHeYue);
    AddRow(form, "仓位", edtCangwei, "%");
    AddRow(form, "进场点", edtJin);
    AddRow(form, "止损点", edtSun);
    AddRow(form, "止盈点", edtYing);
    // Only these five get the key rules; the goods selection handles its own keys.
    for (QLineEdit* edit : {edtJin, edtSun, edtYing, edtHeYue, edtCangwei})
        edit->installEventFilter(this);

    auto* rgcp = new QGroupBox(QStringLiteral("开平仓"), this);
    rgcp->setObjectName(QStringLiteral("rgcp"));
    auto* rgcpLayout = new QHBoxLayout(rgcp);
    // Radio buttons with the same parent exclude each other, so with one checked at the start
    // there is always a choice. Their captions are data too: Fields copies the checked one into
    // the instruction.
    rbOpen = new QRadioButton(QStringLiteral("开仓"), rgcp);
    rbClose = new QRadioButton(QStringLiteral("平仓"), rgcp);
    rbOpen->setChecked(true);
    rgcpLayout->addWidget(rbOpen);
    rgcpLayout->addWidget(rbClose);
    layout->addWidget(rgcp);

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
    // Raises the width to at least 380 and leaves the height at the size hint.
    resize(sizeHint().expandedTo(QSize(380, 0)));

    // Reported last, when the dialog is fully built; it remains usable after a failed read. As
    // this is the constructor, the message comes once per dialog object, not at each opening.
    if (!goods.Error().isEmpty())
        ShowMessageBox(this, QStringLiteral("无法读取交易品种：") + goods.Error(),
                       QStringLiteral("提示"), TMsgIcon::Error);
}

TfrmCreateZhiLin::~TfrmCreateZhiLin() {
    // Another instance being destroyed must not clear the pointer to the shared one.
    if (frmCreateZhiLin == this)
        frmCreateZhiLin = nullptr;
}

void TfrmCreateZhiLin::showEvent(QShowEvent* Event) {
    // Closing by the title bar or Escape must not repeat an earlier "生  成".
    FIsOk = false;
    QDialog::showEvent(Event);
    dblcGoods->setFocus();
}

bool TfrmCreateZhiLin::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Same path as the mouse, including the number check. Returning true ends the event
            // here, so QDialog does not handle Enter as well.
            BtnCreate->click();
            return true;
        }
        // Pasted text does not arrive as typed characters and so passes by this filter, which is
        // why BtnCreateClick checks the numbers again.
        const QString text = key->text();
        // Only typed characters are filtered; editing and clipboard keys keep working.
        if (!text.isEmpty() && text[0].isPrint() && !ZhiLinKeyAccepted(text[0]))
            return true;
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
    f.OpenClose = (rbClose->isChecked() ? rbClose : rbOpen)->text();
    return f;
}

void TfrmCreateZhiLin::BtnCreateClick() {
    // On an error the dialog stays open with its contents, so the user can correct the field.
    const QString error = ZhiLinFieldsError(Fields());
    if (!error.isEmpty()) {
        ShowMessageBox(this, error, QStringLiteral("提示"), TMsgIcon::Information);
        return;
    }
    // Has to be set before the dialog closes, because ShowCreateZhiLin reads it as soon as exec
    // returns.
    FIsOk = true;
    accept();
}

TCreateZhiLinResult ShowCreateZhiLin(QWidget* Parent) {
    if (!frmCreateZhiLin) {
        // Created without a parent so that it outlives the window that asked for it; the
        // connection below has it deleted when the application quits.
        frmCreateZhiLin = new TfrmCreateZhiLin(PathInfo().DictFile());
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                         frmCreateZhiLin, &QObject::deleteLater);
    }
    TfrmCreateZhiLin* dialog = frmCreateZhiLin;
    // Subtracting half the dialog's size from the centre gives its top left corner: centre (500,
    // 400) and a dialog of 380 by 300 give (311, 251). window() makes a child widget stand for its
    // top-level window.
    if (Parent)
        dialog->move(Parent->window()->geometry().center() - dialog->rect().center());
    dialog->exec();
    // The texts are returned after a cancel too, so the caller must look at the flag first.
    return {dialog->IsOk(), dialog->ZhiLin(), dialog->HeYue()};
}
