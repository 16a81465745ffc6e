/*
 * Keeps the chat rooms in memory, answers the sessions' room requests and spreads the changes. A
 * room's Members are the sessions on this node, its Users the accounts in the room on any node;
 * each session's Rooms list mirrors Members, and the two must change together. Handlers look up
 * the room, check membership or staff rights, fill in the sender from the session and broadcast.
 * Entries and departures update the lists first, then build the notice, then pass it to FCounts
 * for the users outside.
 */
#include "handlers/uRoomHandler.h"

#include "handlers/uFileShareHandler.h"
#include "handlers/uPhoneHandler.h"
#include "handlers/uRoomItemJson.h"
#include "handlers/uWireViews.h"
#include "link/uProtocolConstant.h"
#include "link/uUserRights.h"
#include "link/uWireJson.h"
#include "link/uWireRecords.h"
#include "net/uChatSession.h"
#include "store/uDeptNoticeStore.h"
#include "uBroadcast.h"
#include "uChatServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSet>
#include <algorithm>

namespace {

using namespace protocol;

// Every message carries it: formatted once a second, not once a message.
QString Now() {
    // The starting value of -1 matches no real time, so the first call formats. The cache has no
    // lock and belongs to one thread.
    static qint64 second = -1;
    static QString text;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != second) {
        second = now;
        text = QDateTime::fromSecsSinceEpoch(now).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    return text;
}

QString Str(const QJsonObject& r, const char* key) {
    return wire::Str(r, QLatin1String(key));
}

// The room and the sender of a relayed item are the session's, never the request's.
void FromSession(TBaseInfoItem& item, const TRoom& room, const TAccount& sender) {
    item.RoomID = room.RoomID;
    item.Deptid = room.DeptID;
    item.FromUser = sender.OperID;
    item.FromUserType = sender.Type;
    item.FromNickName = sender.OperName;
}

// "u1|" as the client sends an appointed or kicked user.
QString BarredId(const QString& text) {
    QString id = text.trimmed();
    // All bars at the end go, so "u1||" gives "u1" and a text of bars alone gives an empty id.
    while (id.endsWith(QLatin1Char('|')))
        id.chop(1);
    return id;
}

// The room's list of members gains or loses one, and whether its creator is in follows; true
// when the member is the creator.
bool ListMember(TRoom& room, const TAccount& member) {
    // Callers list the member before they build the notice, because the notice carries the count
    // after the entry.
    room.Users.Add(member);
    const bool creator = SameId(member.OperID, room.CreateUser);
    if (creator)
        room.CreatorIn = true;
    return creator;
}

// `userId` is read again after the removal, so it must not refer to the entry in room.Users that
// is being removed; LeftElsewhere passes a copy.
bool UnlistMember(TRoom& room, const QString& userId) {
    room.Users.Remove(userId);
    const bool creator = SameId(userId, room.CreateUser);
    if (creator)
        room.CreatorIn = false;
    return creator;
}

} // namespace

TRoomHandler::TRoomHandler(TChatServer& server)
    : FServer(server)
    , FCounts(&server, TRoomCountFeed::IntervalMs,
              [this](int roomId, const QByteArray& packet, const TChatSession* told) {
                  ToViewersOutside(roomId, packet, told);
              }) {
    // The rooms are loaded before any request code is registered, so the handlers find them in
    // place.
    for (const TRoom& room : FServer.RoomStore().LoadAll())
        FRooms.emplace(room.RoomID, room);
    FServer.OnLeaving.push_back([this](TChatSession* s) { Leaving(s); });
    auto on = [this](int code, void (TRoomHandler::*f)(TChatSession*, const QJsonObject&)) {
        FServer.Register(code,
                         [this, f](TChatSession* s, const QJsonObject& r) { (this->*f)(s, r); });
    };
    FServer.Register(CONNECT, [this](TChatSession* s, const QJsonObject&) { Connect(s); });
    on(ENTER_ROOM, &TRoomHandler::Enter);
    on(EXIT_ROOM, &TRoomHandler::Exit);
    // Room messages can arrive as a JSON object or as a flat object; both go to the same Message
    // template, so the rules are the same for either form.
    FServer.Register(
        SEND_MES, [this](TChatSession* s, const QJsonObject& r) { Message(s, r); },
        [this](TChatSession* s, const TFlatObject& r) { Message(s, r); });
    on(SEND_CMD, &TRoomHandler::Instruction);
    on(SEND_NOTICE, &TRoomHandler::Notice);
    on(SET_ASSISTANT, &TRoomHandler::Appoint);
    on(KICK_USER, &TRoomHandler::Kick);
    FServer.Register(CHANGE_BACK_LIST,
                     [this](TChatSession* s, const QJsonObject& r) { ReplaceList(s, r, true); });
    FServer.Register(CHANGE_ASSISTANT,
                     [this](TChatSession* s, const QJsonObject& r) { ReplaceList(s, r, false); });
    on(IMAGE_UPLOAD_END, &TRoomHandler::ImageUploaded);
    FServer.Register(PLAY_MUSIC,
                     [this](TChatSession* s, const QJsonObject& r) { Music(s, r, false); });
    FServer.Register(MUSIC_POSITION,
                     [this](TChatSession* s, const QJsonObject& r) { Music(s, r, true); });
    on(CREATE_ROOM, &TRoomHandler::Create);
    on(EDIT_ROOM, &TRoomHandler::Edit);
    on(DELETE_ROOM, &TRoomHandler::Delete);
}

