/*
 * Decides from user types and id lists what a user may do. RoomRole turns a member's type and the
 * room's assistant list into a role, which SeesWholeRoom and MayAddress then judge; the module
 * check reads comma text instead. The functions keep no state, so a role must be built again when
 * the assistant list changes.
 */
#include "link/uUserRights.h"

#include <QStringList>
#include <algorithm>

namespace {

// Items of a comma text the way the platform's string lists read it.
QStringList CommaTextItems(const QString& List) {
    QStringList items;
    QString item;
    bool quoted = false;
    // Tells whether an item has begun, so that repeated blanks add nothing, while a second comma
    // does: "a,,b" gives a, an empty item and b.
    bool pending = false;
    for (const QChar c : List) {
        if (c == u'"') {
            // Quotes are dropped and only switch the grouping: "8 8" in quotes stays one item.
            quoted = !quoted;
            pending = true;
        } else if (!quoted && (c == u',' || c.isSpace())) {
            if (pending || c == u',')
                items << item;
            item.clear();
            pending = false;
        } else {
            item += c;
            pending = true;
        }
    }
    if (pending)
        items << item;
    return items;
}

bool AssistingAdviser(const TRoomRole& Role) {
    return Role.UserType == usertype::Adviser && Role.Assists;
}

} // namespace

bool SameId(const QString& A, const QString& B) {
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

bool IsStaffAdmin(int UserType) {
    return UserType == usertype::Service || UserType == usertype::Admin;
}

bool InBarList(const QString& List, const QString& UserId) {
    if (UserId.isEmpty())
        return false;
    // Whole elements are compared, so 12 is not found in "123|45|".
    const auto elements = QStringView(List).split(u'|', Qt::SkipEmptyParts);
    return std::any_of(elements.begin(), elements.end(), [&](QStringView element) {
        return element.compare(UserId, Qt::CaseInsensitive) == 0;
    });
}

bool InModuleList(const QString& Code, const QString& List) {
    const QStringList items = CommaTextItems(List);
    return std::any_of(items.begin(), items.end(),
                       [&](const QString& item) { return SameId(item, Code); });
}

bool NeedsVipToReach(int FromType, int ToType) {
    return (FromType == usertype::Customer || FromType == usertype::Adviser) &&
           ToType == usertype::Expert;
}

bool MaySendPhoneMessages(const QString& EnumModule) {
    return InModuleList(QStringLiteral("88"), EnumModule);
}

TRoomRole RoomRole(int UserType, const QString& UserId, const QString& AssistantList) {
    return {UserType, InBarList(AssistantList, UserId)};
}

bool SeesWholeRoom(const TRoomRole& Me) {
    return Me.UserType == usertype::Expert || IsStaffAdmin(Me.UserType) || AssistingAdviser(Me);
}

bool MayAddress(const TRoomRole& From, const TRoomRole& To) {
    if (SeesWholeRoom(From))
        return true;
    if (From.UserType != usertype::Customer && From.UserType != usertype::Adviser)
        return false;
    // The rule is not symmetric: an expert may address a customer and a customer an expert, but an
    // adviser outside the assistant list can write to staff without being open to customers.
    return To.UserType == usertype::Expert || IsStaffAdmin(To.UserType) || AssistingAdviser(To);
}
