/*
 * Wraps one named Qt SQL connection and adapts it to its engine: Open picks the SQLite or ODBC
 * driver, InitSchema the folder of scripts, and Limited the syntax for a row limit. The schema
 * climbs one version at a time, and the table vx_schema_version records how far it got. Open must
 * succeed before the other calls that reach the database, and Exec is the common path for
 * statements with values, Scalar's included.
 */
#include "uServerDatabase.h"

#include "shell/KestLogUnit.h"
#include "uServerSettings.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <atomic>

namespace {

// Statements of a script: each ends with ";" at the end of a line; "--" lines are comments.
QStringList Statements(const QString& script) {
    // Only a ";" at the very end of a line closes a statement. Two statements on one line would
    // stay together, and a remark after the ";" would join the statement to the next one.
    QStringList out;
    QString current;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))
            continue;
        current += line + QLatin1Char('\n');
        if (trimmed.endsWith(QLatin1Char(';'))) {
            out.append(current.trimmed().chopped(1));
            current.clear();
        }
    }
    // A last statement without its ";" still counts.
    if (!current.trimmed().isEmpty())
        out.append(current.trimmed());
    return out;
}

} // namespace

// Qt registers connections by name for the whole process, so each object takes a name of its own,
// "vx_server_1" first; the atomic counter keeps them distinct across threads.
TServerDatabase::TServerDatabase() {
    static std::atomic<int> counter{0};
    FName = QStringLiteral("vx_server_%1").arg(++counter);
}

TServerDatabase::~TServerDatabase() {
    if (FDb.isValid())
        FDb.close();
    // Qt wants no QSqlDatabase copy left when a connection is removed, so the member is emptied
    // first.
    FDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(FName);
}

bool TServerDatabase::Open(const TServerSettings& settings, QString* error) {
    FSqlite = settings.OdbcConnection.isEmpty();
    FDb = QSqlDatabase::addDatabase(FSqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QODBC"),
                                    FName);
    FDb.setDatabaseName(FSqlite ? settings.DatabaseFile : settings.OdbcConnection);
    // SQLite then waits up to 5 seconds for another connection's lock instead of failing at once.
    if (FSqlite)
        FDb.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!FDb.open()) {
        if (error)
            *error = FDb.lastError().text();
        return false;
    }
    if (FSqlite) {
        QSqlQuery q(FDb);
        // WAL lets the back office read and write while the server runs.
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // With WAL this syncs less often: a power loss may drop the latest commits but does not
        // corrupt the file.
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // SQLite keeps this setting per connection, so it is needed at every open.
        q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    }
    return true;
}

bool TServerDatabase::HasSchema() {
    return FDb.tables().contains(QStringLiteral("vx_schema_version"), Qt::CaseInsensitive);
}

// A database without the version table counts as version 0, which makes InitSchema begin with
// script 1.
int TServerDatabase::SchemaVersion() {
    if (!HasSchema())
        return 0;
    return Scalar(QStringLiteral("SELECT MAX(Version) FROM vx_schema_version")).toInt();
}

bool TServerDatabase::InitSchema(QString* error) {
    const QString engine = FSqlite ? QStringLiteral("sqlite") : QStringLiteral("mssql");
    // From version 2 with LatestVersion 4, scripts 3 and 4 run; a database already at 4 or above
    // skips the loop.
    for (int version = SchemaVersion() + 1; version <= LatestVersion; ++version) {
        QFile file(QStringLiteral(":/db/%1/version/%2/schema.sql").arg(engine).arg(version));
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("missing schema script ") + file.fileName();
            return false;
        }
        // The script and its version row share one transaction, so if script 4 fails the database
        // stays at 3 and a later run resumes there.
        FDb.transaction();
        QSqlQuery q(FDb);
        for (const QString& statement : Statements(QString::fromUtf8(file.readAll()))) {
            if (!q.exec(statement)) {
                if (error)
                    *error = q.lastError().text() + QStringLiteral(" in: ") + statement.left(200);
                FDb.rollback();
                return false;
            }
        }
        // Script 1 has to create vx_schema_version itself, as its own row is inserted right after
        // it.
        q.prepare(QStringLiteral("INSERT INTO vx_schema_version (Version) VALUES (?)"));
        q.addBindValue(version);
        if (!q.exec() || !FDb.commit()) {
            if (error)
                *error = q.lastError().text();
            FDb.rollback();
            return false;
        }
    }
    return true;
}

bool TServerDatabase::Exec(QSqlQuery& query, const QString& sql, const QVariantList& values) {
    if (!query.prepare(sql)) {
        WriteLog(QStringLiteral("TServerDatabase"),
                 query.lastError().text() + QLatin1String("\r\n") + sql);
        return false;
    }
    // Values go to the "?" marks in order. An invalid QVariant still becomes NULL, unlike a null
    // QString.
    for (const QVariant& v : values) {
        // A null QString would be bound as SQL NULL; text columns get "" instead.
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            query.addBindValue(QStringLiteral(""));
        else
            query.addBindValue(v);
    }
    if (!query.exec()) {
        WriteLog(QStringLiteral("TServerDatabase"),
                 query.lastError().text() + QLatin1String("\r\n") + sql);
        return false;
    }
    return true;
}

// A failed statement and an empty result both come back invalid, so toInt() on either gives 0.
QVariant TServerDatabase::Scalar(const QString& sql, const QVariantList& values) {
    QSqlQuery q(FDb);
    if (Exec(q, sql, values) && q.next())
        return q.value(0);
    return {};
}

QString TServerDatabase::Limited(QString sql, int count) const {
    // SQLite takes a negative LIMIT as no limit at all, hence the floor of 0. With 20, "SELECT
    // %TOP% a FROM t %LIMIT%" ends in "LIMIT 20" on SQLite and begins "SELECT TOP 20" on SQL
    // Server.
    const QString n = QString::number(qMax(0, count));
    sql.replace(QLatin1String("%TOP%"), FSqlite ? QString() : QStringLiteral("TOP ") + n);
    sql.replace(QLatin1String("%LIMIT%"), FSqlite ? QStringLiteral("LIMIT ") + n : QString());
    return sql;
}
