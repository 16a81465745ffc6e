#pragma once

// Who a user is and what that allows, as the client's windows and the server's refusals both
// apply it: the user types, staff rights, room lists, module lists and the room rule of whom a
// member sees and may address. Plain functions; ids and codes compare without regard to case.

#include <QString>

namespace usertype {
constexpr int Customer = 1;
constexpr int Expert = 2;
constexpr int Service = 3; // customer service of one department
constexpr int Adviser = 4;
constexpr int Admin = 99; // belongs to no department
} // namespace usertype

// User and department ids are the same whatever the case.
bool SameId(const QString& A, const QString& B);

// Customer service and the administrator.
bool IsStaffAdmin(int UserType);

// A room's user-id list: ids each followed by "|". An empty id is in no list.
bool InBarList(const QString& List, const QString& UserId);

// Module-list membership: the list is comma text (commas separate items, so do blanks outside
// double quotes, which group), compared without regard to case.
bool InModuleList(const QString& Code, const QString& List);
// Phone messages need their module in the list, the administrator's included.
bool MaySendPhoneMessages(const QString& EnumModule);

// Customers and advisers reach an expert (private messages, shared files, history) only with
// VIP service.
bool NeedsVipToReach(int FromType, int ToType);

// A room member as the room's rights see them.
struct TRoomRole {
    int UserType = 0;
    bool Assists = false; // named in the room's assistant list
};
TRoomRole RoomRole(int UserType, const QString& UserId, const QString& AssistantList);

// Experts, staff and the room's advising assistants see everyone in the room and may address
// anyone.
bool SeesWholeRoom(const TRoomRole& Me);
// Whether `From` sees `To` in the room's user list, and so may address a private message to
// them: customers, and advisers who do not assist the room, see only experts, staff and the
// room's advising assistants; other types see nobody.
bool MayAddress(const TRoomRole& From, const TRoomRole& To);
