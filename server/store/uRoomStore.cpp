/*
 * Keeps rooms, split over T_ChatRoom and vx_room, and their history. An item goes through Queue
 * into FQueued, from where Commit moves it to FWriting and the writer's thread or, without a
 * writer, straight into AddHistory. Reconcile drops from FWriting what the writer reports as done
 * and advances FLastId; History joins the stored rows with both lists, so an item is seen as soon
 * as it is queued. Remove and AddHistory call Settle before they touch the history table
 * themselves. The lists and counters have no lock, so calls on one store must not overlap.
 */
#include "store/uRoomStore.h"

#include "shell/KestLogUnit.h"
#include "store/uHistoryWriter.h"
#include "store/uServerDatabase.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <sqlite3.h>
#include <utility>

namespace {

// Lesson times travel as seconds of the local wall clock since 1970-01-01: the stored date and
// time of day counted as if they were UTC, whatever the server's zone.
qint64 WallSeconds(const QVariant& v) {
    const QDateTime dt = v.toDateTime();
    // 0 stands for a time that is not set.
    if (v.isNull() || !dt.isValid())
        return 0;
    const QDateTime local = dt.toLocalTime();
    // A local 1970-01-02 09:30 gives 86400 + 34200 = 120600.
    return QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch();
}

} // namespace

TRoomStore::TRoomStore(TServerDatabase& db)
    : FDb(db) {}

TRoomStore::~TRoomStore() {
    // Does not hang on a full disk: while batches are refused it returns at once, and the writer's
    // destructor gives them their last try.
    Settle();
}

void TRoomStore::StartWriter(const TServerSettings& settings) {
    FWriter = std::make_unique<THistoryWriter>(settings);
    // At least 1: with a limit of 0, Full would hold even with both lists empty, and no item could
    // ever be accepted.
    FQueueLimit = qMax(1, settings.HistoryQueueItems);
}

bool TRoomStore::Full() {
    // First forgets what has been written meanwhile, so that only waiting items count. Without a
    // writer there is no bound.
    Reconcile();
    return FWriter && FWriting.size() + FQueued.size() >= FQueueLimit;
}

QList<TRoom> TRoomStore::LoadAll() {
    QSqlQuery q(FDb.Db());
    QList<TRoom> out;
    // The left joins keep a room that has no vx_room row or whose creator has no t_operator row;
    // the fields from there are then empty. A room without a department of its own takes its
    // creator's.
    if (!FDb.Exec(
            q, QStringLiteral("SELECT c.RoomID, c.RoomName, c.UserID, o.OperName, c.CreateTime, "
                              "COALESCE(r.DeptID, o.DeptID), r.RoomPwd, r.Mark, r.Notice, "
                              "r.AssistantList, r.BackList, r.WorkUser, c.SDate, c.EDate FROM "
                              "T_ChatRoom c LEFT JOIN vx_room r ON r.RoomID = c.RoomID LEFT JOIN "
                              "t_operator o ON o.OperID = c.UserID ORDER BY c.RoomID")))
        return out;
    while (q.next()) {
        TRoom r;
        r.RoomID = q.value(0).toInt();
        r.RoomName = q.value(1).toString();
        r.CreateUser = q.value(2).toString();
        r.CreateNick = q.value(3).toString();
        r.CreateTime = q.value(4).toString();
        r.DeptID = q.value(5).toString();
        r.RoomPwd = q.value(6).toString();
        r.Mark = q.value(7).toString();
        r.Notice = q.value(8).toString();
        r.AssistantList = q.value(9).toString();
        r.BackList = q.value(10).toString();
        r.WorkUser = q.value(11).toString();
        r.ZelBegin = WallSeconds(q.value(12));
        r.ZelEnd = WallSeconds(q.value(13));
        out.append(r);
    }
    return out;
}

