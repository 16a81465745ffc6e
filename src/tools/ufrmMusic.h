#pragma once

// The room host's music window ("背景音乐设置"): the files of the music folder with their
// durations, the loop box and the play, pause and stop commands sent to the room. Modal; it
// closes after each command.

#include "tools/uMusicPanel.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class TKestAppClient;

class TfrmMusic : public QDialog {
    Q_OBJECT
public:
    TfrmMusic(TKestAppClient& Client, TMusicPlay& Player, int RoomID,
              const TMusicPanel::TFileLength& FileLength, QWidget* Parent = nullptr);

    int RoomID() const { return FRoomID; }
    QString NowMusicName() const { return FPanel.NowMusicName(); }
    TPlayType NowPlayType() const { return FPanel.NowPlayType(); }

    QTreeWidget* LvMusic;
    QCheckBox* CbLoop;
    QPushButton* BtnPlay;
    QPushButton* BtnPause;
    QPushButton* BtnStop;
    QLabel* LbNowMusic;
    QLabel* LbState;

private:
    void SelectionChanged();
    void Apply(const TMusicControls& Controls);
    void ShowLabels();
    void Send(const TMusicItem& Item, const TMusicControls& After);

    TKestAppClient& FClient;
    int FRoomID;
    TMusicPanel FPanel;
};

// Shows the music window of the room modally; the durations are read from the files.
void ShowMusicForm(TKestAppClient& Client, int RoomID, QWidget* Parent = nullptr);
