#pragma once

// Accounts and everything hung on them: contact lists, relations, login log, phone-message
// credit, microblog tokens.

#include "store/uAccount.h"

#include <QDateTime>
#include <QList>
#include <QVariant>
#include <mutex>
#include <optional>

class TServerDatabase;

// One stay online of an account: its login-log row once written.
struct TLoginStay {
    QString OperId;
    QDateTime Up;
    std::mutex Lock;
    QVariant Id; // the row's key; invalid until written
    bool Ended = false;
};

class TAccountStore {
public:
    explicit TAccountStore(TServerDatabase& db)
        : FDb(db) {}

    std::optional<TAccount> Find(const QString& operId);
    std::optional<TAccount> FindByMobile(const QString& mobile);
    void SetPassword(const QString& operId, const QString& stored);
    void NoteLogin(const QString& operId, const QDateTime& when);
    // The login log: a stay's row is written when it starts (on a database worker) and given
    // its end at the logout (on the event loop), whichever runs first.
    void OpenLoginLog(TLoginStay& stay);
    void CloseLoginLog(TLoginStay& stay, const QDateTime& down);
    // Ends every stay still open (a server that died left them).
    void CloseOpenLoginLogs(const QDateTime& down);

    // The contacts `viewer` is given, by role, inside the viewer's department.
    QList<TContact> Contacts(const TAccount& viewer);
    // Whether a t_userrel row joins the expert and the customer; sets its GetSms.
    bool SetSubscription(const QString& expertId, const QString& custId, bool getSms);
    // Customers subscribed by phone to the expert's instructions.
    QList<TAccount> Subscribers(const QString& expertId);

    // Takes `count` credits when the balance allows; returns the balance after, or -1 (refused,
    // `balance` then holds the unchanged balance).
    int TakeCredit(const QString& operId, int count, int* balance);

    void SetToken(const QString& operId, const QString& token, const QString& secret);
    QPair<QString, QString> Token(const QString& operId);

private:
    TServerDatabase& FDb;
};