// The administrator has the right in every department, customer service only in its own.
bool TRoomHandler::IsRoomAdmin(const TChatSession* s, const QString& deptId) {
    const int type = s->Account.Type;
    return type == usertype::Admin ||
           (type == usertype::Service && SameId(s->Account.DeptID, deptId));
}

// The assistant list is read on each call, so a user taken off it loses the staff rights with the
// next request.
bool TRoomHandler::IsRoomStaff(const TChatSession* s, const TRoom& room) {
    return IsRoomAdmin(s, room.DeptID) || SameId(s->Account.OperID, room.CreateUser) ||
           InBarList(room.AssistantList, s->Account.OperID);
}

// Rooms edited by the back office (course times, names) are read again on every room-list request.
void TRoomHandler::Refresh() {
    // The new map is built aside, because the live state of each room still has to be moved over
    // from the old one.
    std::map<int, TRoom> fresh;
    for (TRoom& room : FServer.RoomStore().LoadAll()) {
        const auto old = FRooms.find(room.RoomID);
        if (old != FRooms.end()) {
            // Sessions and listed users exist only in memory; without this move, a room-list
            // request by one user would empty every room.
            room.Members = std::move(old->second.Members);
            room.Users = std::move(old->second.Users);
            // The old flag speaks of the old creator. If the back office named another one, the
            // flag is worked out again from the listed users.
            room.CreatorIn = SameId(room.CreateUser, old->second.CreateUser)
                                 ? old->second.CreatorIn
                                 : room.Users.Contains(room.CreateUser);
        }
        fresh.emplace(room.RoomID, std::move(room));
    }
    // Rooms gone from the store still hold their sessions here, so the id is taken out of each
    // session's Rooms before the old map is dropped.
    for (auto& [id, room] : FRooms)
        if (!fresh.count(id))
            for (TChatSession* m : room.Members)
                m->Rooms.erase(std::remove(m->Rooms.begin(), m->Rooms.end(), id), m->Rooms.end());
    // This destroys the old rooms, so a pointer obtained from Find before a Refresh must not be
    // used after it.
    FRooms = std::move(fresh);
}

// The pointer stays good while other rooms are added, as std::map does not move its entries, but
// not after this room is erased or Refresh has run.
TRoom* TRoomHandler::Find(int roomId) {
    const auto it = FRooms.find(roomId);
    return it == FRooms.end() ? nullptr : &it->second;
}

bool TRoomHandler::IsMember(const TRoom& room, const TChatSession* s) const {
    return std::find(room.Members.begin(), room.Members.end(), s) != room.Members.end();
}

// Searches only the sessions of this node; room.Users also knows members on other nodes.
TChatSession* TRoomHandler::Member(const TRoom& room, const QString& userId) const {
    for (TChatSession* m : room.Members)
        if (SameId(m->Account.OperID, userId))
            return m;
    return nullptr;
}

TRoom* TRoomHandler::MemberRoom(TChatSession* s, const QJsonObject& r) {
    return MemberRoom(s, wire::Int(r, QLatin1String("roomid")));
}

// An unknown room and one the session has not entered both give null, so callers treat them alike.
TRoom* TRoomHandler::MemberRoom(TChatSession* s, int roomId) {
    TRoom* room = Find(roomId);
    return room && IsMember(*room, s) ? room : nullptr;
}

// Staff rights are enough here: the session need not have entered the room. Music adds that check
// itself.
TRoom* TRoomHandler::StaffRoom(TChatSession* s, const QJsonObject& r) {
    TRoom* room = Find(wire::Int(r, QLatin1String("roomid")));
    return room && IsRoomStaff(s, *room) ? room : nullptr;
}

void TRoomHandler::Broadcast(const TRoom& room, int code, const QString& inner) {
    Broadcast(room, TChatServer::Encode(code, inner)); // encoded once for everyone
}

void TRoomHandler::Broadcast(const TRoom& room, const QByteArray& packet) {
    // No history item goes along, so a later replay does not include this packet.
    FServer.Broadcast().Room(room, packet, nullptr, 0);
}

void TRoomHandler::Broadcast(const TRoom& room, const QByteArray& packet, const THistoryItem& item,
                             int keep) {
    FServer.Broadcast().Room(room, packet, &item, keep);
}

void TRoomHandler::Deliver(int roomId, const QByteArray& packet) {
    const TRoom* room = Find(roomId);
    if (!room)
        return;
    // A busy room's comings and goings reach its members in bursts, not a write each.
    const int code = TChatServer::PacketCode(packet);
    // Only entries and departures may be held back, and only in a room with at least
    // BusyRoomMembers sessions here; other packets go out without waiting.
    const bool mayWait =
        room->Members.size() >= BusyRoomMembers && (code == ENTER_ROOM || code == EXIT_ROOM);
    for (TChatSession* m : room->Members)
        m->Send(packet, mayWait);
}

