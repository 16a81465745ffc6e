/*
 * Passes private messages and picture notices between two online users, logs users out by force
 * and stores microblog tokens. The constructor registers one callback per packet type with the
 * server, which then calls it with the sending session and the request. Messages and pictures
 * share the Peer test of who may reach whom; forced logout has rules of its own. A request that
 * fails its test is dropped here without an answer.
 */
#include "uImHandler.h"

#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "uChatServer.h"
#include "uChatSession.h"

#include <QDateTime>

// The callbacks keep `this`, so the handler must live as long as the server may call them.
TImHandler::TImHandler(TChatServer& server)
    : FServer(server) {
    FServer.Register(protocol::IM_MESSAGE,
                     [this](TChatSession* s, const QJsonObject& r) { Message(s, r); });
    FServer.Register(protocol::IM_IMAGE_UPLOAD_END,
                     [this](TChatSession* s, const QJsonObject& r) { ImageUploaded(s, r); });
    FServer.Register(protocol::DISCONNECT_USER,
                     [this](TChatSession* s, const QJsonObject& r) { ForceOffline(s, r); });
    // Stored under the session's own account; the request cannot name another user.
    FServer.Register(protocol::UPDATE_OAUTH_TOKEN, [this](TChatSession* s, const QJsonObject& r) {
        FServer.Accounts().SetToken(s->Account.OperID, wire::Str(r, QLatin1String("oauth_token")),
                                    wire::Str(r, QLatin1String("oauth_token_secret")));
    });
}

// Null when the user is offline, is the sender, or is not a contact of a sender without staff
// rights. Contacts are looked up by the session key, not by the text the request gave.
TChatSession* TImHandler::Peer(TChatSession* s, const QString& userId) {
    TChatSession* peer = FServer.Online(userId);
    if (!peer || peer == s)
        return nullptr;
    return s->Account.IsStaffAdmin() || s->Contacts.contains(peer->Key) ? peer : nullptr;
}

void TImHandler::Message(TChatSession* s, const QJsonObject& r) {
    TChatSession* peer = Peer(s, wire::Str(r, QLatin1String("touser")));
    if (!peer)
        return;
    // Customers and advisers write to an expert only with VIP service, as their client allows.
    const TAccount& a = s->Account;
    // The rule works one way: a customer without IBTeach cannot write to an expert, but the expert
    // can write to that customer.
    if ((a.Type == usertype::Customer || a.Type == usertype::Adviser) && !a.IBTeach &&
        peer->Account.Type == usertype::Expert)
        return;
    // Sender, names, types and time come from the sessions and the server's clock. From the
    // request come just the text, font and picture data, so a client cannot write under another
    // name.
    const QByteArray packet = TChatServer::Encode(
        protocol::IM_MESSAGE, wire::TJsonWriter()
                                  .Add("fromuser", s->Account.OperID)
                                  .Add("touser", peer->Account.OperID)
                                  .Add("fromusertype", s->Account.Type)
                                  .Add("fromnickname", s->Account.OperName)
                                  .Add("tousertype", peer->Account.Type)
                                  .Add("createdate", QDateTime::currentDateTime().toString(
                                                         QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                                  .Add("content", wire::Str(r, QLatin1String("content")))
                                  .Add("font", wire::Str(r, QLatin1String("font")))
                                  .Add("imgdata", wire::Str(r, QLatin1String("imgdata")))
                                  .Text());
    // Tested on the finished packet and before either send, so a message over the limit reaches
    // neither side.
    if (!FServer.FitsMessageLimit(s, packet))
        return;
    peer->Send(packet);
    s->Send(packet); // the sender shows and stores its message when the echo arrives
}

void TImHandler::ImageUploaded(TChatSession* s, const QJsonObject& r) {
    TChatSession* peer = Peer(s, wire::Str(r, QLatin1String("touserid")));
    if (!peer)
        return;
    // Carries the picture's file name, not its data; both sides get the same packet.
    const QByteArray packet =
        TChatServer::Encode(protocol::IM_IMAGE_UPLOAD_END,
                            wire::TJsonWriter()
                                .Add("touserid", peer->Account.OperID)
                                .Add("md5filename", wire::Str(r, QLatin1String("md5filename")))
                                .Add("fromuserid", s->Account.OperID)
                                .Text());
    peer->Send(packet);
    s->Send(packet); // the sender's own window waits for the picture too
}

// Looks the target up directly instead of through Peer, so it need not be a contact. Nobody can
// log out their own session this way.
void TImHandler::ForceOffline(TChatSession* s, const QJsonObject& r) {
    const TAccount& a = s->Account;
    TChatSession* target = FServer.Online(wire::Str(r, QLatin1String("userid")));
    if (!target || target == s || !a.IsStaffAdmin())
        return;
    // Customer service reaches its own department only, and never the administrator.
    if (a.Type == 3 && (target->Account.Type == 99 ||
                        target->Account.DeptID.compare(a.DeptID, Qt::CaseInsensitive) != 0))
        return;
    // The reason must go out before Evict ends the session.
    FServer.Send(target, protocol::DISCONNECT_USER,
                 wire::TJsonWriter().Add("reason", wire::Str(r, QLatin1String("reason"))).Text());
    FServer.Evict(target, true);
}
