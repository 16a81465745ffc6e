/*
 * Moves rooms and their history between the database and the TRoom and TRoomItem records. A room
 * is spread over two tables tied by RoomID: T_ChatRoom has its name, creator, creation time and
 * lesson dates, vx_room the rest. Create, Update and Remove touch both within one transaction, so
 * a failed step leaves neither half changed. History rows are added per room and code, trimmed now
 * and then, and read back as the newest tail in ascending order of ID.
 */
#include "uRoomStore.h"

#include "uServerDatabase.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {

// Lesson times travel as seconds of the local wall clock since 1970-01-01: the stored date and
// time of day counted as if they were UTC, whatever the server's zone.
qint64 WallSeconds(const QVariant& v) {
    const QDateTime dt = v.toDateTime();
    // A NULL or unreadable date gives 0, the same result as midnight of 1970-01-01.
    if (v.isNull() || !dt.isValid())
        return 0;
    // The value is first brought to local time, then its digits are relabelled as UTC. A lesson at
    // 08:00 local time on 1970-01-02 gives 86400 + 28800 = 115200 in every zone.
    const QDateTime local = dt.toLocalTime();
    return QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch();
}

} // namespace

// The left joins keep rooms that have no vx_room row or whose creator has no operator record.
// COALESCE takes the creator's department only when vx_room has NULL or no row; an empty DeptID
// there stays empty. Members, Users and CreatorIn are not stored and start out empty. A failed
// query also returns an empty list.
QList<TRoom> TRoomStore::LoadAll() {
    QSqlQuery q(FDb.Db());
    QList<TRoom> out;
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

// Stores neither the lesson times nor CreateNick; LoadAll takes the nickname from the creator's
// operator record. RoomID is set before the second insert needs it, so after a failure there it
// may hold a number whose rows were rolled back: go by the result, not by RoomID.
bool TRoomStore::Create(TRoom& room) {
    QSqlDatabase& db = FDb.Db();
    db.transaction();
    QSqlQuery q(db);
    if (!FDb.Exec(q,
                  QStringLiteral("INSERT INTO T_ChatRoom (RoomName, UserID, CreateTime) VALUES "
                                 "(?, ?, ?)"),
                  {room.RoomName, room.CreateUser, room.CreateTime})) {
        db.rollback();
        return false;
    }
    // A driver may report no generated key; the highest RoomID, read inside the same transaction,
    // is used then.
    const QVariant id = q.lastInsertId().isValid()
                            ? q.lastInsertId()
                            : FDb.Scalar(QStringLiteral("SELECT MAX(RoomID) FROM T_ChatRoom"));
    room.RoomID = id.toInt();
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

// Of T_ChatRoom only the name changes; creator, creation time and lesson dates stay as they are.
// The vx_room row is deleted and inserted anew rather than updated, which also gives a row to a
// room that had none.
bool TRoomStore::Update(const TRoom& room) {
    QSqlDatabase& db = FDb.Db();
    db.transaction();
    QSqlQuery q(db);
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

// Rows that refer to the room go before the room itself, so a foreign key on RoomID would not
// block the deletion. The first failing statement skips the others and rolls everything back.
bool TRoomStore::Remove(int roomId) {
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

// ToUser, ToUserType and IsAlone are not stored, and Seq is ignored because the table numbers its
// own rows. A failed insert is logged by Exec but not reported to the caller.
void TRoomStore::AddHistory(const TRoomItem& item, int keep) {
    QSqlQuery q(FDb.Db());
    FDb.Exec(q,
             QStringLiteral("INSERT INTO vx_room_history (RoomID, Code, DeptID, FromUser, "
                            "FromUserType, FromNickName, FromIBTeach, CreateDate, Content, Font, "
                            "ImgData, HideStr, Kuaixun, GoodsType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                            "?, ?, ?, ?, ?, ?)"),
             {item.RoomID, item.Code, item.DeptID, item.FromUser, item.FromUserType,
              item.FromNickName, item.FromIBTeach ? 1 : 0, item.CreateDate, item.Content, item.Font,
              item.ImgData, item.HideStr, item.Kuaixun, item.GoodsType});
    // Only the tail of each code is ever replayed; trim now and then rather than on every insert,
    // each code on its own so that frequent messages never push out the rarer instructions.
    int& inserts = FInsertsSincePrune[qMakePair(item.RoomID, item.Code)];
    // With keep = 50, a trim leaves 50 rows and up to 199 more gather before the next one. The
    // counters live in memory, so a restart begins them at 0 again.
    if (++inserts < 200)
        return;
    inserts = 0;
    // The inner query takes the newest `keep` IDs and MIN picks the oldest of them, the first row
    // to stay. With IDs 1 to 250 and keep = 50 the cut is 201, and 1 to 200 are deleted. With
    // fewer rows than `keep` the cut is the oldest row and nothing goes; a failed query gives 0
    // and skips the deletion.
    const int cut = FDb.Scalar(FDb.Limited(QStringLiteral("SELECT MIN(ID) FROM (SELECT %TOP% ID "
                                                          "FROM vx_room_history WHERE RoomID = ? "
                                                          "AND Code = ? ORDER BY ID DESC "
                                                          "%LIMIT%) t"),
                                           qMax(keep, 1)),
                               {item.RoomID, item.Code})
                        .toInt();
    if (cut > 0)
        FDb.Exec(q,
                 QStringLiteral("DELETE FROM vx_room_history WHERE RoomID = ? AND Code = ? AND "
                                "ID < ?"),
                 {item.RoomID, item.Code, cut});
}

QList<TRoomItem> TRoomStore::History(int roomId, int code, int count, qint64 afterSeq) {
    QList<TRoomItem> out;
    if (count <= 0)
        return out;
    QSqlQuery q(FDb.Db());
    if (!FDb.Exec(q,
                  FDb.Limited(QStringLiteral("SELECT %TOP% ID, DeptID, FromUser, FromUserType, "
                                             "FromNickName, FromIBTeach, CreateDate, Content, "
                                             "Font, ImgData, HideStr, Kuaixun, GoodsType FROM "
                                             "vx_room_history WHERE RoomID = ? AND Code = ? AND "
                                             "ID > ? ORDER BY ID DESC %LIMIT%"),
                              count),
                  {roomId, code, afterSeq}))
        return out;
    while (q.next()) {
        TRoomItem i;
        i.Seq = q.value(0).toLongLong();
        i.RoomID = roomId;
        i.Code = code;
        i.DeptID = q.value(1).toString();
        i.FromUser = q.value(2).toString();
        i.FromUserType = q.value(3).toInt();
        i.FromNickName = q.value(4).toString();
        i.FromIBTeach = q.value(5).toInt() != 0;
        i.CreateDate = q.value(6).toString();
        i.Content = q.value(7).toString();
        i.Font = q.value(8).toString();
        i.ImgData = q.value(9).toString();
        i.HideStr = q.value(10).toString();
        i.Kuaixun = q.value(11).toString();
        i.GoodsType = q.value(12).toString();
        // Descending order is needed for the limit to catch the newest rows; prepending turns them
        // round. With IDs 5 to 9, count 3 and afterSeq 6 the query yields 9, 8, 7 and the list
        // reads 7, 8, 9.
        out.prepend(i);
    }
    return out;
}
