#pragma once

// Accounts and everything hung on them: contact lists, relations, login log, phone-message
// credit, microblog tokens.

#include "uAccount.h"

#include <QDateTime>
#include <QList>
#include <optional>

class TServerDatabase;

class TAccountStore {
public:
    explicit TAccountStore(TServerDatabase& db)
        : FDb(db) {}

    std::optional<TAccount> Find(const QString& operId);
    std::optional<TAccount> FindByMobile(const QString& mobile);
    void SetPassword(const QString& operId, const QString& stored);
    void NoteLogin(const QString& operId, const QDateTime& when);
    void WriteLoginLog(const QString& operId, const QDateTime& up, const QDateTime& down);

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
