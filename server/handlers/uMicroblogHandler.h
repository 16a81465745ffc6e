#pragma once

// Microblog posts (10039) and the users' authorisation (10040), made by the server with the
// firm's keys and the pairs it keeps: neither ever reaches a client. Customers never post; staff
// post to the firm's official account and, once authorised, to their own. The service's answers
// come back on the event loop, so a slow service holds up nobody else.

#include "handlers/uMicroblogService.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

class TChatServer;
class TChatSession;
struct TAccount;

class TMicroblogHandler {
public:
    explicit TMicroblogHandler(TChatServer& server);

    // Whether the service is there for the account at all (the login answer tells the client).
    bool OfferedTo(const TAccount& account) const;
    // Whether a post of `text` may go to the official account or the own one.
    static bool MayPost(const TAccount& account, const QString& text);
    // http://127.0.0.1:PORT/... or http://[::1]:PORT/...: the client's own callback.
    static bool IsLocalCallback(const QString& address);

    // Room messages (500 characters) are posted with their topic, the poster's name and the
    // link to the room page.
    static constexpr int MaxPostChars = 700;
    // Posts of one session waiting for the service; more are refused meanwhile.
    static constexpr int MaxPostsUnderway = 8;

private:
    void Post(TChatSession* s, const QJsonObject& r);
    void Authorize(TChatSession* s, const QJsonObject& r);
    // The picture a post names, from the published images/ folder (or, in a cluster, the
    // shared image web root); never a path the client gives.
    void Picture(const QString& name, TMicroblogService::TOnBytes done);

    TChatServer& FServer;
    // The temporary credentials of the authorisation each session has started.
    QHash<TChatSession*, TMicroblogService::TPair> FTemporary;
    QHash<TChatSession*, int> FUnderway;
    TMicroblogService FService; // ended first: its answers use the fields above
};
