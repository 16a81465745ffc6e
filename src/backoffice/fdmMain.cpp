/*
 * Keeps one named Qt connection and hands out datasets that look it up when they need it. Open
 * reads the settings again, builds the connection for the chosen driver, runs the dialect's
 * session statements and, for SQLite, makes sure that ufn_GetTradeGoods can be called before it
 * reports success. Close shuts the tracked datasets before the connection, but does nothing while
 * any holder is registered. The first module created also becomes the global dmMain until it is
 * destroyed.
 */
#include "backoffice/fdmMain.h"

#include "backoffice/uSqliteGoods.h"
#include "link/uLoginValues.h"
#include "link/uUserRights.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

TdmMain* dmMain = nullptr;

namespace {

const QString Section = QStringLiteral("Database");
const QString SqliteDriver = QStringLiteral("QSQLITE");
const QString OdbcDriverName = QStringLiteral("QODBC");
const QString PostgresDriver = QStringLiteral("QPSQL");

// ODBC attribute value in braces, closing braces doubled.
QString OdbcValue(const QString& Value) {
    // Doubling keeps a closing brace from ending the value early: a}b becomes {a}}b}.
    QString quoted = Value;
    quoted.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + quoted + QLatin1Char('}');
}

// A value the SQLite driver reads as one attribute value.
bool PlainOdbcValue(const QString& Value) {
    return !Value.contains(QLatin1Char(';')) && !Value.contains(QLatin1Char('{')) &&
           !Value.contains(QLatin1Char('}'));
}

// Matches the driver's name anywhere and in any case, so "SQLite3" counts. The result decides both
// the form of the connection text and the checks in Open.
bool IsSqliteOdbc(const QString& OdbcDriver) {
    return OdbcDriver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive);
}

} // namespace

TdmMain::TdmMain(QObject* Parent)
    : QObject(Parent)
    , SqliteExtension(QCoreApplication::applicationDirPath() +
                      QStringLiteral("/libvx_sqlite_goods.so"))
    , FConnectionName(QStringLiteral("adcVXdb_%1").arg(quintptr(this), 0, 16)) {
    LoadSettings(PathInfo().ConfigFile());
    if (!dmMain)
        dmMain = this;
}

TdmMain::~TdmMain() {
    // Close returns early while there are holders, so they are dropped first; otherwise the
    // connection would still be open when it is removed.
    FHolders.clear();
    Close();
    QSqlDatabase::removeDatabase(FConnectionName);
    if (dmMain == this)
        dmMain = nullptr;
}

TDataSet* TdmMain::NewDataSet(const char* Name, QObject* Owner) {
    // The dataset gets a function rather than a connection, because Open replaces the connection
    // and a stored copy would refer to the old one.
    auto* ds = new TDataSet(
        QString::fromLatin1(Name), [this] { return adcVXdb(); }, Owner);
    // Datasets deleted with their windows leave null pointers behind; clearing them here keeps the
    // list from growing.
    FDataSets.removeAll(nullptr);
    FDataSets << ds;
    return ds;
}

TDataSet* TdmMain::NewDepts(QObject* Owner) {
    TDataSet* ds = NewDataSet("adtDept", Owner);
    ds->SetSql(QStringLiteral("select * from T_Dept order by DeptID"));
    return ds;
}

const TLoginValues& TdmMain::UserValues() {
    return LoginValues();
}

void TdmMain::LoadSettings(const QString& ConfigFile) {
    const TIniFile ini(ConfigFile);
    // Case and outer blanks do not matter, and an unknown name falls back to ODBC: "qsqlite" gives
    // QSQLITE, "other" gives QODBC.
    Driver = ini.ReadString(Section, QStringLiteral("Driver"), OdbcDriverName).trimmed().toUpper();
    if (Driver != SqliteDriver && Driver != PostgresDriver)
        Driver = OdbcDriverName;
    OdbcDriver =
        ini.ReadString(Section, QStringLiteral("OdbcDriver"), QStringLiteral("FreeTDS")).trimmed();
    Server =
        ini.ReadString(Section, QStringLiteral("Server"), QStringLiteral("127.0.0.1")).trimmed();
    // The default depends on the driver, so Driver has to be settled first. It also replaces a
    // port out of range: 70000 becomes 5432 with QPSQL and 1369 otherwise.
    const int defaultPort = Driver == PostgresDriver ? DefaultPostgresPort : DefaultPort;
    Port = ini.ReadInteger(Section, QStringLiteral("Port"), defaultPort);
    if (Port <= 0 || Port > 65535)
        Port = defaultPort;
    // User and password are not trimmed here, unlike the other texts, since blanks may be part of
    // them.
    User = ini.ReadString(Section, QStringLiteral("User"), {});
    Password = ini.ReadString(Section, QStringLiteral("Password"), {});
    Database = ini.ReadString(Section, QStringLiteral("Database"), {}).trimmed();
}

