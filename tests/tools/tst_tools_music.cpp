// Background music without audio: the player over a recording library, the music window's
// selection table, durations and commands, and how room members follow and join the music.

#include "link/uKestAppClient.h"
#include "support/FakeMusicLib.h"
#include "tools/uMusicPanel.h"
#include "tools/uMusicPlay.h"
#include "tools/uRoomMusic.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Creates an empty file and the folders above it. That is enough for the tests here, because the
// player only needs the file to exist and the fake library never reads it. A failed QVERIFY leaves
// this helper, not the test that called it.
void Touch(const QString& Path) {
    QDir().mkpath(QFileInfo(Path).path());
    QFile file(Path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// A command as a room member would receive it. Room 7 is also the room the panels in these tests
// are built with.
TMusicItem Command(TPlayType Type, const QString& FileName, bool IsLoop = false, int Postion = 0) {
    TMusicItem item;
    item.RoomID = 7;
    item.PlayType = Type;
    item.FileName = FileName;
    item.IsLoop = IsLoop;
    item.Postion = Postion;
    return item;
}

} // namespace

// Each test gets a fresh player over a fake library that writes its calls as text into FCalls, so
// a test compares the list with what the library should have been asked. The files under Musics
// are made once and shared, so no test may change them.
class TstToolsMusic : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Has to outlive the player, since the fake still records "free" while the player is being
    // destroyed. Declaring it before FPlayer gives that order.
    QStringList FCalls;
    // Borrowed from the player, which owns the library. It dangles once the player is gone and is
    // set again by the next init().
    TFakeMusicLib* FLib = nullptr;
    std::unique_ptr<TMusicPlay> FPlayer;

    // Full path below the temporary Musics folder. The file need not exist, which the tests for
    // missing files use.
    QString Music(const QString& Name) const {
        return FDir.filePath(QStringLiteral("Musics/") + Name);
    }
    // The player with `File` started and then taken to `Type`; the calls so far forgotten.
    void PlayerAt(const QString& File, TPlayType Type, bool IsLoop) {
        // The loop flag goes first because starting a file passes it on to the library. The clear
        // comes last so that a test sees nothing but its own calls.
        FPlayer->SetIsLoop(IsLoop);
        FPlayer->PlayMusic(Music(File));
        FPlayer->SetPlayType(Type);
        FCalls.clear();
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void playerOperations();
    void playerKeepsItsFileWhenTheLibraryRefuses();
    void selectionTable_data();
    void selectionTable();
    void durationText_data();
    void durationText();
    void listsEveryFileWithItsLength();
    void commandsOfTheButtons();
    void playWhilePausedResumes();
    void followingNeedsReadiness();
    void followingCommands_data();
    void followingCommands();
    void newcomerJoinsWithStop();
    void commandNamesOutsideTheFolderAreNotPlayed_data();
    void commandNamesOutsideTheFolderAreNotPlayed();
    void clientTellsWhereTheMusicStands();
};

void TstToolsMusic::initTestCase() {
    // B.mp3 has a capital to pin down the listing order, and c.wav exists only in the sub-folder,
    // so that listing can find it while a play command cannot.
    for (const char* name : {"a.wav", "B.mp3", "sub/c.wav"})
        Touch(Music(QString::fromLatin1(name)));
}

void TstToolsMusic::init() {
    FCalls.clear();
    auto lib = std::make_unique<TFakeMusicLib>(FCalls);
    // Taken before the move, which leaves lib empty.
    FLib = lib.get();
    FPlayer = std::make_unique<TMusicPlay>(std::move(lib));
}

void TstToolsMusic::cleanup() {
    // Destroys the player while FCalls is still there to take its last call. Does nothing when the
    // test has already reset the player or moved it away.
    FPlayer.reset();
}

void TstToolsMusic::playerOperations() {
    // The constructor initialises the library, which leaves one entry. Wherever a test below
    // expects exactly one call without clearing first, it means that nothing followed this one.
    QCOMPARE(FCalls, QStringList{QStringLiteral("int")});
    QCOMPARE(FPlayer->PlayType(), PT_Stop);
    QVERIFY(FPlayer->FileName().isEmpty());
    FPlayer->PlayMusic(Music(QStringLiteral("missing.wav")));
    QCOMPARE(FCalls.size(), 1); // a missing file never reaches the library
    // Position and loop flag are set while no file is playing and take effect at the next start,
    // as the recorded "1500 loop" shows.
    FPlayer->SetPostion(1500);
    FPlayer->SetIsLoop(true);
    FPlayer->PlayMusic(Music(QStringLiteral("a.wav")));
    QCOMPARE(FCalls.last(), QStringLiteral("play a.wav 1500 loop"));
    QCOMPARE(FPlayer->FileName(), Music(QStringLiteral("a.wav")));
    QCOMPARE(FPlayer->PlayType(), PT_Play);
    // Each operation with the state the player must report straight after it, run in this order on
    // the file started above.
    const std::pair<void (TMusicPlay::*)(), TPlayType> steps[] = {
        {&TMusicPlay::PauseMusic, PT_Pause},
        {&TMusicPlay::ResumeMusic, PT_Resume},
        {&TMusicPlay::StopMusic, PT_Stop}};
    for (const auto& [step, type] : steps) {
        (FPlayer.get()->*step)();
        QCOMPARE(FPlayer->PlayType(), type);
    }
    // Skips the first two entries, "int" and "play a.wav 1500 loop".
    QCOMPARE(FCalls.mid(2), (QStringList{"pause", "resume", "stop"}));
    // The file stays after stop; position and length come from the library.
    QCOMPARE(FPlayer->FileName(), Music(QStringLiteral("a.wav")));
    // Values the player could not know by itself, so getting them back proves that it asks the
    // library each time.
    FLib->Position = 4321;
    FLib->Length = 60000;
    QCOMPARE(FPlayer->Postion(), 4321);
    QCOMPARE(FPlayer->GetLength(), 60000);
    // Destroying the player frees the library. FLib must not be used after this line.
    FPlayer.reset();
    QCOMPARE(FCalls.last(), QStringLiteral("free"));
}

void TstToolsMusic::playerKeepsItsFileWhenTheLibraryRefuses() {
    // Paused on a.wav first, so that a refused start has both a file and a state it could wrongly
    // overwrite.
    PlayerAt(QStringLiteral("a.wav"), PT_Pause, false);
    FLib->Starts = false;
    FPlayer->PlayMusic(Music(QStringLiteral("B.mp3")));
    // The library was asked, unlike with a missing file, and only its refusal keeps the old file
    // and the paused state.
    QCOMPARE(FCalls, QStringList{QStringLiteral("play B.mp3 0 once")});
    QCOMPARE(FPlayer->FileName(), Music(QStringLiteral("a.wav")));
    QCOMPARE(FPlayer->PlayType(), PT_Pause);
}

void TstToolsMusic::selectionTable_data() {
    QTest::addColumn<QString>("playerFile"); // empty: the player never started a file
    QTest::addColumn<int>("playerType");
    QTest::addColumn<bool>("playerLoop");
    QTest::addColumn<QString>("selected"); // null: no row selected
    QTest::addColumn<QString>("controls"); // loop, play, pause, stop; then the loop tick
    // With an empty file name the test skips PlayerAt, so the type and loop columns of this row
    // are not applied.
    QTest::newRow("nothing selected, no file")
        << "" << int(PT_Stop) << false << QString() << "0000";
    // Pause and stop act on the player's file and need no selection.
    QTest::newRow("nothing selected, a file")
        << "a.wav" << int(PT_Play) << false << QString() << "0011";
    // The player loops, yet no " on" is expected: the tick is reported only when the selected row
    // is the player's own file.
    QTest::newRow("another file") << "a.wav" << int(PT_Play) << true << "B.mp3"
                                  << "1100";
    // Read "0101 on" as loop disabled, play enabled, pause disabled, stop enabled, loop ticked.
    QTest::newRow("its file, paused") << "a.wav" << int(PT_Pause) << true << "a.wav"
                                      << "0101 on";
    // The selected name differs from the player's file in case only. The " off" suffix shows that
    // the two still count as the same file.
    QTest::newRow("its file, stopped") << "a.wav" << int(PT_Stop) << false << "A.WAV"
                                       << "1100 off";
    QTest::newRow("its file, playing") << "a.wav" << int(PT_Play) << true << "a.wav"
                                       << "0011 on";
    QTest::newRow("its file, resumed") << "a.wav" << int(PT_Resume) << false << "a.wav"
                                       << "0011 off";
}

void TstToolsMusic::selectionTable() {
    QFETCH(QString, playerFile);
    QFETCH(int, playerType);
    QFETCH(bool, playerLoop);
    QFETCH(QString, selected);
    QFETCH(QString, controls);
    if (!playerFile.isEmpty())
        PlayerAt(playerFile, TPlayType(playerType), playerLoop);
    const TMusicControls c = TMusicPanel(*FPlayer, 7).Selection(selected);
    QString text;
    for (bool on : {c.Loop, c.Play, c.Pause, c.Stop})
        text += on ? u'1' : u'0';
    // LoopTicked may hold no value, which is different from false: then no suffix is added, as the
    // rows without "on" or "off" expect.
    if (c.LoopTicked)
        text += *c.LoopTicked ? QStringLiteral(" on") : QStringLiteral(" off");
    QCOMPARE(text, controls);
}

void TstToolsMusic::durationText_data() {
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("text");
    // 75000 ms are 75 s, one minute and 15 seconds. The hours appear only from a full hour on:
    // 3725 s are 1 h, 2 min and 5 s.
    QTest::newRow("75 s") << 75000 << "01:15";
    QTest::newRow("3725 s") << 3725000 << "01:02:05";
    QTest::newRow("unreadable") << 0 << "00:00";
    QTest::newRow("under a second") << 999 << "00:00";
    // Milliseconds are cut off, not rounded: 3599999 ms count as 3599 s, so the text stays at
    // 59:59 and does not turn into 01:00:00.
    QTest::newRow("just under an hour") << 3599999 << "59:59";
    QTest::newRow("ten hours") << 36000000 << "10:00:00";
    QTest::newRow("negative") << -5 << "00:00";
}

void TstToolsMusic::durationText() {
    QFETCH(int, ms);
    QTEST(TMusicPanel::DurationText(ms), "text");
}

void TstToolsMusic::listsEveryFileWithItsLength() {
    // B.mp3 becomes the player's own file, so its length has to come from the fake's 111 and not
    // from the measuring callback's 75000.
    PlayerAt(QStringLiteral("B.mp3"), PT_Play, false);
    FLib->Length = 111;
    QStringList measured;
    const TMusicPanel panel(*FPlayer, 7);
    const QList<TMusicFile> files =
        panel.ListFiles(FDir.filePath(QStringLiteral("Musics")), [&](const QString& path) {
            measured << QFileInfo(path).fileName();
            return 75000;
        });
    QStringList captions;
    for (const TMusicFile& f : files)
        captions << f.Caption + u'=' + QString::number(f.LengthMs);
    // Files in sub-folders are listed by name; the player's own file is measured by the player.
    QCOMPARE(captions, (QStringList{"B.mp3=111", "a.wav=75000", "c.wav=75000"}));
    // The callback was never asked about B.mp3.
    QCOMPARE(measured, (QStringList{"a.wav", "c.wav"}));
    // The row is an index into the list passed in: B.mp3 is sorted first, hence 0. A list without
    // the player's file gives -1.
    QCOMPARE(panel.PlayerRow(files), 0);
    QCOMPARE(TMusicPanel(*FPlayer, 7).PlayerRow({}), -1);
}

// The button commands change the player's state and the window's texts at once but do not touch
// the library. Sound starts or stops when the command comes back and TRoomMusic follows it.
void TstToolsMusic::commandsOfTheButtons() {
    TMusicPanel panel(*FPlayer, 7);
    QCOMPARE(panel.NowMusicText(), QStringLiteral("当前音乐：无"));
    QCOMPARE(panel.StateText(), QStringLiteral("状态：停止中"));
    TMusicItem item = panel.PlayCommand(QStringLiteral("a.wav"), true);
    QCOMPARE(item.RoomID, 7);
    QCOMPARE(item.PlayType, PT_Play);
    QCOMPARE(item.FileName, QStringLiteral("a.wav"));
    QVERIFY(item.IsLoop);
    QCOMPARE(FPlayer->PlayType(), PT_Play);
    QCOMPARE(panel.NowMusicText(), QStringLiteral("当前音乐：a.wav"));
    QCOMPARE(panel.StateText(), QStringLiteral("状态：播放中"));
    QVERIFY(FCalls.size() == 1); // the own player waits for the command to come back

    item = panel.PauseCommand(false);
    QCOMPARE(item.PlayType, PT_Pause);
    // The player itself has not started a file here, so this name is the one remembered from
    // PlayCommand.
    QCOMPARE(item.FileName, QStringLiteral("a.wav"));
    QVERIFY(!item.IsLoop);
    QCOMPARE(FPlayer->PlayType(), PT_Pause);
    QCOMPARE(panel.StateText(), QStringLiteral("状态：暂停中"));

    item = panel.StopCommand(true);
    QCOMPARE(item.PlayType, PT_Stop);
    QCOMPARE(item.FileName, QStringLiteral("a.wav"));
    QCOMPARE(FPlayer->PlayType(), PT_Stop);
    QCOMPARE(panel.NowMusicText(), QStringLiteral("当前音乐：无"));
    QCOMPARE(panel.StateText(), QStringLiteral("状态：停止中"));
}

void TstToolsMusic::playWhilePausedResumes() {
    PlayerAt(QStringLiteral("a.wav"), PT_Pause, false);
    TMusicPanel panel(*FPlayer, 7);
    const TMusicItem item = panel.PlayCommand(QStringLiteral("B.mp3"), false);
    // A paused player turns the play button into a resume command, even though another file is
    // selected. The command and the window's text still carry the selected name.
    QCOMPARE(item.PlayType, PT_Resume);
    QCOMPARE(item.FileName, QStringLiteral("B.mp3"));
    QCOMPARE(panel.NowMusicText(), QStringLiteral("当前音乐：B.mp3"));
    QCOMPARE(panel.StateText(), QStringLiteral("状态：播放中"));
    // A follower resumes the file it paused, whatever name the command carries.
    TRoomMusic room;
    // Makes the room ready. Without it Follow would drop the command, as followingNeedsReadiness
    // shows.
    room.SetIsCreator();
    room.Follow(*FPlayer, FDir.filePath(QStringLiteral("Musics")), item);
    QCOMPARE(FCalls, QStringList{QStringLiteral("resume")});
    QCOMPARE(FPlayer->FileName(), Music(QStringLiteral("a.wav")));
}

void TstToolsMusic::followingNeedsReadiness() {
    const QString folder = FDir.filePath(QStringLiteral("Musics"));
    TRoomMusic room;
    room.Follow(*FPlayer, folder, Command(PT_Play, QStringLiteral("a.wav")));
    // The command was dropped: the library saw only its initialisation and the room does not count
    // as playing.
    QVERIFY(FCalls.size() == 1 && !room.IsPlayMusic);
    // With the creator online the room keeps waiting, because the creator is expected to send
    // where the music stands.
    room.SetCreatorOnline(true);
    QVERIFY(!room.IsMusicReady);
    room.SetCreatorOnline(false); // nobody will send a position while the creator is away
    QVERIFY(room.IsMusicReady);
    // The same command as above, now accepted because the room has become ready.
    room.Follow(*FPlayer, folder, Command(PT_Play, QStringLiteral("a.wav")));
    QVERIFY(room.IsPlayMusic);
    TRoomMusic own;
    own.SetIsCreator();
    QVERIFY(own.IsMusicReady);
}

void TstToolsMusic::followingCommands_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("playing");
    QTest::newRow("play starts at 0")
        << int(PT_Play) << "a.wav" << QStringList{"play a.wav 0 loop"} << true;
    // The player does not pass a missing file to the library, so no call is expected, yet the
    // room's flag follows the command and not the result.
    QTest::newRow("play of a missing file still counts as playing")
        << int(PT_Play) << "gone.wav" << QStringList{} << true;
    QTest::newRow("a file only in a sub-folder is not found")
        << int(PT_Play) << "c.wav" << QStringList{} << true;
    // Paused music still counts as playing; of these commands only stop clears the flag. Pause,
    // resume and stop reach the library although this player never started a file.
    QTest::newRow("pause") << int(PT_Pause) << "a.wav" << QStringList{"pause"} << true;
    QTest::newRow("resume") << int(PT_Resume) << "a.wav" << QStringList{"resume"} << true;
    QTest::newRow("stop") << int(PT_Stop) << "a.wav" << QStringList{"stop"} << false;
}

