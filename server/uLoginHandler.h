#pragma once

// Login (10018): version, account, password (verified off the event loop), login restriction,
// one live session per account; on success the profile, service settings and contact list.

#include "uAccount.h"

#include <QJsonObject>
#include <QPointer>

class TChatServer;
class TChatSession;

class TLoginHandler {
public:
    explicit TLoginHandler(TChatServer& server)
        : FServer(server) {}

    void Handle(TChatSession* session, const QJsonObject& request, int version);

    // Login error numbers the client knows.
    static constexpr int Ok = 0;
    static constexpr int AlreadyOnline = 1;
    static constexpr int ServerError = 2;
    static constexpr int VersionTooLow = 4;
    static constexpr int BadCredentials = 5;
    static constexpr int Restricted = 6;

private:
    void Complete(QPointer<TChatSession> session, const TAccount& account, bool verified,
                  const QString& upgradedHash);
    void Refuse(TChatSession* session, int errorId);
    QString UnknownAccountHash();
    void Answer(TChatSession* session);

    TChatServer& FServer;
    QString FUnknownAccountHash;
};