QString TdmMain::ConnectionString() const {
    if (IsSqliteOdbc(OdbcDriver)) {
        // A database file through the SQLite driver, which takes values without braces (Open
        // refuses values that could end one): never created when missing, the goods function
        // loaded into it.
        return QStringLiteral("DRIVER=%1;DATABASE=%2;NoCreat=1;LoadExt=%3;")
            .arg(OdbcValue(OdbcDriver), Database, SqliteExtension);
    }
    // One arg call fills all places in a single pass, so a password containing "%1" is not
    // mistaken for a place to fill.
    QString text = QStringLiteral("DRIVER=%1;SERVER=%2;PORT=%3;UID=%4;PWD=%5;")
                       .arg(OdbcValue(OdbcDriver), OdbcValue(Server), QString::number(Port),
                            OdbcValue(User), OdbcValue(Password));
    if (!Database.isEmpty())
        text += QStringLiteral("DATABASE=%1;").arg(OdbcValue(Database));
    return text;
}

QSqlDatabase TdmMain::adcVXdb() const {
    // The false keeps Qt from opening the connection as a side effect, so Connected can ask
    // without connecting. Before the first Open the result is an invalid connection, which reports
    // itself as not open.
    if (QSqlDatabase::contains(FConnectionName))
        return QSqlDatabase::database(FConnectionName, false);
    return {};
}

bool TdmMain::Connected() const {
    return adcVXdb().isOpen();
}

bool TdmMain::Open() {
    if (Connected())
        return true;
    LoadSettings(PathInfo().ConfigFile());
    // The back office works on an existing database; it never creates an empty one.
    if (Driver == SqliteDriver && !QFileInfo(Database).isFile()) {
        FLastError = QStringLiteral("database file not found: ") + Database;
        return false;
    }
    // SQLite can be reached in two ways, by Qt's own driver or through ODBC, and each needs its
    // own way of providing the goods function.
    const bool sqliteOdbc = Driver == OdbcDriverName && IsSqliteOdbc(OdbcDriver);
    if (sqliteOdbc && (!PlainOdbcValue(Database) || !PlainOdbcValue(SqliteExtension))) {
        FLastError = QStringLiteral("database or extension path not usable through ODBC");
        return false;
    }
    // The old registration goes first because the driver may have changed in the settings, and a
    // Qt connection cannot switch drivers.
    QSqlDatabase::removeDatabase(FConnectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(Driver, FConnectionName);
    if (Driver == SqliteDriver) {
        db.setDatabaseName(Database);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else if (Driver == PostgresDriver) {
        db.setHostName(Server);
        db.setPort(Port);
        db.setUserName(User);
        db.setPassword(Password);
        db.setDatabaseName(Database);
    } else {
        db.setDatabaseName(ConnectionString());
    }
    if (!db.open()) {
        FLastError = db.lastError().text();
        return false;
    }
    // These statements are best effort: one that cannot be prepared is skipped, and a failed exec
    // does not stop the opening.
    for (const TSqlText& statement : TSqlDialect::Of(db).SessionStatements()) {
        QSqlQuery setup(db);
        if (!setup.prepare(statement.Sql))
            continue;
        for (const QVariant& value : statement.Params)
            setup.addBindValue(value);
        setup.exec();
    }
    if (Driver == SqliteDriver) {
        // The driver hands out its raw sqlite3 pointer inside a QVariant. SQLite keeps functions
        // per connection, so the registration is repeated after each successful open.
        const QVariant handle = db.driver()->handle();
        auto* sqlite =
            handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
        if (!sqlite || !RegisterGoodsFunction(sqlite)) {
            FLastError = QStringLiteral("ufn_GetTradeGoods could not be registered");
            db.close();
            return false;
        }
        // The schema has the indexes the searches need; an index SQLite builds on the fly for
        // one statement costs more than it saves there. A larger page cache keeps repeated
        // searches off the disk.
        QSqlQuery pragma(db);
        pragma.exec(QStringLiteral("PRAGMA automatic_index = OFF"));
        pragma.exec(QStringLiteral("PRAGMA cache_size = -65536"));
    } else if (sqliteOdbc) {
        // The driver only warns when an extension does not load.
        QSqlQuery probe(db);
        // Calling the function once turns a missing extension into an error now instead of in a
        // later search.
        if (!probe.exec(QStringLiteral("SELECT ufn_GetTradeGoods('a', 'a')"))) {
            FLastError = QStringLiteral("ufn_GetTradeGoods not loaded: ") + SqliteExtension;
            // Assigning an empty query lets go of the statement before its connection is closed.
            probe = QSqlQuery();
            db.close();
            return false;
        }
    }
    FLastError.clear();
    return true;
}

void TdmMain::Close() {
    if (!FHolders.isEmpty())
        return;
    // Datasets go first so that none keeps an active query on a closing connection. Entries whose
    // window is gone are null and are skipped.
    for (TDataSet* ds : std::as_const(FDataSets))
        if (ds)
            ds->Close();
    if (QSqlDatabase::contains(FConnectionName))
        QSqlDatabase::database(FConnectionName, false).close();
}

void TdmMain::KeepOpen(QObject* Holder) {
    if (!Holder || FHolders.contains(Holder))
        return;
    FHolders.insert(Holder);
    // The captured pointer serves just as a key and is not dereferenced, since the holder is
    // already being destroyed. With this as context, the link ends if the module goes first.
    connect(Holder, &QObject::destroyed, this, [this, Holder] { FHolders.remove(Holder); });
}

void TdmMain::Release(QObject* Holder) {
    // This does not close anything; a caller that wants the connection shut calls Close
    // afterwards.
    FHolders.remove(Holder);
}