// The notices to this node's members and viewers count the members as this node knows them.
void TRoomHandler::EnteredElsewhere(int roomId, const TAccount& member, bool tell) {
    TRoom* room = Find(roomId);
    if (!room)
        return;
    // The member is listed even when no notice is wanted, so that counts and lookups on this node
    // stay right.
    const bool creator = ListMember(*room, member);
    if (!tell)
        return;
    const QByteArray notice = TChatServer::Encode(ENTER_ROOM, EnterNotice(*room, member));
    Deliver(roomId, notice);
    FCounts.Changed(roomId, notice, creator);
}

void TRoomHandler::LeftElsewhere(int roomId, const QString& userId) {
    TRoom* room = Find(roomId);
    // If the same user still has a session in the room on this node, the departure elsewhere does
    // not take the user off the list.
    if (!room || Member(*room, userId))
        return;
    const TAccount* listed = room->Users.Find(userId);
    if (!listed)
        return;
    // A copy, because UnlistMember removes the entry `listed` points to, while the notice still
    // needs the account.
    const TAccount member = *listed;
    const bool creator = UnlistMember(*room, member.OperID);
    const QByteArray notice = TChatServer::Encode(EXIT_ROOM, ExitNotice(*room, member));
    Deliver(roomId, notice);
    FCounts.Changed(roomId, notice, creator);
}

void TRoomHandler::KickedElsewhere(int roomId, const QString& userId) {
    // Acts only if the kicked user has a session in the room on this node; otherwise nothing
    // happens.
    if (TRoom* room = Find(roomId))
        if (TChatSession* member = Member(*room, userId))
            RemoveMember(*room, member);
}

void TRoomHandler::BlacklistChangedElsewhere(int roomId) {
    if (TRoom* room = Find(roomId))
        RemoveBarred(*room);
}

void TRoomHandler::ToVisible(const QString& deptId, int code, const QString& inner,
                             const QString& adminInner) {
    // With no separate text for administrators an empty packet is passed. Edit supplies both, as
    // only administrators get the room's password.
    FServer.ToDepartment(deptId, true, TChatServer::Encode(code, inner),
                         adminInner.isEmpty() ? QByteArray()
                                              : TChatServer::Encode(code, adminInner));
}

bool TRoomHandler::SeesRoomsOf(const TChatSession* s, const QString& deptId) {
    return s->Account.Type == usertype::Admin || SameId(s->Account.DeptID, deptId);
}

// Everyone whose room list shows the room, except its members, who hear of it in the room.
void TRoomHandler::ToViewersOutside(int roomId, const QByteArray& packet,
                                    const TChatSession* told) {
    // The feed may send at the end of an interval, when the room may already be deleted; the
    // packet is then dropped.
    const TRoom* room = Find(roomId);
    if (!room)
        return;
    // Membership is looked up in the session's own Rooms list, which saves searching the room's
    // members for every session online.
    for (TChatSession* s : FServer.OnlineSessions())
        if (s != told && SeesRoomsOf(s, room->DeptID) &&
            std::find(s->Rooms.begin(), s->Rooms.end(), roomId) == s->Rooms.end())
            s->Send(packet);
}

void TRoomHandler::RemoveMember(TRoom& room, TChatSession* s) {
    const auto it = std::find(room.Members.begin(), room.Members.end(), s);
    // A session that is not a member is left alone, so a second removal sends no second notice.
    if (it == room.Members.end())
        return;
    // The session leaves both lists before the notice is built, so the count is already one lower.
    room.Members.erase(it);
    const bool creator = UnlistMember(room, s->Account.OperID);
    s->Rooms.erase(std::remove(s->Rooms.begin(), s->Rooms.end(), room.RoomID), s->Rooms.end());
    const QByteArray packet = TChatServer::Encode(EXIT_ROOM, ExitNotice(room, s->Account));
    Broadcast(room, packet);
    // No longer among the members, the session is not reached by the broadcast and gets its notice
    // directly. It is then named to FCounts, so that it does not get the same packet again as a
    // viewer outside.
    s->Send(packet);
    FCounts.Changed(room.RoomID, packet, creator, s);
}

// The members' count is the one after the entry, on every node of a cluster.
QString TRoomHandler::EnterNotice(const TRoom& room, const TAccount& a) const {
    wire::TJsonWriter w;
    w.Add("ok", true);
    // The notice goes to everyone in the room, so it is written without the password.
    wire::WriteFields<wire::TRoomEntered>(w, WireUser(a), WireRoom(room, false));
    return w.Add("info", QString()).Text();
}

// The members' count is the one after the departure.
QString TRoomHandler::ExitNotice(const TRoom& room, const TAccount& member) {
    return wire::Write<wire::TExitNotice>(WireUser(member), WireRoom(room, false));
}

void TRoomHandler::Leaving(TChatSession* s) {
    // A copy, because RemoveMember takes each id out of s->Rooms while this loop runs.
    const std::vector<int> rooms = s->Rooms;
    for (int id : rooms)
        if (TRoom* room = Find(id))
            RemoveMember(*room, s);
    // Clears ids whose room was no longer found and so was not removed above.
    s->Rooms.clear();
}

