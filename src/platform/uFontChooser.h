#pragma once

// Message fonts (TFont, with their colour) on Qt widgets, and the font dialog that picks a
// font with its colour. Tests replace the dialog with a hook so that it never blocks them.

#include "render/uFont.h"

#include <QColor>
#include <QFont>
#include <functional>

class QWidget;

QColor ToQColor(int Color);
int FromQColor(const QColor& Color);
QFont ToQFont(const TFont& Font);
TFont ToTFont(const QFont& Font, int Color);

// Font and text colour of an edit or memo; the colour is its palette's text colour.
void SetEditFont(QWidget* Edit, const TFont& Font);
TFont EditFont(const QWidget* Edit);

// Shows the font dialog starting at Font; true and Font changed when the user confirms.
bool ChooseFont(QWidget* Parent, TFont& Font);

using TFontChooserHook = std::function<bool(QWidget* Parent, TFont& Font)>;
// An empty hook restores the real dialog.
void SetFontChooserHook(TFontChooserHook Hook);
