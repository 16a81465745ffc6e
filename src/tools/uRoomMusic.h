#pragma once

// What a room window knows of the room's background music, and how this client follows the
// host's commands. No audio travels: every client plays its own copy from the music folder, and
// one player serves all rooms, so a second room's commands take over the same player.
//
// Readiness: the room's creator follows from the start, everybody follows while the creator is
// away, and anybody else follows once the creator's position message has brought it in step.

#include "link/DataUnit.h"

#include <QString>

class TMusicPlay;

class TRoomMusic {
public:
    bool IsPlayMusic = false;  // this room's music is playing here
    bool IsMusicReady = false; // this client follows this room's music commands

    // The own user is the room's creator (the room window's role rules).
    void SetIsCreator() { IsMusicReady = true; }
    // The creator's presence changed; while away nobody waits for a position message.
    void SetCreatorOnline(bool Online);

    // A play, pause, resume or stop command of the room; ignored until ready.
    void Follow(TMusicPlay& Player, const QString& MusicPath, const TMusicItem& Item);
    // The creator's position message: start the named file where the music stands, then take
    // its play type; from now on this client is ready.
    void Join(TMusicPlay& Player, const QString& MusicPath, const TMusicItem& Item);
    // The creator left or the window goes: the music of this room ends here.
    void Stop(TMusicPlay& Player);

    // The file a command names, in the music folder itself; empty when the name is not a plain
    // file name (a folder part or "..", which would reach outside the folder).
    static QString MusicFile(const QString& MusicPath, const QString& FileName);

private:
    void Start(TMusicPlay& Player, const QString& MusicPath, const TMusicItem& Item, int Postion);
    void Take(TMusicPlay& Player, TPlayType Type);
};
