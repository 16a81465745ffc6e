/*
 * Keeps two records side by side: the shared player, which decides the playing row and the enabled
 * controls, and the panel's own name and play type, which feed the label texts. A button's command
 * is built first and only then recorded in both. No audio is started, paused or stopped here; only
 * the player's play type is set.
 */
#include "tools/uMusicPanel.h"

#include "render/uClientFuns.h"
#include "tools/uMusicPlay.h"

#include <QFileInfo>
#include <algorithm>

namespace {

QString TwoDigits(int Value) {
    return QString::number(Value).rightJustified(2, u'0');
}

} // namespace

TMusicPanel::TMusicPanel(TMusicPlay& Player, int RoomID)
    : FPlayer(Player)
    , FRoomID(RoomID) {}

QList<TMusicFile> TMusicPanel::ListFiles(const QString& MusicPath,
                                         const TFileLength& FileLength) const {
    // Skipping empty parts keeps an empty list, or a trailing line break, from becoming a blank
    // row.
    QStringList paths =
        GetFileList(MusicPath, QStringLiteral(".*")).split(u'\n', Qt::SkipEmptyParts);
    std::sort(paths.begin(), paths.end());
    QList<TMusicFile> files;
    for (const QString& path : paths) {
        // Compares the whole path, unlike IsPlayerFile, which has only the caption to go by.
        const bool playing = path.compare(FPlayer.FileName(), Qt::CaseInsensitive) == 0;
        files.append(
            {path, QFileInfo(path).fileName(), playing ? FPlayer.GetLength() : FileLength(path)});
    }
    return files;
}

int TMusicPanel::PlayerRow(const QList<TMusicFile>& Files) const {
    for (int i = 0; i < Files.size(); ++i)
        if (IsPlayerFile(Files[i].Caption))
            return i;
    return -1;
}

bool TMusicPanel::IsPlayerFile(const QString& Caption) const {
    // Without the emptiness check, an empty caption would match a player that has no file.
    return !FPlayer.FileName().isEmpty() &&
           Caption.compare(QFileInfo(FPlayer.FileName()).fileName(), Qt::CaseInsensitive) == 0;
}

TMusicControls TMusicPanel::Selection(const QString& Caption) const {
    // Null, not merely empty, means no selection. Pause and stop then stay usable while the player
    // has a file, and the loop tick is left alone.
    if (Caption.isNull()) {
        const bool hasFile = !FPlayer.FileName().isEmpty();
        return {false, false, hasFile, hasFile, {}};
    }
    if (!IsPlayerFile(Caption))
        return {true, true, false, false, {}};
    const bool loop = FPlayer.IsLoop();
    switch (FPlayer.PlayType()) {
    case PT_Pause:
        return {false, true, false, true, loop};
    case PT_Stop:
        return {true, true, false, false, loop};
    case PT_Play:
    case PT_Resume:
        break;
    }
    return {false, false, true, true, loop};
}

TMusicItem TMusicPanel::PlayCommand(const QString& Caption, bool IsLoop) {
    // While paused, "播放" resumes whatever file is selected.
    const TPlayType type = FPlayer.PlayType() == PT_Pause ? PT_Resume : PT_Play;
    // The type was chosen from the player's old state, so that choice has to come before
    // SetPlayType overwrites it.
    const TMusicItem item = Command(type, Caption, IsLoop);
    FPlayer.SetPlayType(type);
    FNowMusicName = Caption;
    FNowPlayType = type;
    return item;
}

TMusicItem TMusicPanel::PauseCommand(bool IsLoop) {
    const TMusicItem item = Command(PT_Pause, FNowMusicName, IsLoop);
    FPlayer.SetPlayType(PT_Pause);
    FNowPlayType = PT_Pause;
    return item;
}

TMusicItem TMusicPanel::StopCommand(bool IsLoop) {
    // Takes the name before it is cleared below; otherwise the stop command would name no file.
    const TMusicItem item = Command(PT_Stop, FNowMusicName, IsLoop);
    FPlayer.SetPlayType(PT_Stop);
    FNowPlayType = PT_Stop;
    FNowMusicName.clear();
    return item;
}

TMusicItem TMusicPanel::Command(TPlayType Type, const QString& FileName, bool IsLoop) const {
    TMusicItem item;
    item.RoomID = FRoomID;
    item.PlayType = Type;
    item.FileName = FileName;
    item.IsLoop = IsLoop;
    return item;
}

QString TMusicPanel::NowMusicText() const {
    return QStringLiteral("当前音乐：") +
           (FNowMusicName.isEmpty() ? QStringLiteral("无") : FNowMusicName);
}

QString TMusicPanel::StateText() const {
    switch (FNowPlayType) {
    case PT_Pause:
        return QStringLiteral("状态：暂停中");
    case PT_Stop:
        return QStringLiteral("状态：停止中");
    case PT_Play:
    case PT_Resume:
        break;
    }
    return QStringLiteral("状态：播放中");
}

QString TMusicPanel::DurationText(int Ms) {
    const int ms = std::max(0, Ms);
    const int h = ms / 3600000;
    // Seconds left after whole hours. 3725000 ms gives h = 1 and s = 125, shown as 01:02:05; 65000
    // ms has no hour part and shows 01:05.
    const int s = ms / 1000 - h * 3600;
    const QString text = TwoDigits(s / 60) + u':' + TwoDigits(s % 60);
    return h > 0 ? TwoDigits(h) + u':' + text : text;
}
