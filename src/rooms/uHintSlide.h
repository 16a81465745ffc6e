#pragma once

// Where the sliding notice popup starts, how it moves and how long it stays: it rises from just
// below the bottom right of the work area in small steps, stays, then closes itself. Presence
// alerts stay a short while, everything else longer. Tests shorten the times.

#include <QRect>
#include <QSize>
#include <QString>

struct THintTiming {
    int StepMs = 30;            // one step of the slide
    int StepPx = 5;             // pixels per step
    int CloseMs = 20000;        // how long a popup stays once it is up
    int PresenceCloseMs = 3000; // the same for "上线提醒" and "下线提醒"
};

// The timing every new popup takes.
THintTiming& HintTiming();

int HintCloseMs(const QString& Title, const THintTiming& Timing);
// Top left corner of a popup of `Size` before it slides: just below the work area, 2 px from
// its right edge.
QPoint HintStartPos(const QRect& WorkArea, const QSize& Size);
// The top at which the popup stands fully visible on the work area's bottom line.
int HintStopTop(const QRect& WorkArea, const QSize& Size);
// The top after one step; never above the stop line.
int HintNextTop(int Top, int StopTop, int StepPx);
