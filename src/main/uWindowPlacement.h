#pragma once

// Where a window opens: its last place, kept in VXOption.ini, when that still lies on a screen,
// else maximised on the primary screen. Kept as the normal (not maximised) rectangle and a flag.

#include <QList>
#include <QRect>
#include <QString>

struct TWindowPlacement {
    QRect Normal; // invalid: never saved
    bool Maximized = false;

    // Section `Section` of the settings file: Left, Top, Width, Height, Maximized.
    static TWindowPlacement Load(const QString& SettingsFile, const QString& Section);
    void Save(const QString& SettingsFile, const QString& Section) const;
};

// The saved place when at least a corner of it (100 by 100 pixels) lies on one of `Screens` and
// it fits the largest of them; otherwise the whole of `Primary`, maximised.
TWindowPlacement PlaceWindow(const TWindowPlacement& Saved, const QList<QRect>& Screens,
                             const QRect& Primary);