bool TRoomStore::Create(TRoom& room) {
    QSqlDatabase& db = FDb.Db();
    db.transaction();
    // T_ChatRoom comes first because it generates the RoomID that the vx_room row is keyed by.
    const QVariant id = FDb.Insert(
        QStringLiteral("T_ChatRoom"),
        {QStringLiteral("RoomName"), QStringLiteral("UserID"), QStringLiteral("CreateTime")},
        {room.RoomName, room.CreateUser, room.CreateTime}, QStringLiteral("RoomID"));
    if (!id.isValid()) {
        db.rollback();
        return false;
    }
    // Already set when the second insert fails and the first is rolled back, so the caller has to
    // go by the result and not by RoomID.
    room.RoomID = id.toInt();
    QSqlQuery q(db);
    if (!FDb.Exec(
            q,
            QStringLiteral("INSERT INTO vx_room (RoomID, DeptID, RoomPwd, Mark, Notice, "
                           "AssistantList, BackList, WorkUser) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {room.RoomID, room.DeptID, room.RoomPwd, room.Mark, room.Notice, room.AssistantList,
             room.BackList, room.WorkUser}) ||
        !db.commit()) {
        db.rollback();
        return false;
    }
    return true;
}

bool TRoomStore::Update(const TRoom& room) {
    QSqlDatabase& db = FDb.Db();
    db.transaction();
    QSqlQuery q(db);
    // Deleting and inserting the vx_room row also serves a room that had none. The chain stops at
    // the first failure, and the rollback then brings a deleted row back.
    const bool ok =
        FDb.Exec(q, QStringLiteral("UPDATE T_ChatRoom SET RoomName = ? WHERE RoomID = ?"),
                 {room.RoomName, room.RoomID}) &&
        FDb.Exec(q, QStringLiteral("DELETE FROM vx_room WHERE RoomID = ?"), {room.RoomID}) &&
        FDb.Exec(
            q,
            QStringLiteral("INSERT INTO vx_room (RoomID, DeptID, RoomPwd, Mark, Notice, "
                           "AssistantList, BackList, WorkUser) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {room.RoomID, room.DeptID, room.RoomPwd, room.Mark, room.Notice, room.AssistantList,
             room.BackList, room.WorkUser});
    if (!ok || !db.commit()) {
        db.rollback();
        return false;
    }
    return true;
}

bool TRoomStore::Remove(int roomId) {
    // While batches are refused the room stays: one stored later would bring back history of a
    // room already gone.
    if (!Settle()) // the room's queued items go with the rest of its history
        return false;
    QSqlDatabase& db = FDb.Db();
    db.transaction();
    QSqlQuery q(db);
    const bool ok =
        FDb.Exec(q, QStringLiteral("DELETE FROM vx_room_history WHERE RoomID = ?"), {roomId}) &&
        FDb.Exec(q, QStringLiteral("DELETE FROM vx_room WHERE RoomID = ?"), {roomId}) &&
        FDb.Exec(q, QStringLiteral("DELETE FROM T_ChatRoom WHERE RoomID = ?"), {roomId});
    if (!ok || !db.commit()) {
        db.rollback();
        return false;
    }
    return true;
}

