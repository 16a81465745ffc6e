#pragma once

// Live rooms: the room list, entering and leaving, relaying messages, instructions, notices,
// pictures and music, the assistant and blacklists, kicking, and room creation, edit and deletion,
// each checked against the session's rights.

#include "handlers/uRoomCountFeed.h"
#include "uRoomRecords.h"

#include <QJsonObject>
#include <map>

class TChatServer;
class TChatSession;

class TRoomHandler {
public:
    explicit TRoomHandler(TChatServer& server);

    // Whether the session may manage the room: its creator, its assistants, customer service of
    // its department and the super administrator.
    static bool IsRoomStaff(const TChatSession* s, const TRoom& room);
    // Customer service of the department and the super administrator.
    static bool IsRoomAdmin(const TChatSession* s, const QString& deptId);
    // Whose room list shows the rooms of a department: its users and the super administrator.
    static bool SeesRoomsOf(const TChatSession* s, const QString& deptId);

    // Members from which a room's entry and departure notices are written in bursts.
    static constexpr size_t BusyRoomMembers = 50;

    // What a cluster's other nodes report about the rooms.
    const std::map<int, TRoom>& Rooms() const { return FRooms; }
    // Rooms changed in the database (created, edited, deleted, new lists or notice).
    void Reload() { Refresh(); }
    // A packet of the room's traffic for its members on this node.
    void Deliver(int roomId, const QByteArray& packet);
    // A member on another node entered (this node's members are told when `tell`) or left.
    void EnteredElsewhere(int roomId, const TAccount& member, bool tell);
    void LeftElsewhere(int roomId, const QString& userId);
    // Staff on another node kicked a member, or made a new blacklist: members here leave.
    void KickedElsewhere(int roomId, const QString& userId);
    void BlacklistChangedElsewhere(int roomId);

    // A room picture's upload notice (10017).
    static QString PictureNotice(int roomId, const QString& fileName);
    // The packet a history item travels in: a picture's notice, or a message or instruction as
    // replayed (`history`) or live.
    static QByteArray ItemPacket(const THistoryItem& item, bool history);

private:
    void Refresh();
    TRoom* Find(int roomId);
    TRoom* MemberRoom(TChatSession* s, const QJsonObject& r);
    TRoom* MemberRoom(TChatSession* s, int roomId);
    TRoom* StaffRoom(TChatSession* s, const QJsonObject& r);
    void Broadcast(const TRoom& room, int code, const QString& inner);
    // The one way room traffic reaches the members, on every node of a cluster; a replayable
    // item is stored in the room's history first, keeping about `keep` of its code.
    void Broadcast(const TRoom& room, const QByteArray& packet);
    void Broadcast(const TRoom& room, const QByteArray& packet, const THistoryItem& item, int keep);
    void ToVisible(const QString& deptId, int code, const QString& inner,
                   const QString& adminInner = QString());
    void ToViewersOutside(int roomId, const QByteArray& packet, const TChatSession* told);
    bool IsMember(const TRoom& room, const TChatSession* s) const;
    TChatSession* Member(const TRoom& room, const QString& userId) const;
    void RemoveMember(TRoom& room, TChatSession* s);
    void RemoveBarred(TRoom& room);
    QString EnterNotice(const TRoom& room, const TAccount& member) const;
    static QString ExitNotice(const TRoom& room, const TAccount& member);
    QString RoomListEntry(const TRoom& room, bool withPassword) const;
    static QString KickNotice(const TRoom& room, const QString& userId);
    // History rows kept per code for a replay depth.
    static int HistoryKeep(int depth);

    void Connect(TChatSession* s);
    void Enter(TChatSession* s, const QJsonObject& r);
    void Replay(TChatSession* s, int roomId);
    void Exit(TChatSession* s, const QJsonObject& r);
    // From a request read by either reader.
    template <typename Request> void Message(TChatSession* s, const Request& r);
    void Instruction(TChatSession* s, const QJsonObject& r);
    void Notice(TChatSession* s, const QJsonObject& r);
    void Appoint(TChatSession* s, const QJsonObject& r);
    void Kick(TChatSession* s, const QJsonObject& r);
    void ReplaceList(TChatSession* s, const QJsonObject& r, bool blacklist);
    // Stores a room's changed settings; the room keeps them meanwhile, and a refusal is told.
    void StoreSettings(TChatSession* s, const TRoom& room);
    void ImageUploaded(TChatSession* s, const QJsonObject& r);
    void Music(TChatSession* s, const QJsonObject& r, bool position);
    void Create(TChatSession* s, const QJsonObject& r);
    void Edit(TChatSession* s, const QJsonObject& r);
    void Delete(TChatSession* s, const QJsonObject& r);
    void Leaving(TChatSession* s);

    TChatServer& FServer;
    std::map<int, TRoom> FRooms;
    TRoomCountFeed FCounts;
};
