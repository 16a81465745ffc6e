/*
 * Opens one named Qt SQL connection per object, choosing the PostgreSQL, ODBC or SQLite driver
 * from the settings, and runs the server's statements on it. Open comes first, because it sets the
 * dialect that the schema folder, session statements and inserts are taken from; InitSchema then
 * brings the tables up to LatestVersion. Statements run through a caller's own query (Exec,
 * Scalar), through Qt queries kept by their text (Prepared, PreparedScalar, Insert) or through raw
 * SQLite statements kept by pointer. The kept ones depend on the connection, so the destructor
 * releases them before it closes it.
 */
#include "store/uServerDatabase.h"

#include "shell/KestLogUnit.h"
#include "uServerSettings.h"

#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>
#include <mutex>
#include <sqlite3.h>

namespace {

// Statements of a script: each ends with ";" at the end of a line; "--" lines are comments.
QStringList Statements(const QString& script) {
    // Lines gather in current until one ends with a semicolon, which is cut off. The lines "SELECT
    // 1;", "-- x" and "SELECT 2" give "SELECT 1" and "SELECT 2": the last statement may go without
    // its semicolon.
    QStringList out;
    QString current;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))
            continue;
        current += line + QLatin1Char('\n');
        // Only the end of a line counts: "A; B;" on one line goes out as the single entry "A; B",
        // and a comment behind the semicolon keeps the statement open into the next line.
        if (trimmed.endsWith(QLatin1Char(';'))) {
            out.append(current.trimmed().chopped(1));
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        out.append(current.trimmed());
    return out;
}

// postgresql://[user[:password]@]host[:port]/database[?libpq options]; a password in the address
// wins over the settings' one, and without either libpq looks at PGPASSWORD and ~/.pgpass.
bool SetPostgresAddress(QSqlDatabase& db, const QString& address, const QString& password,
                        QString* error) {
    // StrictMode makes a wrongly escaped address invalid instead of repairing it. A path shorter
    // than two characters is empty or a bare slash and so names no database.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("postgresql") &&
         url.scheme() != QLatin1String("postgres")) ||
        url.path().size() < 2) {
        if (error)
            *error =
                QStringLiteral("not a PostgreSQL address (postgresql://HOST:PORT/DATABASE): ") +
                url.toString(QUrl::RemovePassword);
        return false;
    }
    db.setHostName(url.host());
    db.setPort(url.port(5432));
    // The path starts with the slash: "/chat" names the database "chat".
    db.setDatabaseName(url.path().mid(1));
    db.setUserName(url.userName());
    db.setPassword(url.password().isEmpty() ? password : url.password());
    QStringList options;
    // A query part of sslmode=require&connect_timeout=5 becomes
    // "sslmode=require;connect_timeout=5", the list form that Qt's connect options take.
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        options << key + QLatin1Char('=') + value;
    db.setConnectOptions(options.join(QLatin1Char(';')));
    return true;
}

// Before the first connection opens: with memory statistics on, every allocation of every
// connection takes one global lock, and the database workers queue on it.
void SetUpSqlite() {
    // sqlite3_config works only until the library is initialised and is not thread-safe, so it
    // runs once per process, whichever connection comes first.
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

} // namespace

TServerDatabase::TServerDatabase() {
    // Qt finds connections by name, and a name added twice replaces the earlier connection. The
    // atomic counter gives vx_server_1, vx_server_2 and so on, distinct even when objects are
    // built on different threads.
    static std::atomic<int> counter{0};
    FName = QStringLiteral("vx_server_%1").arg(++counter);
}

TServerDatabase::~TServerDatabase() {
    // Both sets of kept statements go first: SQLite will not fully close a connection that still
    // has unfinalized statements.
    FPrepared.clear();
    for (sqlite3_stmt* statement : std::as_const(FSqlitePrepared))
        sqlite3_finalize(statement);
    if (FDb.isValid())
        FDb.close();
    // Qt warns when a connection is removed while a QSqlDatabase still refers to it, so the member
    // lets go of it before the name is removed.
    FDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(FName);
}

