#pragma once

// The room list's logic: the one subscriber of the application client's room events. It keeps
// the announced rooms, the open room windows (one per entered room, in the order opened), stores
// what arrives, routes every line to its room's window, applies kick, assistant and blacklist
// changes, and enters again the rooms that were open when the link dropped. What needs windows
// goes through the hooks below, which the room list window sets.

#include "link/uKestAppClient.h"
#include "platform/uMessageBox.h"
#include "rooms/uRoomListModel.h"

#include <QList>
#include <QMap>
#include <QRecursiveMutex>
#include <functional>

class TDataManage;
class TRoomView;

// The instruction pane's block of an instruction whose content has been through
// RenderReceivedContent.
QString ZhiLinBlockHtml(const TBaseInfoItem& Rendered);

class TRoomHub {
public:
    // Assigns the client's room events; the destructor takes them back.
    TRoomHub(TKestAppClient& Client, TDataManage& Store);
    ~TRoomHub();
    TRoomHub(const TRoomHub&) = delete;
    TRoomHub& operator=(const TRoomHub&) = delete;

    TKestAppClient& Client() const { return FClient; }
    TRoomListModel& Rooms() { return FRooms; }

    // Window hooks. CreateRoomView makes the tab and the window of a room and shows them
    // (caption, settings and room fields set); DestroyRoomView closes the window and its tab.
    std::function<TRoomView*(const TRoomItem& RoomItem)> CreateRoomView;
    std::function<void(TRoomView* View)> DestroyRoomView;
    std::function<void(TRoomView* View)> ActivateRoomTab;
    std::function<void(TRoomView* View)> FlashRoomTab;
    std::function<void(int RoomID, const QString& Caption)> SetRoomTabCaption;
    std::function<void(bool Visible)> SetAdminMenuVisible;
    std::function<bool(const QString& Text, const QString& Title, TMsgIcon Icon)> MessageBox;
    std::function<void(const QString& Title, const QString& Html)> ShowHintNotice;
    // Asks the room password; false when the user cancelled.
    std::function<bool(QString& Password)> AskRoomPassword;
    std::function<bool()> IsRoomSoundOn;
    // Opens the trade model for a received instruction (hidden text, room window caption).
    std::function<void(const QString& HideString, const QString& From)> ShowCmdStr;
    // A new instruction of someone else reached its open room (the item, its content as shown).
    std::function<void(const TBaseInfoItem& Item, const QString& Html)> OnInstructionArrived;

    // Open room windows.
    TRoomView* ShowNewChatRoom(const TRoomItem& RoomItem);
    TRoomView* FindRoomForm(int RoomID) const;
    void ExitChatForm(int RoomID);
    QList<TRoomView*> OpenRooms() const;

    // The user's actions.
    void EnterRoom(int Row);
    // The room tab's close button.
    void LeaveRoom(int RoomID);
    void AskDeleteRoom(int Row);

    void ChatRoomAddInfo(TInfoType InfoType, const TBaseInfoItem& InfoItem);
    QString RoomIDToRoomName(int RoomID) const { return FRooms.RoomIDToRoomName(RoomID); }

    // Event handlers.
    void DoConnect(bool IsOk);
    void DoAddRoomItem(std::unique_ptr<TRoomItem> RoomItem);
    void DoEditRoom(const TRoomItem* RoomItem, const QString& ErrorInfo);
    void DoDeleteRoom(const QString& UserID, bool IsOk, int RoomID);
    void DoEnterRoom(std::unique_ptr<TMeInfo> UserInfo, const TRoomItem& RoomItem, bool IsOk,
                     const QString& Info);
    void DoExitRoom(int RoomID, int UserType, int UserCount, const QString& UserID,
                    const QString& NickName);
    void DoAddRoomUserItem(int RoomID, bool IsOk, const QString& UserInfoList);
    void DoKickUser(int RoomID, const QString& UserID, const QString& DeptId);
    void DoSetAssistant(int RoomID, const QString& UserID, const QString& DeptId);
    void DoChageBackList(int RoomID, const QString& BackList, const QString& DeptId);
    void DoChageAssistant(int RoomID, const QString& Assistant, const QString& DeptId);
    void DoRecMes(const TMessageItem& MessageItem);
    void DoRecCmd(const TOrderItem& OrderItem);
    void DoImageUploadEnd(int RoomID, const QString& MD5);
    // The room's music commands and the creator's position message, for an open room.
    void DoMusicPlay(const TMusicItem& MusicItem);
    void DoMusicPositon(const TMusicItem& MusicItem);

    // The program closes: settings saved, every room left, the list emptied.
    void DoEventOnFree();
    // The link dropped: the room windows close and the list empties; the rooms are entered again
    // as the server announces them after the next login.
    void DoEventOnDisConnect();
    QList<int> RoomsToEnterAgain() const { return FEnterAgain.keys(); }

private:
    void Wire();
    void Unwire();
    void Enter(const TRoomItem& RoomItem, const QString& Password);
    void ExitAllRooms();
    void UpdateRoomUser(int RoomID, bool Remove, std::unique_ptr<TMeInfo> UserInfo,
                        const QString& UserID);
    void ShowBox(const QString& Text, const QString& Title, TMsgIcon Icon) const;
    void Hint(const QString& Title, const QString& Text) const;
    bool IsMe(const QString& UserID) const;

    TKestAppClient& FClient;
    TDataManage& FStore;
    TRoomListModel FRooms;
    mutable QRecursiveMutex FRoomLock;
    QList<TRoomView*> FChatRoomList;
    // Passwords the open rooms were entered with, and the rooms to enter again after a drop.
    QMap<int, QString> FPasswords;
    QMap<int, QString> FEnterAgain;
};
