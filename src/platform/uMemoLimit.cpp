/*
 * Cuts a memo's text back to a limit from inside its own textChanged handler.
 */
#include "platform/uMemoLimit.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>

QString ClampText(const QString& Text, int MaxLength) {
    if (Text.size() <= MaxLength)
        return Text;
    int cut = qMax(0, MaxLength);
    // With a limit of 4, three letters and an emoji would be cut between its two units, so the cut
    // moves back to 3.
    if (cut > 0 && Text.at(cut - 1).isHighSurrogate())
        --cut;
    return Text.left(cut);
}

void LimitMemoLength(QPlainTextEdit* Memo, int MaxLength) {
    QObject::connect(Memo, &QPlainTextEdit::textChanged, Memo, [Memo, MaxLength] {
        const QString text = Memo->toPlainText();
        const QString kept = ClampText(text, MaxLength);
        if (kept == text)
            return;
        // Without the block, setPlainText would emit textChanged again from within this handler.
        const QSignalBlocker block(Memo);
        Memo->setPlainText(kept);
        Memo->moveCursor(QTextCursor::End);
    });
}
