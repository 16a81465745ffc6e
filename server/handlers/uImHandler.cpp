/*
 * Passes private messages, picture notices and forced logouts from one session to another user, on
 * this server or on another node of the cluster. Each handler finds the target, checks that the
 * sender may reach it, and builds the packet with the ids the server knows instead of those the
 * request claims. Relay then chooses the way and tells the sender how it ended. A request whose
 * target is missing or out of reach is dropped without an answer.
 */
#include "handlers/uImHandler.h"

#include "link/uProtocolConstant.h"
#include "link/uUserRights.h"
#include "link/uWireJson.h"
#include "link/uWireRecords.h"
#include "net/uChatSession.h"
#include "uBroadcast.h"
#include "uChatServer.h"

#include <QDateTime>
#include <QPointer>

TImHandler::TImHandler(TChatServer& server)
    : FServer(server) {
    FServer.Register(protocol::IM_MESSAGE,
                     [this](TChatSession* s, const QJsonObject& r) { Message(s, r); });
    FServer.Register(protocol::IM_IMAGE_UPLOAD_END,
                     [this](TChatSession* s, const QJsonObject& r) { ImageUploaded(s, r); });
    FServer.Register(protocol::DISCONNECT_USER,
                     [this](TChatSession* s, const QJsonObject& r) { ForceOffline(s, r); });
}

// A user cannot be its own peer. The || binds tighter than the ?:, so staff rights or a contact
// entry alone is enough to return the peer.
const TAccount* TImHandler::Peer(TChatSession* s, const QString& userId) {
    const TAccount* peer = FServer.OnlineAccount(userId);
    if (!peer || SameId(peer->OperID, s->Account.OperID))
        return nullptr;
    return IsStaffAdmin(s->Account.Type) || s->Contacts.contains(peer->OperID.toLower()) ? peer
                                                                                         : nullptr;
}

void TImHandler::Message(TChatSession* s, const QJsonObject& r) {
    TMessageItem item;
    wire::Read<wire::TSendPrivateMessage>(r, item);
    const TAccount* peer = Peer(s, item.ToUser);
    if (!peer)
        return;
    // Customers and advisers write to an expert only with VIP service, as their client allows.
    const TAccount& a = s->Account;
    if (!a.IBTeach && NeedsVipToReach(a.Type, peer->Type))
        return;
    // Both ends are the session's and the found peer's, whatever the request says.
    item.FromUser = s->Account.OperID;
    item.ToUser = peer->OperID;
    item.FromUserType = s->Account.Type;
    item.FromNickName = s->Account.OperName;
    item.TouserType = peer->Type;
    // The time is the server's, whatever the request carried, so both ends see the same one.
    item.CreateDate = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QByteArray packet =
        TChatServer::Encode(protocol::IM_MESSAGE, wire::Write<wire::TPrivateMessage>(item));
    // The limit is tested on the finished packet, not on the request, because the names and the
    // time filled in above add to its size.
    if (!FServer.FitsMessageLimit(s, packet))
        return;
    // The sender shows and stores its message when the echo arrives.
    Relay(s, *peer, packet, false, packet, item.Content);
}

void TImHandler::ImageUploaded(TChatSession* s, const QJsonObject& r) {
    const TAccount* peer = Peer(s, wire::Str(r, QLatin1String("touserid")));
    if (!peer)
        return;
    // Only the file's name travels here, not the picture. The same name is passed to Relay as the
    // content to quote if the notice cannot be delivered.
    const QByteArray packet =
        TChatServer::Encode(protocol::IM_IMAGE_UPLOAD_END,
                            wire::TJsonWriter()
                                .Add("touserid", peer->OperID)
                                .Add("md5filename", wire::Str(r, QLatin1String("md5filename")))
                                .Add("fromuserid", s->Account.OperID)
                                .Text());
    // The sender's own window waits for the picture too.
    Relay(s, *peer, packet, false, packet, wire::Str(r, QLatin1String("md5filename")));
}

void TImHandler::ForceOffline(TChatSession* s, const QJsonObject& r) {
    const TAccount& a = s->Account;
    // The target is looked up directly and not through Peer, as the right to log someone out
    // depends on role and department, not on contact lists.
    const TAccount* target = FServer.OnlineAccount(wire::Str(r, QLatin1String("userid")));
    if (!target || SameId(target->OperID, a.OperID) || !IsStaffAdmin(a.Type))
        return;
    // Customer service reaches its own department only, and never the administrator.
    if (a.Type == usertype::Service &&
        (target->Type == usertype::Admin || !SameId(target->DeptID, a.DeptID)))
        return;
    const QString reason = wire::Str(r, QLatin1String("reason"));
    // The echo is empty, so the sender hears nothing when the logout arrives; if it does not, the
    // undelivered notice quotes the reason.
    Relay(s, *target,
          TChatServer::Encode(protocol::DISCONNECT_USER,
                              wire::TJsonWriter().Add("reason", reason).Text()),
          true, {}, reason);
}

void TImHandler::Relay(TChatSession* s, const TAccount& peer, const QByteArray& packet, bool logOut,
                       const QByteArray& echo, const QString& content) {
    // A peer on this server counts as reached as soon as the packet is handed over, so the echo
    // follows at once and no notice is prepared.
    if (FServer.Online(peer.OperID)) {
        FServer.SendToUser(peer.OperID, packet, logOut);
        if (!echo.isEmpty())
            s->Send(echo);
        return;
    }
    // Built before sending, because `peer` and `content` are references that may be gone when the
    // cluster answers. The code of the original packet tells the client which kind of request
    // failed.
    const QByteArray undelivered = TChatServer::Encode(
        protocol::IM_UNDELIVERED, wire::TJsonWriter()
                                      .Add("code", TChatServer::PacketCode(packet))
                                      .Add("touser", peer.OperID)
                                      .Add("content", content)
                                      .Text());
    // The answer can come after the sender has logged off. QPointer turns null when the session is
    // destroyed, and the result is then dropped.
    QPointer<TChatSession> sender(s);
    const auto done = [sender, echo, undelivered](bool arrived) {
        if (!sender)
            return;
        if (!arrived)
            sender->Send(undelivered);
        else if (!echo.isEmpty())
            sender->Send(echo);
    };
    // When ToUser returns false, the failure is reported here. It must therefore not call `done`
    // itself in that case, or the sender would be told twice.
    if (!FServer.Broadcast().ToUser(peer.OperID, packet, logOut, done))
        done(false);
}
