/*
 * Turns room commands into calls on the shared player while tracking whether this room's music
 * plays and whether commands are followed. Follow and Join both go through Start and Take; they
 * differ in the start position and in that Join needs no readiness but grants it.
 */
#include "tools/uRoomMusic.h"

#include "tools/uMusicPlay.h"

void TRoomMusic::SetCreatorOnline(bool Online) {
    // Readiness is only ever granted here; the creator's return does not withdraw it.
    if (!Online)
        IsMusicReady = true;
}

void TRoomMusic::Follow(TMusicPlay& Player, const QString& MusicPath, const TMusicItem& Item) {
    if (!IsMusicReady)
        return;
    if (Item.PlayType == PT_Play)
        Start(Player, MusicPath, Item, 0);
    else
        Take(Player, Item.PlayType);
}

void TRoomMusic::Join(TMusicPlay& Player, const QString& MusicPath, const TMusicItem& Item) {
    Start(Player, MusicPath, Item, Item.Postion);
    if (Item.PlayType != PT_Play)
        Take(Player, Item.PlayType);
    IsMusicReady = true;
}

void TRoomMusic::Stop(TMusicPlay& Player) {
    // The player may be busy with another room's music, which must not be stopped from here.
    if (!IsPlayMusic)
        return;
    Player.StopMusic();
    IsPlayMusic = false;
}

QString TRoomMusic::MusicFile(const QString& MusicPath, const QString& FileName) {
    if (FileName.isEmpty() || FileName == QStringLiteral(".") || FileName == QStringLiteral("..") ||
        FileName.contains(u'/') || FileName.contains(u'\\') || FileName.contains(u':'))
        return QString();
    QString folder = MusicPath;
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    return folder + FileName;
}

void TRoomMusic::Start(TMusicPlay& Player, const QString& MusicPath, const TMusicItem& Item,
                       int Postion) {
    // Position and loop flag go first because PlayMusic hands them to the library as it starts.
    Player.SetPostion(Postion);
    Player.SetIsLoop(Item.IsLoop);
    // A missing file plays nothing, yet the room counts as playing.
    const QString file = MusicFile(MusicPath, Item.FileName);
    if (!file.isEmpty())
        Player.PlayMusic(file);
    IsPlayMusic = true;
}

void TRoomMusic::Take(TMusicPlay& Player, TPlayType Type) {
    switch (Type) {
    case PT_Play:
        break;
    case PT_Pause:
        Player.PauseMusic();
        break;
    case PT_Resume:
        Player.ResumeMusic();
        break;
    case PT_Stop:
        Player.StopMusic();
        break;
    }
    // A paused room still counts as playing, so Stop will still end its music.
    IsPlayMusic = Type != PT_Stop;
}
