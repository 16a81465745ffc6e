#pragma once

// The dialog that sends a department announcement (type 3) or a system notice (type 99) from
// the main window to every user, in the font chosen for its memo.

#include "rooms/ufrmRoomDialog.h"

class QPlainTextEdit;
class QPushButton;
class TKestAppClient;

class TfrmInputNotice : public TfrmRoomDialog {
    Q_OBJECT
public:
    TfrmInputNotice(TKestAppClient& Client, int NoticeType, QWidget* Parent = nullptr);

    QPlainTextEdit* MmoNotice;
    QPushButton* BtnSetFont;
    QPushButton* BtnOk;
    QPushButton* BtnCancle;

    int NoticeType() const { return FNoticeType; }

private:
    void BtnSetFontClick();
    void BtnOkClick();

    TKestAppClient& FClient;
    int FNoticeType;
};

void ShowInputNotice(TKestAppClient& Client, int NoticeType, QWidget* Parent = nullptr);
