#pragma once

// The emoticon picker: a borderless pop-up over the installation's emoticon page. Clicking an
// emoticon inserts its code at the caret of the message box it serves and closes the picker; it
// also closes when it loses the focus, and deletes itself on close.

#include <QPointer>
#include <QWidget>

class QFrame;
class QUrl;
class TWebPane;

// Inserts `Text` at the caret of a message box (a QTextEdit, QPlainTextEdit or QLineEdit),
// replacing any selection. A TComposeBox takes an emoticon as its image (InsertFace).
void InsertAtCaret(QWidget* Memo, const QString& Text);
// The plain text of such a message box.
QString MemoText(const QWidget* Memo);

class TfrmFace : public QWidget {
    Q_OBJECT
public:
    static constexpr int FaceWidth = 465;
    static constexpr int FaceHeight = 245;

    explicit TfrmFace(QWidget* Parent = nullptr);

    // Creates a picker for `Memo` above `Button` (its bottom edge 80 px above and its left edge
    // 50 px left of the button, kept on the screen) and shows it.
    static TfrmFace* ShowFor(QWidget* Button, QWidget* Memo);

    QPointer<QWidget> MemoInput;
    QFrame* PlMain;
    TWebPane* WebFace;

private:
    bool BeforeNavigate(const QUrl& Url);
};
