/*
 * Keeps each member's entry as escaped GBK bytes, so that Packet can splice them into a freshly
 * encoded envelope without escaping them again. FLengths holds the byte size of each part, comma
 * included, and has to change together with FParts, because Remove finds a part by adding up the
 * sizes before it.
 */
#include "uRoomUserList.h"

#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "shell/uGbk.h"
#include "uChatServer.h"

#include <numeric>

namespace {

// The list sits inside a string inside the envelope's string: each part is escaped twice.
QString Escaped(QStringView text) {
    QString quoted;
    wire::AppendString(quoted, text);
    return quoted.mid(1).chopped(1);
}

// These characters pass through escaping and encoding unchanged, so Packet can find the marker in
// the finished frame.
const QLatin1String Gap("@users@");

} // namespace

void TRoomUserList::Add(const TAccount& m) {
    const QString part = wire::TJsonWriter()
                             .Add("userid", m.OperID)
                             .Add("usertype", m.Type)
                             .Add("sex", m.WireSex())
                             .Add("username", m.OperName)
                             .Text();
    const QByteArray bytes = gbk::Encode(Escaped(Escaped(part))) + ',';
    FParts.append(bytes);
    FLengths.push_back(bytes.size());
}

void TRoomUserList::Remove(size_t index) {
    if (index >= FLengths.size())
        return;
    // With lengths 80, 84 and 78, index 2 starts at byte 164 and 78 bytes are cut, its comma with
    // them.
    const qsizetype offset = std::accumulate(
        FLengths.begin(), FLengths.begin() + static_cast<std::ptrdiff_t>(index), qsizetype(0));
    FParts.remove(offset, FLengths[index]);
    FLengths.erase(FLengths.begin() + static_cast<std::ptrdiff_t>(index));
    if (FLengths.empty())
        FParts = QByteArray();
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
    const qsizetype gap = frame.indexOf(Gap.data());
    // An empty list has no comma to drop; without the check the size would be -1.
    const qsizetype parts = FParts.isEmpty() ? 0 : FParts.size() - 1; // without the last comma
    QByteArray packet;
    packet.reserve(frame.size() - Gap.size() + parts);
    packet.append(frame.constData(), gap);
    packet.append(FParts.constData(), parts);
    packet.append(frame.constData() + gap + Gap.size(), frame.size() - gap - Gap.size());
    return packet;
}
