/*
 * Turns the contact list text into owned records in list order, filling each one first and then
 * dropping it if its id is unusable, the user's own or already seen.
 */
#include "link/uFriendList.h"

#include "link/DataUnit.h"
#include "link/uUserRights.h"
#include "link/uWireFields.h"
#include "link/uWireJson.h"
#include "link/uWireRecords.h"

#include <QJsonArray>
#include <QSet>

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
        if (userId.trimmed().isEmpty() || SameId(userId, OwnId) || seen.contains(userId.toLower()))
            continue;
        // The set holds lower-case ids, so Ann and ANN are one user. Trimming serves only the
        // emptiness test, so an id with a trailing space counts as different.
        seen.insert(userId.toLower());
        records.push_back(std::move(info));
    }
    return records;
}
