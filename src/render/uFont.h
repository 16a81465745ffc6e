#pragma once

// A message font as the font descriptor carries it. `Color` is a Windows colour value: red in
// the lowest byte, green in the next, blue in the third.

#include <QString>

// Received text is shown in these sizes at most and at least (points): one glyph must not fill
// a pane, nor text vanish.
constexpr int MinShownFontSize = 8;
constexpr int MaxShownFontSize = 36;

struct TFont {
    QString Name = QStringLiteral("宋体");
    int Size = 9;
    int Color = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};
