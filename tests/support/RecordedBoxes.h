#pragma once

// Message boxes of the program under test are answered "yes" and recorded as "title: text", so a
// test can show what the user would have been told.

#include "platform/uMessageBox.h"

#include <QStringList>

inline void RecordMessageBoxes(QStringList& Boxes) {
    SetMessageBoxHook([&Boxes](QWidget*, const QString& Text, const QString& Title, TMsgIcon) {
        Boxes << Title + QStringLiteral(": ") + Text;
        return true;
    });
}
