/*
 * Builds the modal boxes and translates the pressed button into a bool, a TMsgAnswer or an index.
 * Each show function first looks at its own hook, kept in a function-local static, and when one is
 * set returns the hook's answer without creating a box. The hooks are independent, so setting one
 * leaves the other kinds of box real.
 */
#include "platform/uMessageBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

TMessageBoxHook& Hook() {
    static TMessageBoxHook hook;
    return hook;
}

TYesNoCancelHook& YesNoCancelHook() {
    static TYesNoCancelHook hook;
    return hook;
}

TChoiceBoxHook& ChoiceHook() {
    static TChoiceBoxHook hook;
    return hook;
}

QMessageBox::Icon BoxIcon(TMsgIcon Icon) {
    switch (Icon) {
    case TMsgIcon::Information:
        return QMessageBox::Information;
    case TMsgIcon::Warning:
        return QMessageBox::Warning;
    case TMsgIcon::Error:
        return QMessageBox::Critical;
    case TMsgIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

bool ShowMessageBox(QWidget* Parent, const QString& Text, const QString& Title, TMsgIcon Icon) {
    // Called through a copy, so the hook may replace or clear itself while it runs.
    if (const TMessageBoxHook hook = Hook())
        return hook(Parent, Text, Title, Icon);
    const auto buttons = Icon == TMsgIcon::Question ? QMessageBox::Ok | QMessageBox::Cancel
                                                    : QMessageBox::StandardButtons(QMessageBox::Ok);
    QMessageBox box(BoxIcon(Icon), Title, Text, buttons, Parent);
    // Server texts are shown as they come, never interpreted as markup.
    box.setTextFormat(Qt::PlainText);
    // A box whose only button is OK also answers OK to Esc, so of the real boxes just a question
    // can return false.
    return box.exec() == QMessageBox::Ok;
}

void SetMessageBoxHook(TMessageBoxHook NewHook) {
    Hook() = std::move(NewHook);
}

TMsgAnswer AskYesNoCancel(QWidget* Parent, const QString& Text, const QString& Title) {
    if (const TYesNoCancelHook hook = YesNoCancelHook())
        return hook(Parent, Text, Title);
    QMessageBox box(QMessageBox::Question, Title, Text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, Parent);
    box.setTextFormat(Qt::PlainText);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TMsgAnswer::Yes;
    case QMessageBox::No:
        return TMsgAnswer::No;
    default:
        return TMsgAnswer::Cancel;
    }
}

void SetYesNoCancelHook(TYesNoCancelHook NewHook) {
    YesNoCancelHook() = std::move(NewHook);
}

int ShowChoiceBox(QWidget* Parent, const QString& Text, const QString& Title,
                  const QStringList& Answers) {
    if (const TChoiceBoxHook hook = ChoiceHook())
        return hook(Parent, Text, Title, Answers);
    QMessageBox box(QMessageBox::Question, Title, Text, QMessageBox::NoButton, Parent);
    box.setTextFormat(Qt::PlainText);
    // Collected in the order of Answers and compared by pointer, so two answers with equal text
    // still have different indexes.
    QList<QAbstractButton*> buttons;
    for (const QString& answer : Answers)
        buttons << box.addButton(answer, QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.exec();
    // With answers A, B and C a click on B gives 1. The Cancel button is not in the list, so
    // indexOf yields -1 for it and for Esc.
    return int(buttons.indexOf(box.clickedButton()));
}

void SetChoiceBoxHook(TChoiceBoxHook NewHook) {
    ChoiceHook() = std::move(NewHook);
}