void TstToolsMusic::followingCommands() {
    QFETCH(int, type);
    QFETCH(QString, file);
    QFETCH(QStringList, calls);
    QFETCH(bool, playing);
    FCalls.clear();
    // A leftover position that a play command has to discard: the first row expects a start at 0,
    // not at 999.
    FPlayer->SetPostion(999);
    TRoomMusic room;
    room.SetIsCreator();
    // Starts from the opposite of the expected value, so the check passes only if Follow really
    // sets the flag.
    room.IsPlayMusic = !playing;
    room.Follow(*FPlayer, FDir.filePath(QStringLiteral("Musics")),
                Command(TPlayType(type), file, true));
    QCOMPARE(FCalls, calls);
    QCOMPARE(room.IsPlayMusic, playing);
}

void TstToolsMusic::newcomerJoinsWithStop() {
    TRoomMusic room;
    room.Join(*FPlayer, FDir.filePath(QStringLiteral("Musics")),
              Command(PT_Stop, QStringLiteral("a.wav"), false, 83000));
    // Joining starts the file at the given position and then takes it to the commanded state, even
    // for stop. The newcomer thereby has the file loaded. The first entry, "int", is skipped.
    QCOMPARE(FCalls.mid(1), (QStringList{"play a.wav 83000 once", "stop"}));
    QVERIFY(!room.IsPlayMusic);
    QVERIFY(room.IsMusicReady);
    QCOMPARE(FPlayer->FileName(), Music(QStringLiteral("a.wav")));

    TRoomMusic paused;
    // The second room uses the same player, so the calls of the first join have to go.
    FCalls.clear();
    paused.Join(*FPlayer, FDir.filePath(QStringLiteral("Musics")),
                Command(PT_Pause, QStringLiteral("B.mp3"), true, 500));
    QCOMPARE(FCalls, (QStringList{"play B.mp3 500 loop", "pause"}));
    QVERIFY(paused.IsPlayMusic && paused.IsMusicReady);
    // The creator leaves: the room's music ends here, once.
    paused.Stop(*FPlayer);
    paused.Stop(*FPlayer);
    QCOMPARE(FCalls.last(), QStringLiteral("stop"));
    // The second Stop finds the music already ended and adds no call.
    QCOMPARE(FCalls.count(QStringLiteral("stop")), 1);
    QVERIFY(!paused.IsPlayMusic);
}

