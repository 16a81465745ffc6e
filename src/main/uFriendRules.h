#pragma once

// Rules of the friend tree that need no display: the groups each kind of user sees, node texts
// and pictures, the contact list text, and who is alerted about whose presence.

#include "link/uFriendList.h"

#include <QList>
#include <QString>

class TMeInfo;

struct TFriendGroup {
    int UserType;
    QString Name;
};

// Groups in tree order for the logged-in user's type (none for an unknown type).
QList<TFriendGroup> FriendGroups(int OwnType);
// Groups opened after the tree is built.
QList<int> ExpandedFriendGroups(int OwnType);

QString FriendNodeText(int OwnType, const TMeInfo& Friend);
QString GroupNodeText(const QString& Name, int OnlineCount, int MemberCount);
// The group's name: its text before the first "[".
QString GroupNodeName(const QString& Text);
// Node pictures: 0 online male, 1 online female, 2 offline male, 3 offline female, 4 group.
int FriendPicture(const TMeInfo& Friend);
constexpr int GroupPicture = 4;

// Whether a presence change of a user of `UserType` raises an alert for this user.
bool PresenceAlertWanted(int OwnType, int UserType, bool IsOnline);
QString PresenceAlertTitle(bool IsOnline);
QString PresenceAlertHtml(int UserType, const QString& UserID, const QString& NickName,
                          bool IsOnline);

// Search box: a friend matches when the nickname or the user id contains the text, compared
// without regard to case; a blank text matches nobody.
bool FriendMatches(const TMeInfo& Friend, const QString& Text);

// The friend tree's context menu when it opens: what the node under it (nothing, a group, a
// friend) lets this kind of user do. "所属财富顾问" and "查看上线记录" act on the selected friend,
// so they are shown only for a friend they fit.
struct TFriendMenuState {
    bool SendIm = false;       // "发送即时消息"
    bool SendPhone = false;    // "发送手机短信"
    bool ShareFiles = false;   // "查看共享文件"
    bool ForceOffline = false; // "强制对方下线"
    bool History = false;      // "查看聊天记录"
    bool ShowLoginLog = false; // "查看上线记录"
    bool ShowAdviser = false;  // "所属财富顾问"
    // Nothing to offer: the menu does not open.
    bool Empty() const {
        return !(SendIm || SendPhone || ShareFiles || ForceOffline || History || ShowLoginLog ||
                 ShowAdviser);
    }
};
enum class TFriendNodeKind { None, Group, Friend };
TFriendMenuState FriendMenuState(int OwnType, TFriendNodeKind Node, int FriendType);
