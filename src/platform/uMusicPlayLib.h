#pragma once

// The music player library of the background music: one file at a time, started at a position
// and optionally looped, then paused, resumed or stopped. Positions and lengths are in
// milliseconds. User-interface thread only.
//
// The interface is header-only, so the player wrapper and its tests need no multimedia
// packages; CreateMusicPlayLib gives the implementation over Qt Multimedia.

#include <QString>
#include <memory>

class TMusicPlayLib {
public:
    virtual ~TMusicPlayLib() = default;

    virtual void MP_Int() = 0;
    virtual void MP_Free() = 0;
    // True when playback of the file started. Formats the platform cannot decode may still
    // start and then stay silent.
    virtual bool MP_PlayMusic(const QString& FileName, int Postion, bool IsLoop) = 0;
    virtual void MP_PauseMusic() = 0;
    virtual void MP_ResumeMusic() = 0;
    virtual void MP_StopMusic() = 0;
    // The current position; a start position not reached yet counts as the position.
    virtual int MP_GetPostion() = 0;
    // The length of the current file; 0 until it is known.
    virtual int MP_GetMusicLength() = 0;
};

std::unique_ptr<TMusicPlayLib> CreateMusicPlayLib();

// The length of a file that is not playing, read by a hidden player; 0 when it cannot be read
// within a few seconds.
int MusicFileLength(const QString& FileName);
