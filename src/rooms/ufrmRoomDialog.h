#pragma once

// The frame the small room dialogs share: a fixed dialog with a caption, a row of buttons at the
// bottom, and the refusal of a bad field with the program's message box.

#include <QDialog>

class QLayout;
class QPlainTextEdit;
class QPushButton;

class TfrmRoomDialog : public QDialog {
    Q_OBJECT
protected:
    TfrmRoomDialog(const QString& Caption, QWidget* Parent);

    // Shows Message titled "提示" with the information icon and puts the focus on Field.
    void Refuse(QWidget* Field, const QString& Message);
    // A button for the row at the bottom, in the order made.
    QPushButton* AddButton(const char* Name, const QString& Caption);
    // A memo that keeps at most MaxLength characters, its text in Color (0x00BBGGRR).
    QPlainTextEdit* AddMemo(const char* Name, int MaxLength, int Color);
    // Lays out Content above the button row and sizes the window to show it.
    void Finish(QLayout* Content);

private:
    QList<QPushButton*> FButtons;
};