QString TRoomHandler::RoomListEntry(const TRoom& room, bool withPassword) const {
    return wire::Write<wire::TRoomListEntry>(WireRoom(room, withPassword));
}

void TRoomHandler::Connect(TChatSession* s) {
    Refresh();
    FServer.Send(s, CONNECT, wire::TJsonWriter().Add("ok", true).Text());
    wire::TJsonArrayWriter list;
    // A session sees the rooms of its department, the administrator all of them. The password is
    // included only for those who may administer the room.
    for (const auto& [id, room] : FRooms)
        if (SeesRoomsOf(s, room.DeptID))
            list.AddRaw(RoomListEntry(room, IsRoomAdmin(s, room.DeptID)));
    FServer.Send(s, ROOM_LIST, wire::TJsonWriter().AddRaw("roomlist", list.Text()).Text());
}

void TRoomHandler::Enter(TChatSession* s, const QJsonObject& r) {
    const int roomId = wire::Int(r, QLatin1String("roomid"));
    TRoom* room = Find(roomId);
    const TAccount& a = s->Account;
    auto refuse = [&](const QString& info) {
        FServer.Send(
            s, ENTER_ROOM,
            wire::TJsonWriter().Add("ok", false).Add("roomid", roomId).Add("info", info).Text());
    };
    // A room of another department gets the same answer as one that does not exist, so the answer
    // does not tell that it is there.
    if (!room || !SeesRoomsOf(s, room->DeptID)) {
        refuse(QStringLiteral("该直播间不存在！"));
        return;
    }
    if (InBarList(room->BackList, a.OperID)) {
        refuse(QStringLiteral("您已经被加入该直播间的黑名单了！"));
        return;
    }
    // Three groups enter without the password: the room's administrators, the expert who created
    // it, and customers or advisers whose account has IBTeach set.
    const bool exempt =
        IsRoomAdmin(s, room->DeptID) ||
        (a.Type == usertype::Expert && SameId(a.OperID, room->CreateUser)) ||
        ((a.Type == usertype::Customer || a.Type == usertype::Adviser) && a.IBTeach);
    // Of the request only the room's password counts: who enters is the session.
    TMeInfo claimed;
    TRoomItem asked;
    wire::Read<wire::TEnterRoom>(r, claimed, asked);
    if (!room->RoomPwd.isEmpty() && !exempt && asked.RoomPwd != room->RoomPwd) {
        refuse(QStringLiteral("直播间密码错误！"));
        return;
    }
    // A member entering again is not listed twice, but still gets the notice, the user list and
    // the replay.
    const bool newcomer = !IsMember(*room, s);
    bool creator = false;
    if (newcomer) {
        // Added before the broadcast, so the newcomer is among the members who get the entry
        // notice.
        room->Members.push_back(s);
        creator = ListMember(*room, a);
        s->Rooms.push_back(roomId);
    }
    const QByteArray entered = TChatServer::Encode(ENTER_ROOM, EnterNotice(*room, a));
    Broadcast(*room, entered);
    // A repeated entry leaves the count as it was, so the users outside are not told.
    if (newcomer)
        FCounts.Changed(roomId, entered, creator);
    s->Send(room->Users.Packet(roomId));
    Replay(s, roomId);
}

// Messages and instructions each to their own depth, and the upload notices of the replayed
// pictures after them, as they came live. Only the newest that fit in half a member's queue go
// out, oldest first: a replay never gets a member on a slow link dropped, whatever the size.
void TRoomHandler::Replay(TChatSession* s, int roomId) {
    TRoomStore& store = FServer.RoomStore();
    const TServerSettings& settings = FServer.Settings();
    QList<THistoryItem> items = store.History(roomId, SEND_MES, settings.ReplayCount);
    // Upload notices are looked up from the Seq of the first message found, so without messages
    // there is nothing to ask for.
    if (!items.isEmpty())
        items += store.History(roomId, IMAGE_UPLOAD_END, HistoryKeep(settings.ReplayCount),
                               items.first().Seq);
    items += store.History(roomId, SEND_CMD, settings.ReplayInstructionCount);
    // Newest first, so the byte budget below goes to the latest items and the oldest are left out.
    std::sort(items.begin(), items.end(),
              [](const THistoryItem& a, const THistoryItem& b) { return a.Seq > b.Seq; });
    std::vector<QByteArray> packets; // newest first
    QSet<QString> pictures;          // of the messages that fit
    qint64 bytes = 0;
    // An item still on its way from another node of a cluster reaches the newcomer live.
    const TBroadcast& others = FServer.Broadcast();
    // Must come before the packets are built: packets[i] and items[i] are matched by position in
    // the last loop.
    items.removeIf([&](const THistoryItem& item) { return !others.Replayable(roomId, item.Seq); });
    for (const THistoryItem& item : std::as_const(items)) {
        QByteArray packet = ItemPacket(item, true);
        bytes += packet.size();
        // The first item over the budget ends the loop, and all older ones stay out too. With a
        // budget of 100 and sizes 40, 50 and 30, the sum reaches 120 at the third, so two remain.
        if (bytes > TChatSession::MaxQueuedBytes / 2)
            break;
        // An upload notice usually follows its message, so in this order it is met first. The file
        // names are only collected here, and the choice of notices waits until the set is
        // complete.
        if (item.Code == SEND_MES && !item.ImgData.isEmpty())
            for (const QJsonValue& p :
                 wire::Array(wire::ParseObject(item.ImgData), QLatin1String("imagelist")))
                pictures.insert(wire::Str(p.toObject(), QLatin1String("filename")));
        packets.push_back(std::move(packet));
    }
    // Counts down to send oldest first: three packets go as 2, 1, 0. The test comes before the
    // decrement takes effect, so an empty list sends nothing and the unsigned index never wraps
    // within the body.
    for (size_t i = packets.size(); i-- > 0;) {
        const THistoryItem& item = items[qsizetype(i)];
        // A notice whose message did not fit is skipped, as its picture belongs to nothing the
        // client shows.
        if (item.Code != IMAGE_UPLOAD_END || pictures.contains(item.Content))
            s->Send(packets[i]);
    }
}

