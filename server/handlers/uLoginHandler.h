#pragma once

// Login (10018): version, account, password, login restriction, one live session per account; on
// success the profile, service settings and contact list. The password check and the database
// reads of a login run on the database workers, queued fairly between addresses and bounded; a
// login the queue cannot take gets the server-error answer at once.

#include "handlers/uLoginQueue.h"
#include "store/uAccount.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <mutex>
#include <optional>

class TChatServer;
class TServerDatabase;
class TChatSession;

class TLoginHandler {
public:
    explicit TLoginHandler(TChatServer& server);

    void Handle(TChatSession* session, const QJsonObject& request, int version);
    // The session's connection has closed: a check it still waits for is dropped.
    void Cancel(TChatSession* session) { FQueue.Cancel(session); }

    // Login error numbers the client knows.
    static constexpr int Ok = 0;
    static constexpr int AlreadyOnline = 1;
    static constexpr int ServerError = 2;
    static constexpr int VersionTooLow = 4;
    static constexpr int BadCredentials = 5;
    static constexpr int Restricted = 6;

private:
    // What a worker found out.
    struct TCheck {
        bool DbOk = false;
        bool Verified = false;
        TAccount Account;
        QList<TContact> Contacts;
        QPair<QString, QString> Token;
        QString DeptNotice; // the department's latest announcement
    };
    void Start(const QPointer<TChatSession>& session, const QString& userId,
               const QString& password);
    TCheck Check(TServerDatabase& db, const QString& userId, const QString& password);
    void Complete(TChatSession* session, const TCheck& check);
    // One live session per account: a live one elsewhere refuses the login, a silent one ends.
    void Settle(TChatSession* session, const TCheck& check);
    void Refuse(TChatSession* session, int errorId);
    const QString& UnknownAccountHash();
    void Answer(TChatSession* session, const TCheck& check);

    TChatServer& FServer;
    TLoginQueue FQueue;
    std::once_flag FUnknownOnce;
    QString FUnknownAccountHash;
};
