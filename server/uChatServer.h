#pragma once

// The chat server: accepts connections, cuts them into packets, routes each request to the
// handler registered for its code and keeps the table of logged-in sessions. Runs on the thread
// that owns it; only DeliverPhoneReply may be called from elsewhere.

#include "uAccountStore.h"
#include "uFileShareStore.h"
#include "uRoomStore.h"
#include "uServerSettings.h"
#include "uSmsStore.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class TChatListener;
class TChatSession;
class TServerDatabase;
class TLoginHandler;
class TContactHandler;
class TRoomHandler;
class TImHandler;
class TFileShareHandler;
class TPhoneHandler;

using TPacketHandler = std::function<void(TChatSession*, const QJsonObject&)>;
using TSessionHook = std::function<void(TChatSession*)>;

class TChatServer : public QObject {
    Q_OBJECT
public:
    TChatServer(const TServerSettings& settings, TServerDatabase& db, QObject* parent = nullptr);
    ~TChatServer() override;

    bool Listen(QString* error);
    QString ListenText() const; // "ADDR:PORT" actually bound
    quint16 Port() const;
    // The base address ("http://host:port/") of the HTTP publisher, for the default web roots.
    void SetWebBase(const QString& base) { FWebBase = base; }
    QString ImageWebRoot() const;
    QString FileWebRoot() const;

    const TServerSettings& Settings() const { return FSettings; }
    TServerDatabase& Database() { return FDb; }
    TAccountStore& Accounts() { return FAccounts; }
    TRoomStore& RoomStore() { return FRoomStore; }
    TFileShareStore& FileShares() { return FFileShares; }
    TSmsStore& Sms() { return FSms; }
    TContactHandler& Contacts() { return *FContacts; }
    TPhoneHandler& Phone() { return *FPhone; }
    QThreadPool& HashPool() { return FHashPool; }

    void Register(int code, TPacketHandler handler);
    // Hooks run when a session has logged in, and when a logged-in session leaves.
    std::vector<TSessionHook> OnAdmitted;
    std::vector<TSessionHook> OnLeaving;

    static QByteArray Encode(int code, const QString& inner);
    void Send(TChatSession* session, int code, const QString& inner);
    TChatSession* Online(const QString& userId) const;
    const QHash<QString, TChatSession*>& OnlineSessions() const { return FOnline; }
    int ConnectionCount() const { return static_cast<int>(FSessions.size()); }
    const std::vector<TChatSession*>& Sessions() const { return FSessions; }

    // Makes a verified session the online session of its account.
    void Admit(TChatSession* session, const TAccount& account);
    // Logs a session out and closes it (a stale duplicate, a forced logout).
    void Evict(TChatSession* session, bool graceful);

    // Thread-safe: hands a reply that came from a phone to the event loop.
    void DeliverPhoneReply(const QString& toUser, const QString& phoneNum, const QString& content);

    // Dispatches what a session sent while its login was being checked.
    void ReleaseHeld(TChatSession* session);

private:
    void Accept(int descriptor);
    void Dispatch(TChatSession* session, const QString& packet);
    void DispatchNow(TChatSession* session, const QString& packet);
    void Malformed(TChatSession* session, const QString& what, const QString& packet);
    void Leave(TChatSession* session);
    void Closed(TChatSession* session);
    void Sweep();

    TServerSettings FSettings;
    TServerDatabase& FDb;
    TAccountStore FAccounts;
    TRoomStore FRoomStore;
    TFileShareStore FFileShares;
    TSmsStore FSms;
    TChatListener* FListener;
    QTimer FSweepTimer;
    QString FWebBase;
    std::vector<TChatSession*> FSessions;
    QHash<QString, TChatSession*> FOnline;
    QHash<int, TPacketHandler> FHandlers;
    std::unique_ptr<TLoginHandler> FLogin;
    std::unique_ptr<TContactHandler> FContacts;
    std::unique_ptr<TRoomHandler> FRooms;
    std::unique_ptr<TImHandler> FIm;
    std::unique_ptr<TFileShareHandler> FFiles;
    std::unique_ptr<TPhoneHandler> FPhone;
    QThreadPool FHashPool; // last member: waited for before anything else goes
};