int TRoomHandler::HistoryKeep(int depth) {
    // Ten times the replay depth, but at least 100: a depth of 5 keeps 100 items, a depth of 30
    // keeps 300.
    return qMax(depth * 10, 100);
}

QString TRoomHandler::PictureNotice(int roomId, const QString& fileName) {
    return wire::TJsonWriter().Add("md5filename", fileName).Add("roomid", roomId).Text();
}

QByteArray TRoomHandler::ItemPacket(const THistoryItem& item, bool history) {
    // An upload notice stores only the file name as its content, so its packet is rebuilt in the
    // same form as the live one.
    return TChatServer::Encode(item.Code, item.Code == IMAGE_UPLOAD_END
                                              ? PictureNotice(item.RoomID, item.Content)
                                              : RoomItemJson(item, history));
}

void TRoomHandler::Exit(TChatSession* s, const QJsonObject& r) {
    if (TRoom* room = MemberRoom(s, r))
        RemoveMember(*room, s);
}

template <typename Request> void TRoomHandler::Message(TChatSession* s, const Request& r) {
    TMessageItem asked;
    wire::Read<wire::TSendRoomMessage>(r, asked);
    // Only a member can speak in a room; a request from anyone else is dropped without an answer.
    TRoom* room = MemberRoom(s, asked.RoomID);
    if (!room)
        return;
    THistoryItem item;
    item.Code = SEND_MES;
    FromSession(item, *room, s->Account);
    item.FromUserIBTeach = s->Account.IBTeach;
    item.CreateDate = Now();
    item.Content = asked.Content;
    item.FontString = asked.FontString;
    item.ImgData = asked.ImgData;
    item.Kuaixun = asked.Kuaixun;
    item.GoodsType = asked.GoodsType;
    item.IsAlone = asked.IsAlone;
    if (item.IsAlone) {
        // The addressee is in the room on this node or, in a cluster, on another one.
        const TAccount* to = room->Users.Find(asked.ToUser);
        // Both roles are worked out from the room's current assistant list, so an assistant
        // removed a moment ago is already judged without that role.
        if (!to || !MayAddress(RoomRole(s->Account.Type, s->Account.OperID, room->AssistantList),
                               RoomRole(to->Type, to->OperID, room->AssistantList))) {
            // The sender's list may be older than the room's (a left member, a lost assistant).
            FServer.Notify(s, QStringLiteral("对方已不在直播间或不能接收您的私聊，消息未送出。"));
            return;
        }
        // The id is taken from the room's list and not from the request, whose spelling may
        // differ.
        item.ToUser = to->OperID;
        item.TouserType = to->Type;
    }
    const QByteArray packet = TChatServer::Encode(SEND_MES, RoomItemJson(item, false));
    // The limit is checked on the finished packet, so the fields around the text count as well.
    if (!FServer.FitsMessageLimit(s, packet))
        return;
    // A private message goes to the sender and the addressee only. It returns before the
    // broadcast, so it never enters the room's history or a replay.
    if (item.IsAlone) {
        s->Send(packet);
        // Someone who writes to themselves has the packet already.
        if (!SameId(item.ToUser, s->Account.OperID))
            FServer.SendToUser(item.ToUser, packet);
        return;
    }
    // Checked only for messages that will be stored; private ones have returned above.
    if (!FServer.MayQueueHistory(s))
        return;
    Broadcast(*room, packet, item, HistoryKeep(FServer.Settings().ReplayCount));
}

