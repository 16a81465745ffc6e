/*
 * Converts between TFont with its integer colour and Qt's QFont and QColor, and builds the modal
 * dialog that edits both. ChooseFont turns the TFont into Qt types, lets the user change them and
 * converts back only on confirmation, so a cancelled dialog leaves the caller's Font as it was.
 * The widget helpers use the same conversions, with the colour held in the palette. A hook kept in
 * a function-local static, when set, takes the place of the whole dialog.
 */
#include "platform/uFontChooser.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

TFontChooserHook& Hook() {
    static TFontChooserHook hook;
    return hook;
}

void ShowColor(QPushButton* Button, const QColor& Color) {
    Button->setStyleSheet(QStringLiteral("color: %1;").arg(Color.name()));
}

} // namespace

QColor ToQColor(int Color) {
    // Red sits in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255, and FromQColor packs
    // it back the same way, without alpha.
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

int FromQColor(const QColor& Color) {
    return Color.red() | (Color.green() << 8) | (Color.blue() << 16);
}

QFont ToQFont(const TFont& Font) {
    QFont font(Font.Name);
    // QFont accepts no point size of zero or less, so such a TFont gets Qt's default size. ToTFont
    // yields -1 for a font sized in pixels.
    if (Font.Size > 0)
        font.setPointSize(Font.Size);
    font.setBold(Font.Bold);
    font.setItalic(Font.Italic);
    font.setUnderline(Font.Underline);
    return font;
}

TFont ToTFont(const QFont& Font, int Color) {
    TFont font;
    font.Name = Font.family();
    font.Size = Font.pointSize();
    font.Color = Color;
    font.Bold = Font.bold();
    font.Italic = Font.italic();
    font.Underline = Font.underline();
    return font;
}

void SetEditFont(QWidget* Edit, const TFont& Font) {
    Edit->setFont(ToQFont(Font));
    QPalette palette = Edit->palette();
    palette.setColor(QPalette::Text, ToQColor(Font.Color));
    Edit->setPalette(palette);
}

TFont EditFont(const QWidget* Edit) {
    return ToTFont(Edit->font(), FromQColor(Edit->palette().color(QPalette::Text)));
}

bool ChooseFont(QWidget* Parent, TFont& Font) {
    if (const TFontChooserHook hook = Hook())
        return hook(Parent, Font);
    QDialog dialog(Parent);
    dialog.setWindowTitle(QStringLiteral("字体"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* fonts = new QFontDialog(ToQFont(Font), &dialog);
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOptions(QFontDialog::NoButtons);
    layout->addWidget(fonts);
    QColor color = ToQColor(Font.Color);
    auto* colorButton = new QPushButton(QStringLiteral("颜色..."), &dialog);
    ShowColor(colorButton, color);
    // The captures by reference stay valid because exec() below runs while these locals live.
    QObject::connect(colorButton, &QPushButton::clicked, &dialog, [&] {
        const QColor picked = QColorDialog::getColor(color, &dialog, QStringLiteral("颜色"));
        if (picked.isValid()) {
            color = picked;
            ShowColor(colorButton, color);
        }
    });
    layout->addWidget(colorButton, 0, Qt::AlignLeft);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Font = ToTFont(fonts->currentFont(), FromQColor(color));
    return true;
}

void SetFontChooserHook(TFontChooserHook NewHook) {
    Hook() = std::move(NewHook);
}