namespace {

// Has to keep the order of HistoryValues, which is bound by position. The 14 columns make 1,400
// values in a full statement of 100 rows, and each further column adds 100.
const QStringList HistoryColumns{
    QStringLiteral("RoomID"),      QStringLiteral("Code"),         QStringLiteral("DeptID"),
    QStringLiteral("FromUser"),    QStringLiteral("FromUserType"), QStringLiteral("FromNickName"),
    QStringLiteral("FromIBTeach"), QStringLiteral("CreateDate"),   QStringLiteral("Content"),
    QStringLiteral("Font"),        QStringLiteral("ImgData"),      QStringLiteral("HideStr"),
    QStringLiteral("Kuaixun"),     QStringLiteral("GoodsType")};

QVariantList HistoryValues(const THistoryItem& item) {
    return {item.RoomID,       item.Code,         item.Deptid,          item.FromUser,
            item.FromUserType, item.FromNickName, item.FromUserIBTeach, item.CreateDate,
            item.Content,      item.FontString,   item.ImgData,         item.HideString,
            item.Kuaixun,      item.GoodsType};
}

// Rows of one statement: SQL Server takes at most 2,100 values.
constexpr int RowsPerInsert = 100;

// One row straight through SQLite's own binding, which costs the writer far less than Qt's; the
// values as HistoryValues orders them. Its id, 0 when the row was refused.
qint64 InsertRow(sqlite3* db, sqlite3_stmt* insert, const THistoryItem& item) {
    // Has to live until the step is done: SQLITE_STATIC makes SQLite read the strings in place
    // instead of copying them.
    const QVariantList values = HistoryValues(item);
    for (int i = 0; i < int(values.size()); ++i) {
        const QVariant& v = values[i];
        if (v.typeId() == QMetaType::QString) {
            // Text columns get "" for a null string, as the Qt path binds them.
            const QString& text = *static_cast<const QString*>(v.constData());
            sqlite3_bind_text16(insert, i + 1,
                                text.isNull() ? u""
                                              : reinterpret_cast<const char16_t*>(text.utf16()),
                                int(text.size() * sizeof(QChar)), SQLITE_STATIC);
        } else {
            // Whatever is not a string is bound as an integer, a bool as 0 or 1; a field of
            // another kind needs a branch of its own.
            sqlite3_bind_int64(insert, i + 1, v.toLongLong());
        }
    }
    const bool done = sqlite3_step(insert) == SQLITE_DONE;
    // After a failure too, since a statement that has been stepped takes no new values before its
    // reset.
    sqlite3_reset(insert);
    return done ? sqlite3_last_insert_rowid(db) : 0;
}

} // namespace

void TRoomStore::Queue(const THistoryItem& item, int keep) {
    // Read once, as the base for numbering queued items: with a largest id of 40 they become 41,
    // 42 and so on. An empty table gives 0.
    if (FLastId < 0)
        FLastId = FDb.Scalar(QStringLiteral("SELECT MAX(ID) FROM vx_room_history")).toLongLong();
    FQueued << item;
    FQueuedKeeps << keep;
    // Called when both lists hold the item, so the callback may itself call Commit.
    if (FQueued.size() == 1 && OnQueued)
        OnQueued();
}

void TRoomStore::Commit() {
    if (FQueued.isEmpty())
        return;
    // The queue is emptied before anything is written: AddHistory calls Settle, which calls Commit
    // again, and that inner call has to find nothing left.
    QList<THistoryItem> items = std::exchange(FQueued, {});
    QList<int> keeps = std::exchange(FQueuedKeeps, {});
    if (FWriter) {
        // Copied before the batch is moved away, so that History finds the items while the writer
        // is still busy with them.
        FWriting += items;
        FHanded += items.size();
        FWriter->Write(std::move(items), std::move(keeps));
        return;
    }
    const QList<qint64> ids = AddHistory(items, keeps);
    // A refused batch has only ids of 0 and leaves FLastId as it was.
    FLastId = qMax(FLastId, *std::max_element(ids.begin(), ids.end()));
}

bool TRoomStore::Settle() {
    Commit();
    if (!FWriter)
        return true;
    // Both sides count items since the writer was started, so this covers all batches handed over
    // so far.
    const bool done = FWriter->WaitFor(FHanded);
    Reconcile();
    return done;
}

void TRoomStore::Reconcile() {
    if (!FWriter || FWriting.isEmpty())
        return;
    const auto [written, lastId] = FWriter->Progress();
    // The writer works in order, so what it has finished is at the front: with FWritten at 120 and
    // a report of 150, the first 30 items go.
    FWriting.remove(0, qMin(FWriting.size(), qsizetype(written - FWritten)));
    FWritten = written;
    FLastId = qMax(FLastId, lastId);
}

qint64 TRoomStore::AddHistory(const THistoryItem& item, int keep) {
    return AddHistory(QList<THistoryItem>{item}, {keep}).value(0);
}

