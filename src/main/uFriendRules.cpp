/*
 * Decides what the friend tree shows and offers, from the logged-in user's type and the friend's
 * data. Group lists, node texts, picture numbers, alert texts and menu flags are computed from the
 * arguments alone; no state is kept between calls, so they can be called in any order. The type
 * constants in usertype drive most choices, and a type without a case gets no groups and no
 * alerts.
 */
#include "main/uFriendRules.h"

#include "link/DataUnit.h"
#include "link/uUserRights.h"
#include "link/uWireJson.h"
#include "link/uWireRecords.h"
#include "shell/KestLogUnit.h"

#include <QJsonArray>
#include <QSet>
QList<TFriendGroup> FriendGroups(int OwnType) {
    using namespace usertype;
    const TFriendGroup service{Service, QStringLiteral("Vornex客服")};
    const TFriendGroup customers{Customer, QStringLiteral("我的客户")};
    const TFriendGroup myAdvisers{Adviser, QStringLiteral("我的财富顾问")};
    const TFriendGroup experts{Expert, QStringLiteral("我的专家")};
    switch (OwnType) {
    case Customer:
        return {service, myAdvisers, experts};
    case Expert:
        return {service, customers, {Adviser, QStringLiteral("财富顾问")}};
    case Service:
        return {service, customers, myAdvisers, experts};
    case Adviser:
        return {service, customers, experts};
    case Admin:
        return {service, experts, myAdvisers, customers};
    default:
        return {};
    }
}

// Each type listed here is also among the groups FriendGroups gives the same user, so keep the two
// in step. Service and Admin users start with every group closed.
QList<int> ExpandedFriendGroups(int OwnType) {
    using namespace usertype;
    if (OwnType == Customer)
        return {Adviser, Expert, Service};
    if (OwnType == Expert || OwnType == Adviser)
        return {Service};
    return {};
}

QString FriendNodeText(int OwnType, const TMeInfo& Friend) {
    const QString idPart = Friend.NickName + QLatin1Char('[') + Friend.UserId + QLatin1Char(']');
    if (OwnType == usertype::Admin)
        return QLatin1Char('(') + Friend.Deptid + QLatin1Char(')') + idPart;
    // The trim only decides whether there is a number: one of blanks adds no label, while a real
    // one is appended untrimmed.
    if (OwnType == usertype::Customer && Friend.UserType == usertype::Adviser &&
        !Friend.PhoneNum.trimmed().isEmpty())
        return idPart + QStringLiteral("直线:") + Friend.PhoneNum;
    return idPart;
}

QString GroupNodeText(const QString& Name, int OnlineCount, int MemberCount) {
    // The name stays outside the pattern, so a "%1" in it is not replaced. With 3 of 12 online the
    // suffix is "[3/12]", which GroupNodeName cuts off again; a name must therefore hold no "["
    // itself.
    return Name + QStringLiteral("[%1/%2]").arg(OnlineCount).arg(MemberCount);
}

QString GroupNodeName(const QString& Text) {
    return Text.section(QLatin1Char('['), 0, 0);
}

int FriendPicture(const TMeInfo& Friend) {
    // Sex gives the low bit and being offline adds 2: a female friend offline is 1 + 2 = 3.
    return (Friend.Sex != 0 ? 1 : 0) + (Friend.IsOnline ? 0 : 2);
}

bool PresenceAlertWanted(int OwnType, int UserType, bool IsOnline) {
    using namespace usertype;
    switch (OwnType) {
    case Customer:
        // Customers hear of experts arriving, not leaving; the other cases ignore the direction.
        return UserType == Expert && IsOnline;
    case Service:
        return UserType == Customer || UserType == Expert || UserType == Adviser;
    case Adviser:
        return UserType == Customer;
    default:
        return false;
    }
}

QString PresenceAlertTitle(bool IsOnline) {
    return IsOnline ? QStringLiteral("上线提醒") : QStringLiteral("下线提醒");
}

QString PresenceAlertHtml(int UserType, const QString& UserID, const QString& NickName,
                          bool IsOnline) {
    QString typeName;
    GetUserTypeName(UserType, typeName);
    return QStringLiteral("<div style=margin-top:10px;margin-bottom:10px;font-size:10pt;"
                          "font-weight:bold;color:#ff0000>【我的") +
           typeName +
           QStringLiteral("】</div><div style=font-size:10pt;font-weight:bold;color:#0000ff>") +
           QStringLiteral("【%1】%2").arg(UserID.toHtmlEscaped(), NickName.toHtmlEscaped()) +
           (IsOnline ? QStringLiteral("上线了！</div>") : QStringLiteral("下线了！</div>"));
}

bool FriendMatches(const TMeInfo& Friend, const QString& Text) {
    const QString text = Text.trimmed();
    // The empty check is needed because every string contains the empty one.
    return !text.isEmpty() && (Friend.NickName.contains(text, Qt::CaseInsensitive) ||
                               Friend.UserId.contains(text, Qt::CaseInsensitive));
}

TFriendMenuState FriendMenuState(int OwnType, TFriendNodeKind Node, int FriendType) {
    TFriendMenuState m;
    using namespace usertype;
    const bool staff = IsStaffAdmin(OwnType);
    if (Node == TFriendNodeKind::Friend) {
        m.SendIm = m.SendPhone = m.ShareFiles = m.History = true;
        m.ForceOffline = staff;
        m.ShowLoginLog = staff || (OwnType == Adviser && FriendType == Customer);
        m.ShowAdviser = staff && FriendType == Customer;
        if (OwnType == Expert && FriendType == Customer)
            m.SendIm = m.SendPhone = false;
    } else if (Node == TFriendNodeKind::Group) {
        m.SendPhone = OwnType != Expert;
    }
    // Comes last to override both branches. On a group this leaves a customer nothing, so Empty()
    // holds.
    if (OwnType == Customer)
        m.SendPhone = false;
    return m;
}