bool TServerDatabase::Open(const TServerSettings& settings, QString* error) {
    // With several engines configured the PostgreSQL address wins over the ODBC string, and the
    // SQLite file is used only when neither is set.
    const bool postgres = !settings.PostgresUrl.isEmpty();
    const bool odbc = !postgres && !settings.OdbcConnection.isEmpty();
    const QString driver = postgres ? QStringLiteral("QPSQL")
                           : odbc   ? QStringLiteral("QODBC")
                                    : QStringLiteral("QSQLITE");
    if (!postgres && !odbc)
        SetUpSqlite();
    FDb = QSqlDatabase::addDatabase(driver, FName);
    if (postgres) {
        if (!SetPostgresAddress(FDb, settings.PostgresUrl, settings.DatabasePassword, error))
            return false;
    } else {
        FDb.setDatabaseName(odbc ? settings.OdbcConnection : settings.DatabaseFile);
        // A statement that meets another connection's lock waits up to five seconds for it instead
        // of failing at once as busy.
        if (!odbc)
            FDb.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (!FDb.open()) {
        if (error)
            *error = FDb.lastError().text();
        return false;
    }
    FDialect = TSqlDialect::Of(FDb);
    QSqlQuery q(FDb);
    if (FDialect.IsSqlite()) {
        // WAL lets the back office read and write while the server runs.
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // In WAL mode NORMAL syncs at checkpoints rather than at each commit: a power cut may lose
        // the latest commits but does not corrupt the file.
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // SQLite keeps this setting per connection and by default has it off, so it is set at
        // every open.
        q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    }
    // A session statement that fails is logged and the connection is still used.
    for (const TSqlText& statement : FDialect.SessionStatements())
        if (!Exec(q, statement.Sql, statement.Params))
            WriteLog(QStringLiteral("TServerDatabase"),
                     QStringLiteral("the session keeps the database's time zone"));
    return true;
}

bool TServerDatabase::CheckWritable(QString* error) {
    // SQLite's header needs no schema (and a file it cannot lock for writing may not even read);
    // elsewhere the rights that matter are those on the tables.
    const bool sqlite = FDialect.IsSqlite();
    if (!sqlite && !HasSchema())
        return true; // the schema script writes first
    QSqlQuery q(FDb);
    const bool began = FDb.transaction();
    bool ok = false;
    if (began && sqlite) {
        ok = q.exec(QStringLiteral("PRAGMA user_version")) && q.next();
        const int version = ok ? q.value(0).toInt() : 0;
        ok = ok && q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
    } else if (began) {
        // When prepare fails, exec is skipped and the query still holds the reason from prepare.
        ok = q.prepare(
            QStringLiteral("INSERT INTO vx_room_history (RoomID, Code, Content) VALUES (?, ?, ?)"));
        q.addBindValue(-1);
        q.addBindValue(0);
        q.addBindValue(QString());
        ok = ok && q.exec();
    }
    // Taken before finish(), which clears the query's error. Without a transaction no query has
    // run, so the connection's error is the one that tells.
    const QString reason = (began ? q.lastError() : FDb.lastError()).text();
    q.finish();
    if (began)
        FDb.rollback();
    if (!ok && error)
        *error =
            QStringLiteral("the database %1 cannot be written: %2").arg(FDb.databaseName(), reason);
    return ok;
}

bool TServerDatabase::HasSchema() {
    return FDb.tables().contains(QStringLiteral("vx_schema_version"), Qt::CaseInsensitive);
}

int TServerDatabase::SchemaVersion() {
    // Without the table the query would fail and be logged, so an empty database answers 0 here.
    // An empty table gives 0 too, since MAX is then NULL.
    if (!HasSchema())
        return 0;
    return Scalar(QStringLiteral("SELECT MAX(Version) FROM vx_schema_version")).toInt();
}

bool TServerDatabase::InitSchema(QString* error) {
    const QString engine = FDialect.SchemaFolder();
    // A database at version 3 with LatestVersion 5 runs scripts 4 and 5. Each script commits
    // together with its own version row, so when 5 fails, 4 stays recorded and the next call
    // resumes at 5.
    for (int version = SchemaVersion() + 1; version <= LatestVersion; ++version) {
        QFile file(QStringLiteral(":/db/%1/version/%2/schema.sql").arg(engine).arg(version));
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("missing schema script ") + file.fileName();
            return false;
        }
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

namespace {

QVariant BindValue(const QVariant& v) {
    // A null QString would be bound as SQL NULL; text columns get "" instead.
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QStringLiteral("");
    return TSqlDialect::Bound(v);
}

// The constant false lets callers log and report a failure in one expression, as Exec does.
bool Failed(const QSqlQuery& query, const QString& sql) {
    WriteLog(QStringLiteral("TServerDatabase"),
             query.lastError().text() + QLatin1String("\r\n") + sql);
    return false;
}

} // namespace

bool TServerDatabase::Exec(QSqlQuery& query, const QString& sql, const QVariantList& values) {
    if (!query.prepare(sql))
        return Failed(query, sql);
    for (const QVariant& v : values)
        query.addBindValue(BindValue(v));
    return query.exec() || Failed(query, sql);
}

QSqlQuery* TServerDatabase::Prepared(const QString& sql, const QVariantList& values) {
    // Keyed by the SQL text, so values belong in the bindings: pasted into the text, each new
    // value would add another kept statement. The result points into the hash; read it before the
    // next call, which may run the same query again or move the entry.
    auto it = FPrepared.find(sql);
    if (it == FPrepared.end()) {
        QSqlQuery query(FDb);
        // Rows are read once from first to last, so the driver need not cache them for going back.
        query.setForwardOnly(true);
        if (!query.prepare(sql)) {
            Failed(query, sql);
            return nullptr;
        }
        it = FPrepared.insert(sql, query);
    }
    // Bound by position, so this run's values replace those of the run before.
    for (qsizetype i = 0; i < values.size(); ++i)
        it->bindValue(int(i), BindValue(values[i]));
    if (!it->exec()) {
        Failed(*it, sql);
        return nullptr;
    }
    return &*it;
}

// The driver's handle is a variant whose type differs by driver, so it is checked by name before
// the pointer is read out. The handle stays the connection's: callers must not close it.
sqlite3* TServerDatabase::SqliteHandle() {
    const QVariant handle = FDb.isOpen() && FDb.driverName() == QLatin1String("QSQLITE")
                                ? FDb.driver()->handle()
                                : QVariant();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
               ? *static_cast<sqlite3* const*>(handle.constData())
               : nullptr;
}

sqlite3_stmt* TServerDatabase::SqlitePrepared(const char* sql) {
    // The key is the address, not the text: equal literals at two addresses may get a statement
    // each, and a reused buffer would find the statement of its former contents.
    if (sqlite3_stmt* kept = FSqlitePrepared.value(sql)) {
        // A reset alone keeps the old bindings, so they are cleared as well and a parameter left
        // unbound reads as NULL.
        sqlite3_reset(kept);
        sqlite3_clear_bindings(kept);
        return kept;
    }
    sqlite3* db = SqliteHandle();
    if (!db)
        return nullptr;
    sqlite3_stmt* statement = nullptr;
    // PERSISTENT tells SQLite that the statement will be kept for long, so it spares the small
    // lookaside memory meant for short-lived ones.
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK) {
        WriteLog(QStringLiteral("TServerDatabase"), QString::fromUtf8(sqlite3_errmsg(db)) +
                                                        QLatin1String("\r\n") + QLatin1String(sql));
        sqlite3_finalize(statement);
        return nullptr;
    }
    FSqlitePrepared.insert(sql, statement);
    return statement;
}

QVariant TServerDatabase::Scalar(const QString& sql, const QVariantList& values) {
    QSqlQuery q(FDb);
    // A failed statement and one without rows both give the invalid value; only the log tells them
    // apart.
    if (Exec(q, sql, values) && q.next())
        return q.value(0);
    return {};
}

QVariant TServerDatabase::PreparedScalar(const QString& sql, const QVariantList& values) {
    QSqlQuery* q = Prepared(sql, values);
    const QVariant first = q && q->next() ? q->value(0) : QVariant();
    if (q)
        q->finish(); // a reader left open would hold off the WAL's checkpoints
    return first;
}

QVariant TServerDatabase::Insert(const QString& table, const QStringList& columns,
                                 const QVariantList& values, const QString& key) {
    QSqlQuery* q = Prepared(FDialect.Insert(table, columns, key), values);
    if (!q)
        return {};
    // Where the dialect's insert itself returns the key, it arrives as a result row. Otherwise a
    // second statement below reads it, on this same connection.
    const QVariant returned = q->isSelect() && q->next() ? q->value(0) : QVariant();
    q->finish();
    if (returned.isValid())
        return returned;
    const QString read = FDialect.InsertedKey(table, key);
    if (read.isEmpty())
        return {};
    return PreparedScalar(read);
}
