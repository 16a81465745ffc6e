/*
 * Builds the common frame of the small room dialogs in two stages. A derived dialog first makes
 * its memos and buttons with the helpers, then calls Finish, which puts the content on top and the
 * buttons gathered in FButtons into the bottom row. A button added after Finish would belong to
 * the dialog but not to that row.
 */
#include "rooms/ufrmRoomDialog.h"

#include "platform/uFontChooser.h"
#include "platform/uMemoLimit.h"
#include "platform/uMessageBox.h"

#include <QBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>

TfrmRoomDialog::TfrmRoomDialog(const QString& Caption, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(Caption);
}

void TfrmRoomDialog::Refuse(QWidget* Field, const QString& Message) {
    ShowMessageBox(this, Message, QStringLiteral("提示"), TMsgIcon::Information);
    Field->setFocus();
}

QPushButton* TfrmRoomDialog::AddButton(const char* Name, const QString& Caption) {
    auto* button = new QPushButton(Caption, this);
    button->setObjectName(QString::fromLatin1(Name));
    // In a dialog a QPushButton is auto-default unless told otherwise, so Enter in a field could
    // press it.
    button->setAutoDefault(false);
    FButtons.append(button);
    return button;
}

QPlainTextEdit* TfrmRoomDialog::AddMemo(const char* Name, int MaxLength, int Color) {
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QString::fromLatin1(Name));
    TFont font;
    font.Size = 12;
    font.Color = Color;
    SetEditFont(memo, font);
    // Zero or a negative MaxLength leaves the memo without a limit.
    if (MaxLength > 0)
        LimitMemoLength(memo, MaxLength);
    return memo;
}

void TfrmRoomDialog::Finish(QLayout* Content) {
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(Content);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : FButtons)
        row->addWidget(button);
    layout->addLayout(row);
    resize(sizeHint());
}
