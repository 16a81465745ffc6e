/*
 * Keeps phone messages in an outbox and an inbox table and moves each row along with single
 * updates. An outbox row starts in State 0, Due lists it, Take claims it with 3, and MarkDone ends
 * it with 1 (sent) or 2 (not sent). An inbox row is listed by Undelivered until MarkDelivered sets
 * its flag.
 */
#include "store/uSmsStore.h"

#include "store/uServerDatabase.h"

#include <QSqlQuery>

bool TSmsStore::Queue(const TSmsOut& m) {
    QSqlQuery q(FDb.Db());
    return FDb.Exec(
        q,
        QStringLiteral("INSERT INTO vx_sms_outbox (FromUser, PhoneNum, Content, "
                       "IsOnTime, SendDate, CreatedAt, State) VALUES (?, ?, ?, ?, ?, ?, 0)"),
        {m.FromUser, m.PhoneNum, m.Content, m.IsOnTime ? 1 : 0, m.SendDate,
         QDateTime::currentDateTime()});
}

QList<TSmsOut> TSmsStore::Due(const QDateTime& now, int max) {
    QSqlQuery q(FDb.Db());
    QList<TSmsOut> out;
    // SendDate is compared as text, which works because the form has a fixed width with the year
    // first: "20240131235959" sorts before "20240201000000". Messages without a set time ignore
    // it.
    if (!FDb.Exec(q,
                  FDb.Dialect().Limited(
                      QStringLiteral("SELECT %TOP% ID, FromUser, PhoneNum, Content, "
                                     "IsOnTime, SendDate FROM vx_sms_outbox WHERE State = 0 "
                                     "AND (IsOnTime = 0 OR SendDate <= ?) ORDER BY ID "
                                     "%LIMIT%"),
                      max),
                  {now.toString(QStringLiteral("yyyyMMddhhmmss"))}))
        return out;
    while (q.next()) {
        TSmsOut m;
        m.ID = q.value(0).toInt();
        m.FromUser = q.value(1).toString();
        m.PhoneNum = q.value(2).toString();
        m.Content = q.value(3).toString();
        m.IsOnTime = q.value(4).toInt() != 0;
        m.SendDate = q.value(5).toString();
        out.append(m);
    }
    return out;
}

bool TSmsStore::Take(int id) {
    QSqlQuery q(FDb.Db());
    // Test and change are one statement, so of two servers taking the same row one changes a row
    // and the other none, which gives false.
    return FDb.Exec(q,
                    QStringLiteral("UPDATE vx_sms_outbox SET State = 3 WHERE ID = ? AND State = 0"),
                    {id}) &&
           q.numRowsAffected() == 1;
}

void TSmsStore::MarkDone(int id, bool sent) {
    QSqlQuery q(FDb.Db());
    FDb.Exec(q, QStringLiteral("UPDATE vx_sms_outbox SET State = ?, DoneAt = ? WHERE ID = ?"),
             {sent ? 1 : 2, QDateTime::currentDateTime(), id});
}

bool TSmsStore::AddReply(TSmsIn& r) {
    const QVariant id = FDb.Insert(
        QStringLiteral("vx_sms_inbox"),
        {QStringLiteral("ToUser"), QStringLiteral("PhoneNum"), QStringLiteral("Content"),
         QStringLiteral("ReceivedAt"), QStringLiteral("Delivered")},
        {r.ToUser, r.PhoneNum, r.Content, QDateTime::currentDateTime(), 0}, QStringLiteral("ID"));
    // After a failed insert the ID is 0 and the result false.
    r.ID = id.toInt();
    return id.isValid();
}

QList<TSmsIn> TSmsStore::Undelivered(const QString& userId) {
    QSqlQuery q(FDb.Db());
    QList<TSmsIn> out;
    // A failed query looks like an empty inbox to the caller. Reading changes nothing, so a reply
    // is listed again until it is marked.
    if (!FDb.Exec(q,
                  QStringLiteral("SELECT ID, ToUser, PhoneNum, Content FROM vx_sms_inbox WHERE "
                                 "ToUser = ? AND Delivered = 0 ORDER BY ID"),
                  {userId}))
        return out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString()});
    return out;
}

void TSmsStore::MarkDelivered(int id) {
    QSqlQuery q(FDb.Db());
    FDb.Exec(q, QStringLiteral("UPDATE vx_sms_inbox SET Delivered = 1 WHERE ID = ?"), {id});
}
