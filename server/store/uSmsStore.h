#pragma once

// Phone messages: the outbox a gateway drains and the inbox of replies from phones.

#include <QDateTime>
#include <QList>
#include <QString>

class TServerDatabase;

struct TSmsOut {
    int ID = 0;
    QString FromUser;
    QString PhoneNum;
    QString Content;
    bool IsOnTime = false;
    QString SendDate; // "yyyyMMddhhmmss"
};

struct TSmsIn {
    int ID = 0;
    QString ToUser;
    QString PhoneNum;
    QString Content;
};

class TSmsStore {
public:
    explicit TSmsStore(TServerDatabase& db)
        : FDb(db) {}

    bool Queue(const TSmsOut& message);
    // Queued messages that are due at `now`, oldest first.
    QList<TSmsOut> Due(const QDateTime& now, int max);
    // Takes a due message for the gateway (State 3, being sent); false when another server of
    // the same database took it first.
    bool Take(int id);
    void MarkDone(int id, bool sent);

    bool AddReply(TSmsIn& reply);
    QList<TSmsIn> Undelivered(const QString& userId);
    void MarkDelivered(int id);

private:
    TServerDatabase& FDb;
};
