/*
 * Keeps one user's messages and orders in an SQLite file. Each save method passes a statement and
 * its values to Insert, which takes the connection from GetAdoCon; that opens the file on first
 * use or after SetUserID closed it. Opening also runs the schema scripts the file still lacks and
 * closes it again if one fails, so inserts meet a current schema.
 */
#include "render/uDataManage.h"

#include "link/DataUnit.h"
#include "shell/KestLogUnit.h"
#include "shell/uPathInfo.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Qt registers connections by name for the whole process, so each store takes its own: vx_store_0,
// then vx_store_1.
QString NewConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("vx_store_%1").arg(counter.fetchAndAddRelaxed(1));
}

// The schema scripts, ":/store/001_create.sql" and on, in version order.
QStringList SchemaScripts() {
    return QDir(QStringLiteral(":/store"), QStringLiteral("*.sql"), QDir::Name, QDir::Files)
        .entryList();
}

// Executes a script one statement at a time. The text is cut at each ';', so a script must not
// hold one inside a literal or a trigger body; whole comment lines are removed before the cut for
// the same reason.
bool RunScript(QSqlDatabase& db, const QString& name) {
    QFile file(QStringLiteral(":/store/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString sql;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (!line.trimmed().startsWith(QLatin1String("--")))
            sql += line + u'\n';
    }
    for (const QString& statement : sql.split(u';')) {
        if (statement.trimmed().isEmpty())
            continue;
        QSqlQuery q(db);
        if (!q.exec(statement))
            return false;
    }
    return true;
}

QVariant Text(const QString& s) {
    return TDataManage::TextValue(s);
}

} // namespace

// A null QString would be bound as SQL NULL; an empty one that is not null passes unchanged.
QVariant TDataManage::TextValue(const QString& Text) {
    return Text.isNull() ? QVariant(QStringLiteral("")) : QVariant(Text);
}

TDataManage::TDataManage()
    : FConnectionName(NewConnectionName()) {}

TDataManage::~TDataManage() {
    FAdoCon.close();
    // The member handle must let go of the connection before removeDatabase, or Qt warns that it
    // is still in use.
    FAdoCon = QSqlDatabase();
    if (QSqlDatabase::contains(FConnectionName))
        QSqlDatabase::removeDatabase(FConnectionName);
}

void TDataManage::SetUserID(const QString& UserID) {
    if (UserID == FUserID)
        return;
    FUserID = UserID;
    FAdoCon.close();
}

QSqlDatabase TDataManage::GetAdoCon() {
    if (!FAdoCon.isOpen())
        Open();
    return FAdoCon;
}

bool TDataManage::Open() {
    const QString file = PathInfo().GetUserRecordDataFile(FUserID);
    if (file.isEmpty())
        return false;
    // With no template to copy, SQLite creates an empty file on open; its version is 0, so every
    // script runs.
    if (!QFileInfo::exists(file)) {
        const QString tmpl = PathInfo().RecordDataFile();
        if (QFileInfo(tmpl).isFile())
            QFile::copy(tmpl, file);
    }
    // Added once and reused for later users; the file name and options below take effect only at
    // the next open.
    if (!FAdoCon.isValid())
        FAdoCon = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
    FAdoCon.setDatabaseName(file);
    FAdoCon.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!FAdoCon.open())
        return false;
    QSqlQuery q(FAdoCon);
    // A file that is not a database shows itself on the first statement.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !q.exec(QStringLiteral("PRAGMA synchronous=NORMAL")) || !UpgradeSchema()) {
        FAdoCon.close();
        return false;
    }
    return true;
}

// Script index v lifts version v to v + 1: with three scripts, a file at version 1 runs indexes 1
// and 2 and ends at 3. A file already at or above the script count is left alone.
bool TDataManage::UpgradeSchema() {
    QSqlQuery q(FAdoCon);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return false;
    const int version = q.value(0).toInt();
    const QStringList scripts = SchemaScripts();
    for (int v = version; v < scripts.size(); ++v) {
        // user_version rolls back together with the script's changes, so a failed step keeps the
        // previous version and is tried again at the next open.
        if (!FAdoCon.transaction())
            return false;
        if (!RunScript(FAdoCon, scripts.at(v)) ||
            !q.exec(QStringLiteral("PRAGMA user_version=%1").arg(v + 1)) || !FAdoCon.commit()) {
            FAdoCon.rollback();
            return false;
        }
    }
    return true;
}

bool TDataManage::Insert(const char* Source, const char* Statement, const QVariantList& Values) {
    QSqlDatabase db = GetAdoCon();
    QString error;
    if (!db.isOpen()) {
        error = QStringLiteral("the store of user \"%1\" cannot be opened: %2")
                    .arg(FUserID, db.isValid() ? db.lastError().text() : QString());
    } else {
        QSqlQuery q(db);
        // Values are bound by position, whatever the placeholders are called, so each caller's
        // list must follow its statement's column order.
        if (q.prepare(QLatin1String(Statement))) {
            for (const QVariant& v : Values)
                q.addBindValue(v);
            if (q.exec())
                return true;
        }
        error = q.lastError().text();
    }
    WriteLog(QLatin1String(Source), error);
    return false;
}

bool TDataManage::SaveIMMessage(const TMessageItem& Item) {
    return Insert("SaveIMMessage",
                  "insert into T_ImMessages(FromUser,ToUser,CreateTime,Content,font,FromNickName) "
                  "values(:a,:b,:c,:d,:e,:f)",
                  {Text(Item.FromUser), Text(Item.ToUser), Text(Item.CreateDate),
                   Text(Item.Content), Text(Item.FontString), Text(Item.FromNickName)});
}

bool TDataManage::SaveRoomMessage(const TMessageItem& Item) {
    return Insert("SaveRoomMessage",
                  "insert into T_RoomMessages(FromUser,ToUser,CreateTime,Content,RoomID,DeptID,"
                  "font,FromNickName) values(:a,:b,:c,:d,:e,:f,:g,:h)",
                  {Text(Item.FromUser), Text(Item.ToUser), Text(Item.CreateDate),
                   Text(Item.Content), Item.RoomID, Text(Item.Deptid), Text(Item.FontString),
                   Text(Item.FromNickName)});
}

// RoomID comes first here, unlike in SaveRoomMessage, and HideString fills ContentCode.
bool TDataManage::SaveRoomOrder(const TOrderItem& Item) {
    return Insert("SaveRoomOrder",
                  "insert into T_OrderHistory(RoomID,UserID,DeptID,CreateTime,Content,"
                  "ContentCode,font,FromNickName) values(:a,:b,:c,:d,:e,:f,:g,:h)",
                  {Item.RoomID, Text(Item.FromUser), Text(Item.Deptid), Text(Item.CreateDate),
                   Text(Item.Content), Text(Item.HideString), Text(Item.FontString),
                   Text(Item.FromNickName)});
}