QList<qint64> TRoomStore::AddHistory(const QList<THistoryItem>& items, const QList<int>& keeps) {
    // Items queued earlier go in first and get the lower ids, unless the writer is being refused.
    Settle();
    QSqlDatabase& db = FDb.Db();
    db.transaction();
    QList<qint64> ids = Write(items, keeps);
    // A statement refused (a full disk) leaves the rest committed: take none of them then.
    if (ids.contains(0) || !db.commit()) {
        // FError holds the message of a row refused by SQLite directly, which Qt's connection does
        // not know of. Taking it also clears it for the next batch.
        WriteLog(QStringLiteral("TRoomStore"),
                 QStringLiteral("%1 history items of rooms refused: ").arg(items.size()) +
                     (FError.isEmpty() ? db.lastError().text() : std::exchange(FError, {})));
        db.rollback();
        // Ids of rows that were rolled back must not reach the caller.
        ids.fill(0);
    }
    return ids;
}

// Runs inside AddHistory's transaction and gives one id per item, 0 for a refused one; ending the
// transaction is left to the caller.
QList<qint64> TRoomStore::Write(const QList<THistoryItem>& items, const QList<int>& keeps) {
    QList<qint64> ids;
    const bool sqlite = FDb.Dialect().IsSqlite();
    static const QByteArray rowInsert =
        TSqlDialect::Sqlite()
            .Insert(QStringLiteral("vx_room_history"), HistoryColumns, QStringLiteral("ID"), 1)
            .toUtf8();
    // Without a prepared statement, SQLite too takes the path of many rows per statement below.
    if (sqlite3_stmt* insert = sqlite ? FDb.SqlitePrepared(rowInsert.constData()) : nullptr) {
        sqlite3* db = FDb.SqliteHandle();
        for (qsizetype i = 0; i < items.size(); ++i) {
            const qint64 id = InsertRow(db, insert, items[i]);
            if (!id) {
                // Fetched at once, before another call on the connection replaces the message.
                FError = QString::fromUtf8(sqlite3_errmsg(db));
                // Fills up with zeros: if the third of 10 items is refused, two ids and eight
                // zeros go back, and AddHistory sees the failure.
                ids.resize(items.size(), 0);
                return ids; // the caller rolls back
            }
            ids << id;
            Stored(items[i], keeps.value(i));
        }
        return ids;
    }
    // 250 items go in as parts of 100, 100 and 50.
    for (qsizetype at = 0; at < items.size(); at += RowsPerInsert) {
        const QList<THistoryItem> part = items.mid(at, RowsPerInsert);
        QVariantList values;
        for (const THistoryItem& item : part)
            values << HistoryValues(item);
        QSqlQuery* q =
            FDb.Prepared(FDb.Dialect().Insert(QStringLiteral("vx_room_history"), HistoryColumns,
                                              QStringLiteral("ID"), int(part.size())),
                         values);
        if (sqlite) {
            // SQLite returns no keys here, but the rows of one statement take consecutive ids
            // (the transaction writes alone) up to the last one.
            const qint64 last =
                q ? FDb.PreparedScalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong()
                  : 0;
            // With 250 as the last id and a part of 100 rows, the items get 151 to 250.
            for (qsizetype i = 0; i < part.size(); ++i)
                ids << (last > 0 ? last - part.size() + 1 + i : 0);
        } else {
            // The insert hands back its ids as result rows; a missing row counts as refused.
            for (qsizetype i = 0; i < part.size(); ++i)
                ids << (q && q->next() ? q->value(0).toLongLong() : 0);
            if (q)
                q->finish();
        }
        for (qsizetype i = 0; i < part.size(); ++i)
            Stored(part[i], keeps.value(at + i));
    }
    return ids;
}

