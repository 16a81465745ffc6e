#pragma once

// The rules of the room host's music window without the window: the file list with durations,
// which controls are enabled for a selection, the label texts, and the commands its buttons
// send. The host's own player starts only when a command comes back from the server.

#include "link/DataUnit.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class TMusicPlay;

struct TMusicFile {
    QString Path;
    QString Caption; // the file name without folder
    int LengthMs = 0;
};

// Enabled states of the loop box and the three buttons, and the loop tick to take, if any.
struct TMusicControls {
    bool Loop = false;
    bool Play = false;
    bool Pause = false;
    bool Stop = false;
    std::optional<bool> LoopTicked;
    bool operator==(const TMusicControls& Other) const {
        return Loop == Other.Loop && Play == Other.Play && Pause == Other.Pause &&
               Stop == Other.Stop && LoopTicked == Other.LoopTicked;
    }
};

class TMusicPanel {
public:
    using TFileLength = std::function<int(const QString& FileName)>;

    TMusicPanel(TMusicPlay& Player, int RoomID);

    // Every file below the folder, by path; the player's own file is measured by the player.
    QList<TMusicFile> ListFiles(const QString& MusicPath, const TFileLength& FileLength) const;
    // The row showing the player's file, or -1.
    int PlayerRow(const QList<TMusicFile>& Files) const;
    // The controls for a selected caption; a null caption is no selection.
    TMusicControls Selection(const QString& Caption) const;
    bool IsPlayerFile(const QString& Caption) const;

    // The commands of "播放", "暂停" and "停止"; each updates the player's play type and the
    // panel's labels and gives the controls to show.
    TMusicItem PlayCommand(const QString& Caption, bool IsLoop);
    TMusicItem PauseCommand(bool IsLoop);
    TMusicItem StopCommand(bool IsLoop);
    static TMusicControls AfterPlay() { return {false, false, true, true, {}}; }
    static TMusicControls AfterPause() { return {true, false, false, true, {}}; }
    static TMusicControls AfterStop() { return {true, true, false, false, {}}; }

    QString NowMusicName() const { return FNowMusicName; }
    TPlayType NowPlayType() const { return FNowPlayType; }
    void SetNowMusicName(const QString& Name) { FNowMusicName = Name; }
    void SetNowPlayType(TPlayType Type) { FNowPlayType = Type; }
    QString NowMusicText() const;
    QString StateText() const;

    static QString DurationText(int Ms);

private:
    TMusicItem Command(TPlayType Type, const QString& FileName, bool IsLoop) const;

    TMusicPlay& FPlayer;
    int FRoomID;
    QString FNowMusicName;
    TPlayType FNowPlayType = PT_Stop;
};
