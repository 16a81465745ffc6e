#pragma once

// A memo that holds at most a given number of characters (UTF-16 units, as a phone message
// counts them): text typed or pasted beyond it is cut at the end, never inside a character that
// takes two units.

#include <QString>

class QPlainTextEdit;

QString ClampText(const QString& Text, int MaxLength);
// Connects the limit before any other handler of the memo's textChanged is connected, so those
// see the cut text.
void LimitMemoLength(QPlainTextEdit* Memo, int MaxLength);
