#pragma once

// The editor of a room's blacklist or assistant list: every id of the list ticked in a check
// list of two columns; "确定" sends the ticked ones as the room's new list.

#include "rooms/ufrmRoomDialog.h"

class QListWidget;
class QPushButton;
class TKestAppClient;

class TfrmUserList : public TfrmRoomDialog {
    Q_OBJECT
public:
    enum TListKind { LK_BackList, LK_Assistant };

    TfrmUserList(TKestAppClient& Client, TListKind Kind, QWidget* Parent = nullptr);

    QListWidget* CheckList;
    QPushButton* BtnOk;
    QPushButton* BtnCancle;

    int RoomID() const { return FRoomID; }
    void SetRoomID(int Value) { FRoomID = Value; }
    QString DeptID() const { return FDeptID; }
    void SetDeptID(const QString& Value) { FDeptID = Value; }
    QString List() const { return FList; }
    // Fills the check list with the list's entries, all ticked.
    void SetList(const QString& Value);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BtnOkClick();

    TKestAppClient& FClient;
    TListKind FKind;
    int FRoomID = 0;
    QString FDeptID;
    QString FList;
};

void ShowBackList(TKestAppClient& Client, int RoomID, const QString& DeptID, const QString& List,
                  QWidget* Parent = nullptr);
void ShowAssistantList(TKestAppClient& Client, int RoomID, const QString& DeptID,
                       const QString& List, QWidget* Parent = nullptr);
