#pragma once

// The rules of the live rooms that depend only on who the user is and what the room says: the
// tab caption, the list's row colour, who may enter how, which controls a role gets, who is
// listed, the user menu, and the names and sounds of room lines. Plain functions.

#include "link/uKestAppClient.h"

#include <QString>
#include <optional>

class TMeInfo;
class TRoomItem;

// The room name from its start up to and including the first "】"; the whole name without one.
QString RoomTabCaption(const QString& RoomName);

// The list row's brush, 0x00RRGGBB: the last of the name's labels that matches wins.
quint32 RoomRowColor(const QString& RoomName);

enum class TEnterRule {
    Blacklisted, // refused locally
    AskPassword, // enter with the password typed, if any
    WithoutPassword,
    Nothing, // a user type that has no rooms
};
TEnterRule EnterRule(const TMeInfo& Me, const TRoomItem& Room);

// Whether the list's edit, delete and create items are shown; no value leaves them as they are.
std::optional<bool> AdminMenuVisible(int UserType);

// "客户", "专家", ...; an adviser who assists in the room is "助理".
QString RoleLabel(int UserType, bool IsAssistant);

// True when the own user sees and manages everyone in the room: experts, administrators and the
// room's advising assistants. The same users get the user menu.
bool SeesEveryone(const TMeInfo& Me, const QString& AssistantList);
// Whether the own user's list shows `User` (the own user's type decides).
bool ListsUser(const TMeInfo& Me, const QString& AssistantList, const TMeInfo& User);

// What a role gets of the room window's controls: the design's state, then the rules made at
// creation, then those of UpdateControl.
struct TRoomControls {
    bool MesWeiboVisible = true;
    bool MesWeiboTicked = false;
    bool CmdWeiboVisible = true;
    bool CmdWeiboTicked = true;
    bool ItemVisible = true;
    int ItemIndex = 0;
    bool GoodsTypeVisible = true;
    bool TradeModelVisible = false;
    bool TradeModelTicked = false;
    // Without the instruction input, the user list and the notice input; with the hint line.
    bool Reader = false;
    bool HistoryPageVisible = true; // GbZhuanJiaZl
    bool MusicVisible = true;
    bool MusicReady = false;
};
TRoomControls CreationControls(const TMeInfo& Me);
void ApplyUpdateControl(TRoomControls& Controls, const TMeInfo& Me, int AUserType,
                        const QString& ACreateUser, const QString& AssistantList);

// The user menu for the selected user (none when no row is selected). Items without a value
// keep their visibility.
struct TUserMenu {
    bool SetAssistant = false;
    bool Kick = false;
    std::optional<bool> ViewBackList;
    std::optional<bool> ViewAssistant;
};
TUserMenu UserMenuRule(const TMeInfo& Me, const QString& AssistantList, const TMeInfo* Selected);

// The name over a room message; `ToName` is the recipient's nickname for a private one.
QString RoomMessageName(const TMeInfo& Me, const TBaseInfoItem& Item, bool Alone,
                        const QString& ToName);

// The alert sound of a room line; empty for lines that have none.
QString RoomSoundFile(TInfoType InfoType);

// The red block of the kick and appointment notices.
QString RoomHintHtml(const QString& Text);
