/*
 * Passes playback calls to the library and records the file, play type and loop flag beside it.
 * Start position and loop flag must be set before PlayMusic, the one call that hands them over.
 */
#include "tools/uMusicPlay.h"

#include "link/uKestAppClient.h"

#include <QFileInfo>

TMusicPlay::TMusicPlay(std::unique_ptr<TMusicPlayLib> Lib)
    : FLib(std::move(Lib)) {
    // Paired with MP_Free in the destructor; Lib must not be null.
    FLib->MP_Int();
}

TMusicPlay::~TMusicPlay() {
    FLib->MP_Free();
}

void TMusicPlay::PlayMusic(const QString& FileName) {
    if (!QFileInfo(FileName).isFile())
        return;
    if (FLib->MP_PlayMusic(FileName, FPostion, FIsLoop)) {
        FFileName = FileName;
        FPlayType = PT_Play;
    }
}

void TMusicPlay::PauseMusic() {
    FPlayType = PT_Pause;
    FLib->MP_PauseMusic();
}

void TMusicPlay::ResumeMusic() {
    FPlayType = PT_Resume;
    FLib->MP_ResumeMusic();
}

void TMusicPlay::StopMusic() {
    FPlayType = PT_Stop;
    FLib->MP_StopMusic();
}

int TMusicPlay::GetPostion() const {
    return FLib->MP_GetPostion();
}

int TMusicPlay::GetLength() const {
    return FLib->MP_GetMusicLength();
}

TMusicPlay* MusicPlayOf(TKestAppClient& Client) {
    // Also gives nullptr when the client's player is of another type.
    return dynamic_cast<TMusicPlay*>(Client.MusicPlay.get());
}
