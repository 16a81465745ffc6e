#pragma once

// Private messages (10019) and their pictures (10022), and forced logout (10025).

#include <QJsonObject>

class TChatServer;
class TChatSession;
struct TAccount;

class TImHandler {
public:
    explicit TImHandler(TChatServer& server);

private:
    void Message(TChatSession* s, const QJsonObject& r);
    void ImageUploaded(TChatSession* s, const QJsonObject& r);
    void ForceOffline(TChatSession* s, const QJsonObject& r);
    // Hands `packet` to the peer. The sender gets `echo` (when given) once it has arrived: at once
    // on this server, when the peer's node took it in a cluster; else it hears that it did not.
    void Relay(TChatSession* s, const TAccount& peer, const QByteArray& packet, bool logOut,
               const QByteArray& echo, const QString& content);
    // The peer when it is online (on any node) and in the sender's contact list (staff admins
    // reach anyone).
    const TAccount* Peer(TChatSession* s, const QString& userId);

    TChatServer& FServer;
};
