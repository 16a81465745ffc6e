/*
 * Plays one background file at a time through a media player built on first use, and measures
 * other files with a separate temporary player. A requested start position waits in FPendingStart
 * until the source can seek; position queries report it meanwhile, and a stop or a player error
 * drops it. MP_Int has to run before MP_PlayMusic, which otherwise refuses every file.
 */
#include "platform/uMusicPlayLib.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int LengthWaitMs = 3000;

class TQtMusicPlayLib final : public TMusicPlayLib {
public:
    // Making the player starts the platform's media framework, which takes a noticeable moment:
    // it is made when the first file plays, not when the program starts.
    void MP_Int() override { FReady = true; }

    void MP_Free() override {
        FReady = false;
        // The player only borrows the output, so it is released before it.
        FPlayer.reset();
        FOutput.reset();
    }

    bool MP_PlayMusic(const QString& FileName, int Postion, bool IsLoop) override {
        const QFileInfo file(FileName);
        if (!FReady || !file.isFile() || !file.isReadable())
            return false;
        if (!FPlayer)
            MakePlayer();
        FPlayer->stop();
        FPlayer->setLoops(IsLoop ? QMediaPlayer::Infinite : QMediaPlayer::Once);
        FPlayer->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
        // A negative start counts as 0: -5 is stored as 0, while 1500 stays 1500.
        FPendingStart = qMax(0, Postion);
        // seekableChanged reports changes only, so a source that can already seek would give no
        // signal and the start position would be left waiting.
        if (FPlayer->isSeekable())
            SeekPending();
        FPlayer->play();
        // Covers errors known by now; later ones arrive through errorOccurred after the caller has
        // had true.
        return FPlayer->error() == QMediaPlayer::NoError;
    }

    void MP_PauseMusic() override {
        if (FPlayer)
            FPlayer->pause();
    }

    void MP_ResumeMusic() override {
        // Only a paused player continues. Calling play() on a stopped one would start the file
        // again.
        if (FPlayer && FPlayer->playbackState() == QMediaPlayer::PausedState)
            FPlayer->play();
    }

    void MP_StopMusic() override {
        // Otherwise a late seekable signal would still jump to the old start, and MP_GetPostion
        // would go on reporting it.
        FPendingStart = -1;
        if (FPlayer)
            FPlayer->stop();
    }

    int MP_GetPostion() override {
        if (!FPlayer)
            return 0;
        return FPendingStart >= 0 ? FPendingStart : int(FPlayer->position());
    }

    int MP_GetMusicLength() override { return FPlayer ? int(FPlayer->duration()) : 0; }

private:
    void MakePlayer() {
        FPlayer = std::make_unique<QMediaPlayer>();
        FOutput = std::make_unique<QAudioOutput>();
        FPlayer->setAudioOutput(FOutput.get());
        // A new source seeks only once it can; until then the start position waits here.
        QObject::connect(FPlayer.get(), &QMediaPlayer::seekableChanged, FPlayer.get(),
                         [this](bool Seekable) {
                             if (Seekable)
                                 SeekPending();
                         });
        QObject::connect(FPlayer.get(), &QMediaPlayer::errorOccurred, FPlayer.get(),
                         [this] { FPendingStart = -1; });
    }

    void SeekPending() {
        if (FPendingStart < 0)
            return;
        if (FPendingStart > 0)
            FPlayer->setPosition(FPendingStart);
        FPendingStart = -1;
    }

    std::unique_ptr<QMediaPlayer> FPlayer;
    std::unique_ptr<QAudioOutput> FOutput;
    // Start position in milliseconds still to be applied; -1 when none is waiting.
    int FPendingStart = -1;
    bool FReady = false;
};

} // namespace

std::unique_ptr<TMusicPlayLib> CreateMusicPlayLib() {
    return std::make_unique<TQtMusicPlayLib>();
}

int MusicFileLength(const QString& FileName) {
    if (!QFileInfo(FileName).isFile())
        return 0;
    QMediaPlayer player;
    // Without an output the platform's pipeline does not preroll and never learns the length.
    QAudioOutput output;
    output.setMuted(true);
    player.setAudioOutput(&output);
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Any status other than loading ends the wait, so a file that is refused does not use up the
    // whole timeout.
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &loop,
                     [&](QMediaPlayer::MediaStatus Status) {
                         if (Status != QMediaPlayer::LoadingMedia)
                             loop.quit();
                     });
    QObject::connect(&player, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
    player.setSource(QUrl::fromLocalFile(QFileInfo(FileName).absoluteFilePath()));
    // Loading may already be settled when setSource returns. The quit() calls made before exec()
    // have no effect, so entering the loop then would last until the timeout.
    if (player.mediaStatus() == QMediaPlayer::LoadingMedia) {
        timeout.start(LengthWaitMs);
        // Timers and signals still run during the wait, but clicks and keys are held back so the
        // user cannot start another action in the middle of it.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return player.mediaStatus() == QMediaPlayer::LoadedMedia ? int(player.duration()) : 0;
}
