#pragma once

// The program's one background music player, over the music player library. It remembers the
// file last started (with its folder), the play type, the loop flag and the start position for
// the next start; the application client owns it and tells newcomers where the music stands.

#include "link/uMusicPlayState.h"
#include "platform/uMusicPlayLib.h"

#include <QString>
#include <memory>

class TKestAppClient;

class TMusicPlay : public TMusicPlayState {
public:
    explicit TMusicPlay(std::unique_ptr<TMusicPlayLib> Lib);
    ~TMusicPlay() override;
    TMusicPlay(const TMusicPlay&) = delete;
    TMusicPlay& operator=(const TMusicPlay&) = delete;

    // Only an existing file is started, at the start position and with the loop flag; the file
    // name and play type change only when the library started it.
    void PlayMusic(const QString& FileName);
    void PauseMusic();
    void ResumeMusic();
    void StopMusic();
    int GetPostion() const;
    int GetLength() const;
    void SetIsLoop(bool Value) { FIsLoop = Value; }
    void SetPlayType(TPlayType Value) { FPlayType = Value; }
    void SetPostion(int Value) { FPostion = Value; }

    QString FileName() const override { return FFileName; }
    TPlayType PlayType() const override { return FPlayType; }
    bool IsLoop() const override { return FIsLoop; }
    // Where the music stands now.
    int Postion() const override { return GetPostion(); }

private:
    std::unique_ptr<TMusicPlayLib> FLib;
    TPlayType FPlayType = PT_Stop;
    QString FFileName;
    bool FIsLoop = false;
    int FPostion = 0;
};

// The client's player when it is ours; nullptr when the client has none.
TMusicPlay* MusicPlayOf(TKestAppClient& Client);
