#include "main/uFriendRules.h"

#include "link/DataUnit.h"
#include "link/uWireJson.h"
#include "link/uWireRecords.h"
#include "shell/KestLogUnit.h"

#include <QJsonArray>
#include <QSet>

QList<TFriendGroup> FriendGroups(int OwnType) {
    const TFriendGroup service{3, QStringLiteral("Vornex客服")};
    const TFriendGroup customers{1, QStringLiteral("我的客户")};
    const TFriendGroup myAdvisers{4, QStringLiteral("我的财富顾问")};
    const TFriendGroup experts{2, QStringLiteral("我的专家")};
    switch (OwnType) {
    case 1:
        return {service, myAdvisers, experts};
    case 2:
        return {service, customers, {4, QStringLiteral("财富顾问")}};
    case 3:
        return {service, customers, myAdvisers, experts};
    case 4:
        return {service, customers, experts};
    case 99:
        return {service, experts, myAdvisers, customers};
    default:
        return {};
    }
}

QList<int> ExpandedFriendGroups(int OwnType) {
    if (OwnType == 1)
        return {4, 2, 3};
    if (OwnType == 2 || OwnType == 4)
        return {3};
    return {};
}

QString FriendNodeText(int OwnType, const TMeInfo& Friend) {
    const QString idPart = Friend.NickName + QLatin1Char('[') + Friend.UserId + QLatin1Char(']');
    if (OwnType == 99)
        return QLatin1Char('(') + Friend.Deptid + QLatin1Char(')') + idPart;
    if (OwnType == 1 && Friend.UserType == 4 && !Friend.PhoneNum.trimmed().isEmpty())
        return idPart + QStringLiteral("直线:") + Friend.PhoneNum;
    return idPart;
}

QString GroupNodeText(const QString& Name, int OnlineCount, int MemberCount) {
    return Name + QStringLiteral("[%1/%2]").arg(OnlineCount).arg(MemberCount);
}

QString GroupNodeName(const QString& Text) {
    return Text.section(QLatin1Char('['), 0, 0);
}

int FriendPicture(const TMeInfo& Friend) {
    return (Friend.Sex != 0 ? 1 : 0) + (Friend.IsOnline ? 0 : 2);
}

std::vector<std::unique_ptr<TMeInfo>> ParseFriendList(const QString& Text, const QString& OwnId) {
    std::vector<std::unique_ptr<TMeInfo>> records;
    QSet<QString> seen;
    const QJsonArray list = wire::Array(wire::ParseObject(Text), QLatin1String("userlist"));
    for (const QJsonValue& value : list) {
        if (!value.isObject())
            continue;
        auto info = std::make_unique<TMeInfo>();
        wire::Read<wire::TContactEntry>(value.toObject(), *info);
        const QString userId = info->UserId;
        // Without an id nobody can be reached; a repeated id keeps its first entry.
        if (userId.trimmed().isEmpty() || userId.compare(OwnId, Qt::CaseInsensitive) == 0 ||
            seen.contains(userId.toLower()))
            continue;
        seen.insert(userId.toLower());
        records.push_back(std::move(info));
    }
    return records;
}

bool PresenceAlertWanted(int OwnType, int UserType, bool IsOnline) {
    switch (OwnType) {
    case 1:
        return UserType == 2 && IsOnline;
    case 3:
        return UserType == 1 || UserType == 2 || UserType == 4;
    case 4:
        return UserType == 1;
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
    return !text.isEmpty() && (Friend.NickName.contains(text, Qt::CaseInsensitive) ||
                               Friend.UserId.contains(text, Qt::CaseInsensitive));
}

TFriendMenuState FriendMenuState(int OwnType, TFriendNodeKind Node, int FriendType) {
    TFriendMenuState m;
    const bool staff = OwnType == 3 || OwnType == 99;
    if (Node == TFriendNodeKind::Friend) {
        m.SendIm = m.SendPhone = m.ShareFiles = m.History = true;
        m.ForceOffline = staff;
        m.ShowLoginLog = staff || (OwnType == 4 && FriendType == 1);
        m.ShowAdviser = staff && FriendType == 1;
        if (OwnType == 2 && FriendType == 1)
            m.SendIm = m.SendPhone = false;
    } else if (Node == TFriendNodeKind::Group) {
        m.SendPhone = OwnType != 2;
    }
    if (OwnType == 1)
        m.SendPhone = false;
    return m;
}
