#pragma once

// The state and rules of one entered room behind its window: the room's fields, the users
// present, the recipient of private messages, the items the window sends and the room's
// background music. The window binds its widgets to it; tests drive it without a display.

#include "link/DataUnit.h"
#include "render/uFont.h"
#include "rooms/uRoomUserModel.h"
#include "tools/uRoomMusic.h"

#include <QObject>
#include <memory>

class TChatRoomState : public QObject, public TRoomMusic {
    Q_OBJECT
public:
    // `Me` is the logged-in user; it outlives the room.
    explicit TChatRoomState(const TMeInfo& Me, QObject* Parent = nullptr);

    const TMeInfo& Me() const { return FMe; }

    int RoomID = 0;
    QString RoomName;
    QString CreateUser;
    QString NickName; // the creator's
    QString Roomdeptid;
    QString BackList;
    bool HasCourse = false; // a course ran when the room was entered

    // Taken when the window is made: an appointment applies after entering again.
    QString AssistantList() const { return FAssistantList; }
    void SetAssistantList(const QString& List);

    bool IsCreateUserOnline() const { return FIsCreateUserOnline; }
    void SetIsCreateUserOnline(bool Flag);
    QString StateLine() const;

    TRoomUserModel& Users() { return FUsers; }
    const TRoomUserModel& Users() const { return FUsers; }
    int OnlineUserCount() const { return FUsers.rowCount(); }
    QString UserInfoList() const { return FUserInfoList; }
    // Rebuilds the list from the server's JSON text; what cannot be read adds nobody.
    void SetUserInfoList(const QString& Text);
    void AddUserItem(std::unique_ptr<TMeInfo> UserInfo);
    void DeleteUserItem(const QString& UserID);
    bool UserExists(const QString& UserID) const { return FUsers.FindRow(UserID) >= 0; }
    // The nickname of a present user; the id itself when absent.
    QString FindNickName(const QString& AUserID) const;

    // The private recipient: 0 is "所有用户", k the user of row k - 1. Selecting a row picks its
    // user as recipient and the other way round; they change together.
    int Recipient() const { return FRecipient; }
    int SelectedRow() const { return FRecipient - 1; }
    void SelectRow(int Row);
    void SelectRecipient(int Index);
    QString GetSelectedUserID() const;

    enum class TSendCheck { Empty, ToSelf, Ok };
    // The message of the memo text; `Item` is the category combo's text ("同步历程" is none).
    TSendCheck BuildMessage(const QString& MemoText, const TFont& Font, const QString& Item,
                            const QString& GoodsType, const QString& ImgData,
                            TMessageItem& Out) const;
    bool BuildOrder(const QString& MemoText, const TFont& Font, const QString& HeyueStr,
                    TOrderItem& Out) const;
    // The notice HTML of the memo text; empty when there is nothing to send.
    static QString BuildNotice(const QString& MemoText, const TFont& Font);

signals:
    void StateLineChanged(const QString& Text);
    void UserCountChanged(const QString& Caption);
    void RecipientChanged(int Recipient);

private:
    void SetRecipient(int Recipient);
    void UserCountCaption();

    const TMeInfo& FMe;
    QString FAssistantList;
    bool FIsCreateUserOnline = false;
    QString FUserInfoList;
    TRoomUserModel FUsers;
    int FRecipient = 0;
};

// Typed memo text as the wire carries it: a memo's line breaks are CR LF.
QString MemoToMessageText(const QString& MemoText);