void TRoomHandler::Instruction(TChatSession* s, const QJsonObject& r) {
    // Any staff member of the room may send an instruction, even without having entered it.
    TRoom* room = StaffRoom(s, r);
    if (!room)
        return;
    THistoryItem item;
    item.Code = SEND_CMD;
    FromSession(item, *room, s->Account);
    item.FromUserType = usertype::Expert; // instructions always travel as an expert's
    item.CreateDate = Now();
    TOrderItem asked;
    wire::Read<wire::TSendInstruction>(r, asked);
    item.Content = asked.Content;
    item.FontString = asked.FontString;
    item.HideString = asked.HideString;
    const QByteArray packet = TChatServer::Encode(SEND_CMD, RoomItemJson(item, false));
    if (!FServer.FitsMessageLimit(s, packet) || !FServer.MayQueueHistory(s))
        return;
    Broadcast(*room, packet, item, HistoryKeep(FServer.Settings().ReplayInstructionCount));
    // The phone copies go out under the room creator's id, whichever staff member wrote the
    // instruction, and to the creator's subscribers.
    FServer.Phone().CopyInstruction(room->CreateUser, item.Content);
}

void TRoomHandler::Notice(TChatSession* s, const QJsonObject& r) {
    const int roomId = wire::Int(r, QLatin1String("roomid"));
    const int type = wire::Int(r, QLatin1String("noticetype"));
    const QString content = Str(r, "content");
    // Built anew from the three fields read, so anything else in the request is not passed on.
    const QString inner = wire::TJsonWriter()
                              .Add("roomid", roomId)
                              .Add("noticetype", type)
                              .Add("content", content)
                              .Text();
    const TAccount& a = s->Account;
    // A negative room id means a notice to a department or to everyone, outside any room.
    if (roomId < 0) {
        // System announcements come from customer service; notifications from it or the
        // administrator. Customer service reaches its own department only.
        const bool allowed =
            (type == 3 && a.Type == usertype::Service) || (type == 99 && IsStaffAdmin(a.Type));
        if (!allowed)
            return;
        // The administrator reaches everyone; nobody else reaches beyond a department.
        if (a.Type != usertype::Admin && a.DeptID.isEmpty())
            return;
        // Only type 3 is kept as the department's notice. If storing fails this is reported, but
        // the notice still goes out.
        if (type == 3)
            if (!TDeptNoticeStore(FServer.Database()).Save(a.DeptID, content, a.OperID))
                FServer.NotStored(s, QStringLiteral("a department's notice"));
        // An empty department stands for everyone, which is why a sender without one was turned
        // away above unless it is the administrator.
        FServer.ToDepartment(a.Type == usertype::Admin ? QString() : a.DeptID, false,
                             TChatServer::Encode(SEND_NOTICE, inner));
        return;
    }
    // A room's own notices are types 2 and 4. Types 3 and 99 show as system announcements and
    // notifications, so only the administrator sends them into a room.
    TRoom* room = StaffRoom(s, r);
    const bool roomType = type == 2 || type == 4;
    if (!room || !(roomType || ((type == 3 || type == 99) && a.Type == usertype::Admin)))
        return;
    // The room keeps its latest notice, whichever of the allowed types it was, and stores it with
    // the other settings.
    room->Notice = content;
    StoreSettings(s, *room);
    Broadcast(*room, SEND_NOTICE, inner);
}

void TRoomHandler::StoreSettings(TChatSession* s, const TRoom& room) {
    // The change in memory stands even if the write fails; the failure is only reported.
    if (!FServer.RoomStore().Update(room))
        FServer.NotStored(s, QStringLiteral("the settings of room %1").arg(room.RoomID));
}

void TRoomHandler::Appoint(TChatSession* s, const QJsonObject& r) {
    TRoom* room = StaffRoom(s, r);
    const QString id = BarredId(Str(r, "userid"));
    // Nobody can appoint themselves.
    if (!room || SameId(id, s->Account.OperID))
        return;
    const auto target = FServer.Accounts().Find(id);
    if (!target || (target->Type != usertype::Expert && target->Type != usertype::Adviser))
        return;
    // A user already on the list is not added or stored again, but the appointment is still
    // announced.
    if (!InBarList(room->AssistantList, target->OperID)) {
        room->AssistantList += target->OperID + QLatin1Char('|');
        StoreSettings(s, *room);
    }
    const QString inner = wire::TJsonWriter()
                              .Add("userid", target->OperID + QLatin1Char('|'))
                              .Add("deptid", room->DeptID)
                              .Add("roomid", room->RoomID)
                              .Text();
    Broadcast(*room, SET_ASSISTANT, inner);
    // Users also covers members on other nodes, so an appointee gets the packet directly only if
    // the room's broadcast does not reach them.
    if (!room->Users.Contains(target->OperID))
        FServer.SendToUser(target->OperID, TChatServer::Encode(SET_ASSISTANT, inner));
}

void TRoomHandler::Kick(TChatSession* s, const QJsonObject& r) {
    TRoom* room = StaffRoom(s, r);
    const QString id = BarredId(Str(r, "userid"));
    // Staff can kick neither themselves nor the room's creator, so a creator is never shut out of
    // the room this way.
    if (!room || SameId(id, s->Account.OperID) || SameId(id, room->CreateUser))
        return;
    const auto target = FServer.Accounts().Find(id);
    if (!target || IsStaffAdmin(target->Type))
        return;
    // A kick lasts: the id goes on the blacklist, and Enter refuses it from then on.
    if (!InBarList(room->BackList, target->OperID)) {
        room->BackList += target->OperID + QLatin1Char('|');
        StoreSettings(s, *room);
    }
    // Sent while the kicked user is still a member, so that their client gets it too. Removing
    // them first would leave them with an exit notice only.
    Broadcast(*room, KICK_USER, KickNotice(*room, target->OperID));
    if (TChatSession* member = Member(*room, target->OperID))
        RemoveMember(*room, member);
}

