/*
 * Stores a window's rectangle and maximised flag in an ini section and decides at opening whether
 * they can still be used. Load only reads; its result should pass through PlaceWindow, which
 * checks it against the current screens.
 */
#include "main/uWindowPlacement.h"

#include "shell/uIniFile.h"

namespace {

// Enough of a window to take hold of it and drag it back.
constexpr int GraspSize = 100;

} // namespace

TWindowPlacement TWindowPlacement::Load(const QString& SettingsFile, const QString& Section) {
    const TIniFile ini(SettingsFile);
    TWindowPlacement p;
    // Width stands for the whole record: without it the rectangle stays invalid, and PlaceWindow
    // falls back to the primary screen.
    if (!ini.ValueExists(Section, QStringLiteral("Width")))
        return p;
    p.Normal = QRect(ini.ReadInteger(Section, QStringLiteral("Left"), 0),
                     ini.ReadInteger(Section, QStringLiteral("Top"), 0),
                     ini.ReadInteger(Section, QStringLiteral("Width"), 0),
                     ini.ReadInteger(Section, QStringLiteral("Height"), 0));
    p.Maximized = ini.ReadBool(Section, QStringLiteral("Maximized"), false);
    return p;
}

void TWindowPlacement::Save(const QString& SettingsFile, const QString& Section) const {
    TIniFile ini(SettingsFile);
    ini.WriteInteger(Section, QStringLiteral("Left"), Normal.left());
    ini.WriteInteger(Section, QStringLiteral("Top"), Normal.top());
    ini.WriteInteger(Section, QStringLiteral("Width"), Normal.width());
    ini.WriteInteger(Section, QStringLiteral("Height"), Normal.height());
    ini.WriteBool(Section, QStringLiteral("Maximized"), Maximized);
}

TWindowPlacement PlaceWindow(const TWindowPlacement& Saved, const QList<QRect>& Screens,
                             const QRect& Primary) {
    bool reachable = false;
    QSize largest;
    for (const QRect& screen : Screens) {
        const QRect common = screen.intersected(Saved.Normal);
        // The overlap must be on a single screen. A window starting at 1850 on a screen 1920 wide
        // shows 70 pixels there, too few.
        reachable = reachable || (common.width() >= GraspSize && common.height() >= GraspSize);
        // Width and height grow separately: screens of 1920x1080 and 1080x1920 allow 1920x1920.
        largest = largest.expandedTo(screen.size());
    }
    const QSize size = Saved.Normal.size();
    if (Saved.Normal.isValid() && reachable && size.width() <= largest.width() &&
        size.height() <= largest.height())
        return Saved;
    return {Primary, true};
}