// Only the tail of each code is ever replayed; trim now and then rather than on every insert,
// each code on its own so that frequent messages never push out the rarer instructions.
void TRoomStore::Stored(const THistoryItem& item, int keep) {
    int& inserts = FInsertsSincePrune[qMakePair(item.RoomID, item.Code)];
    // With `keep` at 50, a code can grow to some 250 rows before the 200th insert cuts it back to
    // 50.
    if (++inserts < 200)
        return;
    inserts = 0;
    // The oldest id among the newest `keep` rows. With fewer rows than that it is the oldest of
    // all, and nothing is deleted; a `keep` below 1 still spares the newest row.
    const qint64 cut =
        FDb.PreparedScalar(FDb.Dialect().Limited(QStringLiteral("SELECT MIN(ID) FROM (SELECT "
                                                                "%TOP% ID FROM vx_room_history "
                                                                "WHERE RoomID = ? AND Code = ? "
                                                                "ORDER BY ID DESC %LIMIT%) t"),
                                                 qMax(keep, 1)),
                           {item.RoomID, item.Code})
            .toLongLong();
    if (cut > 0)
        FDb.Prepared(QStringLiteral("DELETE FROM vx_room_history WHERE RoomID = ? AND Code = ? AND "
                                    "ID < ?"),
                     {item.RoomID, item.Code, cut});
}

QList<THistoryItem> TRoomStore::History(int roomId, int code, int count, qint64 afterSeq) {
    QList<THistoryItem> out;
    if (count <= 0)
        return out;
    Reconcile();
    // Rows the writer has stored since are still read from memory, once.
    const bool writing = !FWriting.isEmpty();
    // With FLastId at 40 and rows 41 and 42 stored just now, the bound leaves these two out,
    // because the loop over FWriting supplies them; without it they would appear twice.
    QSqlQuery* q = FDb.Prepared(
        FDb.Dialect().Limited(QStringLiteral("SELECT %TOP% ID, DeptID, FromUser, FromUserType, "
                                             "FromNickName, FromIBTeach, CreateDate, Content, "
                                             "Font, ImgData, HideStr, Kuaixun, GoodsType FROM "
                                             "vx_room_history WHERE RoomID = ? AND Code = ? AND "
                                             "ID > ? %1ORDER BY ID DESC %LIMIT%")
                                  .arg(writing ? QStringLiteral("AND ID <= ? ") : QString()),
                              count),
        writing ? QVariantList{roomId, code, afterSeq, FLastId}
                : QVariantList{roomId, code, afterSeq});
    while (q && q->next()) {
        const QSqlQuery& row = *q;
        THistoryItem i;
        i.Seq = row.value(0).toLongLong();
        i.RoomID = roomId;
        i.Code = code;
        i.Deptid = row.value(1).toString();
        i.FromUser = row.value(2).toString();
        i.FromUserType = row.value(3).toInt();
        i.FromNickName = row.value(4).toString();
        i.FromUserIBTeach = row.value(5).toInt() != 0;
        i.CreateDate = row.value(6).toString();
        i.Content = row.value(7).toString();
        i.FontString = row.value(8).toString();
        i.ImgData = row.value(9).toString();
        i.HideString = row.value(10).toString();
        i.Kuaixun = row.value(11).toString();
        i.GoodsType = row.value(12).toString();
        // The query runs newest first so that its limit keeps the newest rows; prepending turns
        // them round.
        out.prepend(i);
    }
    if (q)
        q->finish();
    // Waiting items of other rooms and codes use up numbers too, as they will in the table: after
    // 40, three of them are 41, 42 and 43, even if only 42 matches. FWriting goes first, being
    // stored first.
    qint64 seq = FLastId;
    for (const QList<THistoryItem>* list : {&FWriting, &FQueued})
        for (const THistoryItem& item : *list)
            if (++seq > afterSeq && item.RoomID == roomId && item.Code == code) {
                out << item;
                out.last().Seq = seq;
            }
    // The limit applied to the stored rows alone: 50 of them and 3 waiting items make 53, and the
    // 3 oldest are dropped.
    if (out.size() > count)
        out.remove(0, out.size() - count);
    return out;
}
