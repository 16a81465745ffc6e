#pragma once

// The dialog that forces a user off the system, with a reason the user is shown.

#include "rooms/ufrmRoomDialog.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TKestAppClient;

class TfrmDisConnectUser : public TfrmRoomDialog {
    Q_OBJECT
public:
    explicit TfrmDisConnectUser(TKestAppClient& Client, QWidget* Parent = nullptr);

    QLabel* LbHint;
    QPlainTextEdit* MmoReason;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

    QString UserID() const { return FUserID; }
    void SetUserID(const QString& Value) { FUserID = Value; }
    QString ShowName() const { return FShowName; }
    // Also names the user in the hint.
    void SetShowName(const QString& Value);

private:
    void BtnOkClick();

    TKestAppClient& FClient;
    QString FUserID;
    QString FShowName;
};

void ShowDisConnectUser(TKestAppClient& Client, const QString& UserID, const QString& ShowName,
                        QWidget* Parent = nullptr);