// The notice a kicked member's client leaves the room on.
QString TRoomHandler::KickNotice(const TRoom& room, const QString& userId) {
    return wire::TJsonWriter()
        .Add("userid", userId + QLatin1Char('|'))
        .Add("deptid", room.DeptID)
        .Add("roomid", room.RoomID)
        .Text();
}

void TRoomHandler::ReplaceList(TChatSession* s, const QJsonObject& r, bool blacklist) {
    // One routine serves both lists; `blacklist` picks the field read, the rule for entries and
    // the code sent.
    TRoom* room = StaffRoom(s, r);
    if (!room)
        return;
    const QString text = Str(r, blacklist ? "backlist" : "assistant");
    // Rebuilt in the editor's own form ("|a|b|"), keeping only what may stand in the list:
    // nobody blacklists the creator, and only experts and advisers assist.
    QString list = QStringLiteral("|");
    for (const QString& entry : text.split(QLatin1Char('|'))) {
        // An id without an account drops out, and the account's own OperID is what goes into the
        // list.
        const auto account = FServer.Accounts().Find(entry.trimmed());
        if (!account)
            continue;
        const bool fits =
            blacklist ? !SameId(account->OperID, room->CreateUser) && !IsStaffAdmin(account->Type)
                      : account->Type == usertype::Expert || account->Type == usertype::Adviser;
        // Tested against the list built so far, so "a|b|a" becomes "|a|b|" if both may stand in
        // it.
        if (fits && !InBarList(list, account->OperID))
            list += account->OperID + QLatin1Char('|');
    }
    (blacklist ? room->BackList : room->AssistantList) = list;
    StoreSettings(s, *room);
    Broadcast(*room, blacklist ? CHANGE_BACK_LIST : CHANGE_ASSISTANT,
              wire::TJsonWriter()
                  .Add(blacklist ? "backlist" : "assistant", list)
                  .Add("deptid", room->DeptID)
                  .Add("roomid", room->RoomID)
                  .Text());
    // Runs after the new list is set and broadcast, because RemoveBarred goes by room.BackList.
    if (blacklist)
        RemoveBarred(*room);
}

// Members now on the blacklist leave as if kicked; the others have the new list already.
void TRoomHandler::RemoveBarred(TRoom& room) {
    // Collected first, because RemoveMember changes room.Members, which must not happen while it
    // is being looped over.
    std::vector<TChatSession*> barred;
    for (TChatSession* m : room.Members)
        if (InBarList(room.BackList, m->Account.OperID))
            barred.push_back(m);
    for (TChatSession* m : barred) {
        FServer.Send(m, KICK_USER, KickNotice(room, m->Account.OperID));
        RemoveMember(room, m);
    }
}

void TRoomHandler::ImageUploaded(TChatSession* s, const QJsonObject& r) {
    TRoom* room = MemberRoom(s, r);
    if (!room)
        return;
    const QString name = Str(r, "md5filename");
    // Kept for the replay, which shows the pictures of the messages it replays.
    if (TFileShareHandler::IsSaveName(name)) {
        if (!FServer.MayQueueHistory(s))
            return;
        THistoryItem notice;
        notice.Code = IMAGE_UPLOAD_END;
        notice.RoomID = room->RoomID;
        notice.Deptid = room->DeptID;
        notice.FromUser = s->Account.OperID;
        // Replay compares this content with the file names in the messages' picture lists, so it
        // must be the bare name.
        notice.Content = name;
        Broadcast(*room, TChatServer::Encode(IMAGE_UPLOAD_END, PictureNotice(room->RoomID, name)),
                  notice, HistoryKeep(FServer.Settings().ReplayCount));
        return;
    }
    Broadcast(*room, IMAGE_UPLOAD_END, PictureNotice(room->RoomID, name));
}

void TRoomHandler::Music(TChatSession* s, const QJsonObject& r, bool position) {
    TRoom* room = StaffRoom(s, r);
    // Staff rights alone are not enough for music: the sender must also be in the room.
    if (!room || !IsMember(*room, s))
        return;
    TMusicItem item;
    wire::Read<wire::TSendMusicPosition>(r, item);
    FromSession(item, *room, s->Account);
    // A play command goes to the whole room, a position to one user only.
    if (!position) {
        Broadcast(*room, PLAY_MUSIC, wire::Write<wire::TMusicCommand>(item));
        return;
    }
    // The addressee must be listed in the room, here or on another node; otherwise the position is
    // dropped without an answer.
    if (const TAccount* to = room->Users.Find(item.ToUser)) {
        item.ToUser = to->OperID;
        FServer.SendToUser(
            to->OperID,
            TChatServer::Encode(MUSIC_POSITION, wire::Write<wire::TMusicPosition>(item)));
    }
}

