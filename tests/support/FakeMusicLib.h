/*
 * Lets a test check the order and arguments of player calls through a list it owns, and set the
 * answers the player gets back.
 */
#pragma once

// A music player library that plays nothing and records every call as a line; MP_PlayMusic
// answers Starts.

#include "platform/uMusicPlayLib.h"

#include <QFileInfo>
#include <QStringList>

class TFakeMusicLib : public TMusicPlayLib {
public:
    // Keeps a reference, so the list must outlive this object.
    explicit TFakeMusicLib(QStringList& Calls)
        : FCalls(Calls) {}
    bool Starts = true;
    // Position and Length stay as the test sets them; playing does not advance them, and reading
    // them adds no line.
    int Position = 0;
    int Length = 0;

    void MP_Int() override { FCalls << QStringLiteral("int"); }
    void MP_Free() override { FCalls << QStringLiteral("free"); }
    bool MP_PlayMusic(const QString& FileName, int Postion, bool IsLoop) override {
        // Drops the folder, giving lines such as "play a.mp3 0 once".
        FCalls << QStringLiteral("play %1 %2 %3")
                      .arg(QFileInfo(FileName).fileName())
                      .arg(Postion)
                      .arg(IsLoop ? "loop" : "once");
        return Starts;
    }
    void MP_PauseMusic() override { FCalls << QStringLiteral("pause"); }
    void MP_ResumeMusic() override { FCalls << QStringLiteral("resume"); }
    void MP_StopMusic() override { FCalls << QStringLiteral("stop"); }
    int MP_GetPostion() override { return Position; }
    int MP_GetMusicLength() override { return Length; }

private:
    QStringList& FCalls;
};
