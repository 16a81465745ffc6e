#pragma once

// The administrators' room dialog, for creating a room ("创建互动区") or editing one
// ("编辑互动区"). A create dialog whose request is out stays hidden as the pending one until the
// result comes: a refusal shows it again with the values typed.

#include "rooms/ufrmCreateRoom.h"

class TRoomItem;

class TfrmAdminCreateRoom : public TfrmCreateRoom {
    Q_OBJECT
public:
    TfrmAdminCreateRoom(TKestAppClient& Client, bool IsEditing, QWidget* Parent = nullptr);

    QLineEdit* EdtCreateUserName;
    QLineEdit* EdtDeptId;

protected:
    TRoomFormValues Values() const override;
    QWidget* Field(TRoomField Which) const override;
    bool IsEdit() const override { return FIsEditing; }
    void Submit(const TRoomFormValues& Values) override;

private:
    bool FIsEditing;
};

// The create dialog for an administrator (customer service or the super administrator): name and
// description proposed from the own NickName; a department administrator creates rooms of the own
// department only.
void ShowAdminCreateRoom(TKestAppClient& Client, const QString& NickName,
                         QWidget* Parent = nullptr);
void ShowAdminEditRoom(TKestAppClient& Client, const QString& RoomName, const QString& RoomPwd,
                       const QString& Mark, const QString& CreateUser, const QString& DeptId,
                       int RoomID, QWidget* Parent = nullptr);
// The result of a creation (every client hears of a successful one): the own creation's pending
// dialog is discarded and the success shown; a refusal shows the pending dialog again, then the
// server's ErrorInfo.
void DoCreateRoomResult(const TRoomItem* RoomItem, const QString& ErrorInfo,
                        const QString& OwnUserID, QWidget* Parent);
// The create dialog waiting for its result, or null.
TfrmAdminCreateRoom* PendingCreateRoom();