void TstToolsMusic::commandNamesOutsideTheFolderAreNotPlayed_data() {
    QTest::addColumn<QString>("name");
    // This path leads to an existing file, as does sub/c.wav below. Both are refused for the form
    // of the name, not because the file is missing.
    QTest::newRow("parent folder") << "../Musics/a.wav";
    QTest::newRow("sub-folder") << "sub/c.wav";
    QTest::newRow("backslash") << "sub\\c.wav";
    QTest::newRow("absolute") << "/etc/passwd";
    QTest::newRow("drive") << "C:a.wav";
    QTest::newRow("dots") << "..";
}

void TstToolsMusic::commandNamesOutsideTheFolderAreNotPlayed() {
    QFETCH(QString, name);
    QVERIFY(TRoomMusic::MusicFile(QStringLiteral("/m/"), name).isEmpty());
    TRoomMusic room;
    // The room is ready, so the name is the only reason left for the command not to be played.
    room.SetIsCreator();
    room.Follow(*FPlayer, FDir.filePath(QStringLiteral("Musics")), Command(PT_Play, name));
    QCOMPARE(FCalls.size(), 1);
    // A plain name with a space is accepted, and a separator is added when the folder has none.
    QCOMPARE(TRoomMusic::MusicFile(QStringLiteral("/m"), QStringLiteral("a b.wav")),
             QStringLiteral("/m/a b.wav"));
}

void TstToolsMusic::clientTellsWhereTheMusicStands() {
    TKestAppClient client;
    QVERIFY(!MusicPlayOf(client));
    // The client owns the player from here on and FPlayer is empty. The client is destroyed at the
    // end of this test, while FCalls still exists, and cleanup() then has nothing to do.
    client.MusicPlay = std::move(FPlayer);
    TMusicPlay* player = MusicPlayOf(client);
    QVERIFY(player);
    player->SetIsLoop(true);
    player->PlayMusic(Music(QStringLiteral("a.wav")));
    // FLib is still valid, because the library moved along with its player.
    FLib->Position = 2500;
    // Reads through the narrower state type, which is enough to tell file, state, loop flag and
    // position.
    const TMusicPlayState& state = *client.MusicPlay;
    QCOMPARE(state.FileName(), Music(QStringLiteral("a.wav")));
    QCOMPARE(state.PlayType(), PT_Play);
    QVERIFY(state.IsLoop());
    QCOMPARE(state.Postion(), 2500);
}

QTEST_GUILESS_MAIN(TstToolsMusic)
#include "tst_tools_music.moc"
