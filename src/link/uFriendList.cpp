#include "link/uFriendList.h"

#include "link/DataUnit.h"
#include "link/uUserRights.h"
#include "link/uWireJson.h"

#include <QJsonArray>
#include <QSet>

using wire::Bool;
using wire::Int;
using wire::Str;

std::vector<std::unique_ptr<TMeInfo>> ParseFriendList(const QString& Text, const QString& OwnId) {
    std::vector<std::unique_ptr<TMeInfo>> records;
    QSet<QString> seen;
    const QJsonArray list = wire::Array(wire::ParseObject(Text), QLatin1String("userlist"));
    for (const QJsonValue& value : list) {
        if (!value.isObject())
            continue;
        const QJsonObject o = value.toObject();
        const QString userId = Str(o, QLatin1String("userid"));
        // Without an id nobody can be reached; a repeated id keeps its first entry.
        if (userId.trimmed().isEmpty() || SameId(userId, OwnId) || seen.contains(userId.toLower()))
            continue;
        seen.insert(userId.toLower());
        auto info = std::make_unique<TMeInfo>();
        info->UserId = userId;
        info->Deptid = Str(o, QLatin1String("deptid"));
        info->UserType = Int(o, QLatin1String("usertype"));
        info->Sex = Int(o, QLatin1String("sex"));
        info->NickName = Str(o, QLatin1String("nickname"));
        info->PhoneNum = Str(o, QLatin1String("phonenum"));
        info->IsOnline = Bool(o, QLatin1String("isonline"));
        info->IsGetCms = Bool(o, QLatin1String("getcms"));
        records.push_back(std::move(info));
    }
    return records;
}
