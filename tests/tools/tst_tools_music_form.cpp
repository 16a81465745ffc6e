// Background music on the real widgets and the real library: the host's music window with the
// durations read from files, the commands it sends, how it shows a playing, paused or stopped
// player; the Qt Multimedia library playing a file; the music shipped with the program.

#include "ScriptLogin.h"
#include "TestWav.h"
#include "link/uKestAppClient.h"
#include "link/uProtocolConstant.h"
#include "platform/uMusicPlayLib.h"
#include "shell/uPathInfo.h"
#include "support/GuiTestMain.h"
#include "tools/uMusicPlay.h"
#include "tools/uRoomMusic.h"
#include "tools/ufrmMusic.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace pc = protocol;

namespace {

// Starts every file it is given; the position is the start position, the length fixed.
class TQuietLib : public TMusicPlayLib {
public:
    void MP_Int() override {}
    void MP_Free() override {}
    bool MP_PlayMusic(const QString&, int Postion, bool) override {
        // Keeping the start position is all the playing this library does. File name and loop flag
        // are ignored, and the position never advances.
        FPosition = Postion;
        return true;
    }
    void MP_PauseMusic() override {}
    void MP_ResumeMusic() override {}
    void MP_StopMusic() override {}
    int MP_GetPostion() override { return FPosition; }
    // 99 s, which the window shows as 01:39. It differs from the real lengths of the test files,
    // so a test can tell who supplied a duration.
    int MP_GetMusicLength() override { return 99000; }

private:
    int FPosition = 0;
};

// One digit per control in the order loop, play, pause, stop: "0011" means that only pause and
// stop are enabled.
QString Controls(const TfrmMusic& Form) {
    QString text;
    for (const QWidget* w : std::initializer_list<const QWidget*>{Form.CbLoop, Form.BtnPlay,
                                                                  Form.BtnPause, Form.BtnStop})
        text += w->isEnabled() ? u'1' : u'0';
    return text;
}

} // namespace

// One logged-in client and one scripted server serve all tests. initTestCase() lays out the music
// folder and logs in, and musicWindow() then reads each command off the server right after the
// click that sent it.
class TstToolsMusicForm : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Declared before the client, so the client is destroyed first, while its server still exists.
    TScriptServer FServer;
    TKestAppClient FClient;

    // The music command the window sent.
    QJsonObject Sent() {
        TScriptServer::TPacket packet;
        // No packet or one with another code gives an empty object, so the caller's comparisons
        // see default values. Each call takes one packet off the server, so every click needs its
        // own call to stay in step.
        if (!FServer.Next(packet) || packet.Code != pc::PLAY_MUSIC)
            return {};
        return QJsonDocument::fromJson(packet.Inner.toUtf8()).object();
    }

private slots:
    void initTestCase();
    void musicWindow();
    void qtLibraryPlaysAFile();
    void shippedMusicIsReadable();
};

