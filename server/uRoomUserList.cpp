/*
 * Holds a room's members in two forms kept in step: one run of ready wire bytes, and a vector of
 * entries with each part's byte length and the member's listed fields. Add appends to both, Remove
 * cuts from both, and Packet splices the bytes into a freshly encoded frame. The entries must stay
 * in the order of the bytes with exact lengths, or a removal would cut through a neighbour's part.
 */
#include "uRoomUserList.h"

#include "link/uProtocolConstant.h"
#include "link/uUserRights.h"
#include "link/uWireJson.h"
#include "shell/uGbk.h"
#include "uChatServer.h"

#include <numeric>

namespace {

// The list sits inside a string inside the envelope's string: each part is escaped twice.
QString Escaped(QStringView text) {
    QString quoted;
    wire::AppendString(quoted, text);
    // The outer quotes go, because the text lands inside a string that brings its own.
    return quoted.mid(1).chopped(1);
}

const QLatin1String Gap("@users@");

} // namespace

void TRoomUserList::Add(const TAccount& m) {
    // This may erase an entry and shift others, so `m` must not refer to a member held by this
    // list.
    Remove(m.OperID);
    const QString part = wire::TJsonWriter()
                             .Add("userid", m.OperID)
                             .Add("usertype", m.Type)
                             .Add("sex", m.WireSex())
                             .Add("username", m.OperName)
                             .Text();
    // The length is counted after the GBK encoding and includes the comma, so it is in bytes, not
    // characters. A quote in the JSON grows from 1 character to 2, then to 4, over the two
    // escapes.
    const QByteArray bytes = gbk::Encode(Escaped(Escaped(part))) + ',';
    FParts.append(bytes);
    TAccount listed;
    listed.OperID = m.OperID;
    listed.OperName = m.OperName;
    listed.Type = m.Type;
    listed.Male = m.Male;
    FEntries.push_back({bytes.size(), std::move(listed)});
}

qsizetype TRoomUserList::IndexOf(const QString& userId) const {
    for (size_t i = 0; i < FEntries.size(); ++i)
        if (SameId(FEntries[i].Member.OperID, userId))
            return qsizetype(i);
    return -1;
}

bool TRoomUserList::Remove(const QString& userId) {
    const qsizetype index = IndexOf(userId);
    if (index < 0)
        return false;
    const auto at = FEntries.begin() + index;
    // A part starts where the lengths before it end: with lengths 40, 42 and 38, the part at index
    // 2 starts at byte 82.
    const qsizetype offset =
        std::accumulate(FEntries.begin(), at, qsizetype(0),
                        [](qsizetype sum, const TEntry& e) { return sum + e.Length; });
    FParts.remove(offset, at->Length);
    FEntries.erase(at);
    if (FEntries.empty())
        FParts = QByteArray();
    return true;
}

// The pointer leads into the vector and holds only until the next Add or Remove.
const TAccount* TRoomUserList::Find(const QString& userId) const {
    const qsizetype index = IndexOf(userId);
    return index < 0 ? nullptr : &FEntries[size_t(index)].Member;
}

QByteArray TRoomUserList::Packet(int roomId) const {
    // The answer around a gap where the parts go: written by the same writers as every packet.
    const QByteArray frame = TChatServer::Encode(
        protocol::ROOM_USER_LIST,
        wire::TJsonWriter()
            .Add("ok", true)
            .Add("roomid", roomId)
            .Add("data", QStringLiteral("{\"userlist\":[") + Gap + QStringLiteral("]}"))
            .Text());
    // The marker has nothing that JSON escaping or GBK would change, so it is found again in the
    // encoded bytes.
    const qsizetype gap = frame.indexOf(Gap.data());
    const qsizetype parts = FParts.isEmpty() ? 0 : FParts.size() - 1; // without the last comma
    QByteArray packet;
    packet.reserve(frame.size() - Gap.size() + parts);
    packet.append(frame.constData(), gap);
    packet.append(FParts.constData(), parts);
    packet.append(frame.constData() + gap + Gap.size(), frame.size() - gap - Gap.size());
    return packet;
}
