#pragma once

// Pre-filling the ordinary order page of the external trading terminal from the trade model.
// Every top-level window whose title holds the trading account is filled as far as its window
// tree matches; the order itself is confirmed by the user in the terminal.

#include "platform/uWindowWalk.h"

#include <QString>
#include <functional>

struct TOrderPrefill {
    QString AppNo;     // the trading account; empty matches no window
    QString GoodsCode; // with Heyue, the combo box text
    QString Heyue;
    QString Price; // the entry
    QString Lots;
    bool IsLong = false;
};

// Fills every matching window. `Prompt` runs once, after the first matching window, with the
// text to show. Returns the number of matching windows.
int PrefillOrder(TWindowWalk& Walk, const TOrderPrefill& Order,
                 const std::function<void(const QString& Text)>& Prompt);

// The prompt after the first matching window.
QString PrefillPromptText(const QString& AppNo);
// Shown instead when no window matched: no account given, or no terminal window holds it.
QString PrefillMissText(const QString& AppNo);
// Shown instead when the platform has no other program's windows to fill.
QString NoTerminalText();