void TstToolsMusicForm::initTestCase() {
    QVERIFY(FDir.isValid());
    // Has to come before MusicPath() is asked for, so that the music folder lies in the temporary
    // directory.
    SetPathInfoBinPath(FDir.path());
    const QString music = PathInfo().MusicPath();
    // Writing this file also creates the music folder, which opening broken.mp3 below relies on.
    QVERIFY(WriteTestWav(music + QStringLiteral("a.wav"), 2000));
    QVERIFY(WriteTestWav(music + QStringLiteral("sub/b.wav"), 3000));
    QFile broken(music + QStringLiteral("broken.mp3"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not music at all");
    broken.close();
    // Takes the login off the server, so the next packet it sees is the first music command.
    AttachToScriptServer(FClient, FServer, QStringLiteral("zj01"));
    FClient.MusicPlay = std::make_unique<TMusicPlay>(std::make_unique<TQuietLib>());
}

// Each block opens a new window on the same player. What a window shows at its start therefore
// comes from the player and not from the window before it.
void TstToolsMusicForm::musicWindow() {
    TMusicPlay& player = *MusicPlayOf(FClient);
    {
        // MusicFileLength measures the files that are not the player's own. At this point the
        // player has none, so every row is measured from disk.
        TfrmMusic form(FClient, player, 5, MusicFileLength);
        QCOMPARE(form.windowTitle(), QStringLiteral("背景音乐设置"));
        QStringList rows;
        for (int i = 0; i < form.LvMusic->topLevelItemCount(); ++i)
            rows << form.LvMusic->topLevelItem(i)->text(0) + u' ' +
                        form.LvMusic->topLevelItem(i)->text(1);
        // Durations from the files; a file no player can read shows zero.
        QCOMPARE(rows, (QStringList{"a.wav 00:02", "broken.mp3 00:00", "b.wav 00:03"}));
        QCOMPARE(form.LbNowMusic->text(), QStringLiteral("当前音乐：无"));
        QCOMPARE(form.LbState->text(), QStringLiteral("状态：停止中"));
        QCOMPARE(Controls(form), QStringLiteral("0000"));
        form.LvMusic->setCurrentItem(form.LvMusic->topLevelItem(0));
        // A selected file that is not the player's allows loop and play only.
        QCOMPARE(Controls(form), QStringLiteral("1100"));
        form.CbLoop->setChecked(true);
        form.show();
        form.BtnPlay->click();
        // The click closes the dialog as accepted, with the label already changed although nothing
        // plays yet.
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.LbNowMusic->text(), QStringLiteral("当前音乐：a.wav"));
    }
    const QJsonObject play = Sent();
    QCOMPARE(play.value("roomid").toInt(), 5);
    QCOMPARE(play.value("musicfilename").toString(), QStringLiteral("a.wav"));
    QCOMPARE(play.value("musicplaytype").toInt(), int(PT_Play));
    QCOMPARE(play.value("isloop").toBool(), true);
    // The host's own player starts when the command comes back, like everybody's.
    QVERIFY(player.FileName().isEmpty());
    // The script server does not send the command back, so the test hands the player the echo
    // itself. Being the creator makes the room ready to follow it.
    TRoomMusic room;
    room.SetIsCreator();
    TMusicItem echo;
    echo.PlayType = PT_Play;
    echo.FileName = QStringLiteral("a.wav");
    echo.IsLoop = true;
    room.Follow(player, PathInfo().MusicPath(), echo);
    QCOMPARE(player.FileName(), PathInfo().MusicPath() + QStringLiteral("a.wav"));

    {
        TfrmMusic form(FClient, player, 5, MusicFileLength);
        // The window opens with the player's file already selected.
        QCOMPARE(form.LvMusic->currentItem()->text(0), QStringLiteral("a.wav"));
        QCOMPARE(form.LvMusic->currentItem()->text(1), QStringLiteral("01:39")); // the player's
        QCOMPARE(form.LbNowMusic->text(), QStringLiteral("当前音乐：a.wav"));
        QCOMPARE(form.LbState->text(), QStringLiteral("状态：播放中"));
        QCOMPARE(Controls(form), QStringLiteral("0011"));
        // The tick comes from the echoed command, which started the player with looping on.
        QVERIFY(form.CbLoop->isChecked());
        form.show();
        const QString shot = QStringLiteral(QT_TESTCASE_BUILDDIR "/tst_tools_music_form.png");
        QVERIFY(form.grab().save(shot));
        qInfo("screenshot: %s", qPrintable(shot));
        form.BtnPause->click();
    }
    const QJsonObject pause = Sent();
    QCOMPARE(pause.value("musicplaytype").toInt(), int(PT_Pause));
    QCOMPARE(pause.value("musicfilename").toString(), QStringLiteral("a.wav"));
    // The click changed the player's state directly; no echo was followed this time.
    QCOMPARE(player.PlayType(), PT_Pause);

    {
        TfrmMusic form(FClient, player, 5, MusicFileLength);
        QCOMPARE(form.LbState->text(), QStringLiteral("状态：暂停中"));
        // The player's own file is selected and paused: play and stop are enabled, loop and pause
        // are not.
        QCOMPARE(Controls(form), QStringLiteral("0101"));
        // Another file while paused: "播放" resumes.
        form.LvMusic->setCurrentItem(form.LvMusic->topLevelItem(2));
        // Row 2 is b.wav. The player is still paused, but for a file that is not its own the
        // buttons follow the selection.
        QCOMPARE(Controls(form), QStringLiteral("1100"));
        form.BtnPlay->click();
        QCOMPARE(form.LbNowMusic->text(), QStringLiteral("当前音乐：b.wav"));
    }
    const QJsonObject resume = Sent();
    QCOMPARE(resume.value("musicplaytype").toInt(), int(PT_Resume));
    QCOMPARE(resume.value("musicfilename").toString(), QStringLiteral("b.wav"));

    {
        TfrmMusic form(FClient, player, 5, MusicFileLength);
        // click() does nothing on a disabled button, so the command checked below also shows that
        // stop is enabled after the resume.
        form.BtnStop->click();
        QCOMPARE(form.LbNowMusic->text(), QStringLiteral("当前音乐：无"));
        QCOMPARE(form.LbState->text(), QStringLiteral("状态：停止中"));
    }
    QCOMPARE(Sent().value("musicplaytype").toInt(), int(PT_Stop));
}

void TstToolsMusicForm::qtLibraryPlaysAFile() {
    const QString file = PathInfo().MusicPath() + QStringLiteral("a.wav");
    // A player of its own over the real library; the client's player uses the quiet one, whose
    // position never moves.
    TMusicPlay player(CreateMusicPlayLib());
    player.SetPostion(500);
    player.PlayMusic(file);
    QCOMPARE(player.PlayType(), PT_Play);
    QCOMPARE(player.FileName(), file);
    // The start position holds until the file can seek, then the music runs on from there.
    QVERIFY(player.GetPostion() >= 500);
    // Loading and seeking take their time, so the position is polled. Passing 700 shows that the
    // music runs on from 500 and does not just report the start position.
    QTRY_VERIFY_WITH_TIMEOUT(player.GetPostion() > 700, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(player.GetLength(), 2000, 5000);
    player.PauseMusic();
    // Gives the pause time to take hold before the position is read. After another 300 ms it must
    // be exactly the same.
    QTest::qWait(100);
    const int paused = player.GetPostion();
    QTest::qWait(300);
    QCOMPARE(player.GetPostion(), paused);
    player.ResumeMusic();
    QTRY_VERIFY_WITH_TIMEOUT(player.GetPostion() > paused + 100, 5000);
    player.StopMusic();
    // Stopping goes back to the beginning of the file, not just to a halt.
    QTRY_COMPARE_WITH_TIMEOUT(player.GetPostion(), 0, 5000);
    // A missing file is not started and changes nothing.
    player.PlayMusic(file + QStringLiteral(".gone"));
    QCOMPARE(player.FileName(), file);
    QCOMPARE(player.PlayType(), PT_Stop);
    // Asks the library directly, since the player above does not pass a missing file on to it.
    QVERIFY(!CreateMusicPlayLib()->MP_PlayMusic(file + QStringLiteral(".gone"), 0, false));
}

void TstToolsMusicForm::shippedMusicIsReadable() {
    const QString folder = qEnvironmentVariable("VX_BIN_DIR") + QStringLiteral("/Musics");
    // Without the sub-folder flag only files directly in Musics are visited, the ones a play
    // command can name.
    QDirIterator files(folder, QDir::Files);
    int count = 0;
    while (files.hasNext()) {
        const QString file = files.next();
        // More than ten seconds. A file that cannot be read measures 0 and fails here by name.
        QVERIFY2(MusicFileLength(file) > 10000, qPrintable(file));
        ++count;
    }
    // An empty or absent folder would pass the loop without a single check; the count catches
    // that.
    QVERIFY(count >= 3);
}

VX_GUI_TEST_MAIN(TstToolsMusicForm)
#include "tst_tools_music_form.moc"