void TRoomHandler::Create(TChatSession* s, const QJsonObject& r) {
    auto refuse = [&](const QString& info) {
        FServer.Send(s, CREATE_ROOM,
                     wire::TJsonWriter().Add("ok", false).Add("errorinfo", info).Text());
    };
    TRoomItem asked;
    wire::Read<wire::TCreateRoom>(r, asked);
    TRoom room;
    room.DeptID = asked.Deptid.trimmed();
    room.RoomName = asked.RoomName.trimmed();
    // The right is checked against the department named in the request, so customer service can
    // create rooms only in its own.
    if (!IsRoomAdmin(s, room.DeptID)) {
        refuse(QStringLiteral("您没有创建直播间的权限！"));
        return;
    }
    if (room.RoomName.isEmpty()) {
        refuse(QStringLiteral("互动区名称不能为空！"));
        return;
    }
    const auto owner = FServer.Accounts().Find(asked.CreateUser.trimmed());
    // The owner must be an expert of the same department; an unknown id, another type and another
    // department all get the same answer.
    if (!owner || owner->Type != usertype::Expert || !SameId(owner->DeptID, room.DeptID)) {
        refuse(QStringLiteral("该部门没有这个专家用户！"));
        return;
    }
    room.CreateUser = owner->OperID;
    room.CreateNick = owner->OperName;
    room.CreateTime = Now();
    room.RoomPwd = asked.RoomPwd;
    room.Mark = asked.Mark;
    room.Notice = asked.Notice;
    room.WorkUser = s->Account.OperID;
    // The store comes first: a room it refuses never appears in memory, and the id used as the map
    // key below is read after this call.
    if (!FServer.RoomStore().Create(room)) {
        refuse(QStringLiteral("创建直播间失败，请稍后再试！"));
        return;
    }
    const TRoom& stored = FRooms.emplace(room.RoomID, room).first->second;
    wire::TJsonWriter created;
    created.Add("ok", true);
    // Written without the password, as this goes to everyone who sees the department's rooms.
    wire::WriteFields<wire::TRoomCreated>(created, WireRoom(stored, false));
    ToVisible(stored.DeptID, CREATE_ROOM, created.Text());
}

void TRoomHandler::Edit(TChatSession* s, const QJsonObject& r) {
    TRoomItem asked;
    wire::Read<wire::TEditRoom>(r, asked);
    TRoom* room = Find(asked.RoomID);
    auto refuse = [&](const QString& info) {
        FServer.Send(s, EDIT_ROOM,
                     wire::TJsonWriter().Add("ok", false).Add("errorinfo", info).Text());
    };
    // A missing room and a missing right give the same answer.
    if (!room || !IsRoomAdmin(s, room->DeptID)) {
        refuse(QStringLiteral("您没有编辑该直播间的权限！"));
        return;
    }
    // The edit is made on a copy, so a refused name or a failed write leaves the live room as it
    // was. Only the name, the password and the mark come from the request.
    TRoom changed = *room;
    changed.RoomName = asked.RoomName.trimmed();
    changed.RoomPwd = asked.RoomPwd;
    changed.Mark = asked.Mark;
    if (changed.RoomName.isEmpty()) {
        refuse(QStringLiteral("互动区名称不能为空！"));
        return;
    }
    if (!FServer.RoomStore().Update(changed)) {
        refuse(QStringLiteral("编辑直播间失败，请稍后再试！"));
        return;
    }
    *room = std::move(changed);
    auto answer = [&](bool withPassword) {
        wire::TJsonWriter w;
        w.Add("ok", true);
        wire::WriteFields<wire::TRoomEdited>(w, WireRoom(*room, withPassword));
        return w.Text();
    };
    // Two versions of one answer: the first, without the password, for ordinary viewers, the
    // second for administrators.
    ToVisible(room->DeptID, EDIT_ROOM, answer(false), answer(true));
}

void TRoomHandler::Delete(TChatSession* s, const QJsonObject& r) {
    const int roomId = wire::Int(r, QLatin1String("roomid"));
    TRoom* room = Find(roomId);
    // The store's Remove stands last, so it runs only for a room that exists and a session that
    // may delete it. A failure there leaves the room in memory.
    if (!room || !IsRoomAdmin(s, room->DeptID) || !FServer.RoomStore().Remove(roomId)) {
        FServer.Send(s, DELETE_ROOM,
                     wire::TJsonWriter()
                         .Add("ok", false)
                         .Add("roomid", roomId)
                         .Add("userid", s->Account.OperID)
                         .Text());
        return;
    }
    // Copied, because `room` points into the map entry erased below and the department is still
    // needed for the answer.
    const QString deptId = room->DeptID;
    // The sessions forget the room before it is erased; otherwise their Rooms lists would still
    // name it. No exit notices are sent, as the deletion notice follows.
    for (TChatSession* m : room->Members)
        m->Rooms.erase(std::remove(m->Rooms.begin(), m->Rooms.end(), roomId), m->Rooms.end());
    FRooms.erase(roomId);
    ToVisible(deptId, DELETE_ROOM,
              wire::TJsonWriter()
                  .Add("ok", true)
                  .Add("roomid", roomId)
                  .Add("userid", s->Account.OperID)
                  .Text());
}
