#include "backoffice/fdmMain.h"

#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"

#include <QFileInfo>
#include <QSqlError>

TdmMain* dmMain = nullptr;

namespace {

const QString Section = QStringLiteral("Database");
const QString SqliteDriver = QStringLiteral("QSQLITE");
const QString OdbcDriverName = QStringLiteral("QODBC");

// ODBC attribute value in braces, closing braces doubled.
QString OdbcValue(const QString& Value) {
    QString quoted = Value;
    quoted.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + quoted + QLatin1Char('}');
}

} // namespace

TdmMain::TdmMain(QObject* Parent)
    : QObject(Parent)
    , FConnectionName(QStringLiteral("adcVXdb_%1").arg(quintptr(this), 0, 16)) {
    LoadSettings(PathInfo().ConfigFile());
    if (!dmMain)
        dmMain = this;
}

TdmMain::~TdmMain() {
    Close();
    QSqlDatabase::removeDatabase(FConnectionName);
    if (dmMain == this)
        dmMain = nullptr;
}

void TdmMain::LoadSettings(const QString& ConfigFile) {
    const TIniFile ini(ConfigFile);
    Driver = ini.ReadString(Section, QStringLiteral("Driver"), OdbcDriverName).trimmed().toUpper();
    if (Driver != SqliteDriver)
        Driver = OdbcDriverName;
    OdbcDriver =
        ini.ReadString(Section, QStringLiteral("OdbcDriver"), QStringLiteral("FreeTDS")).trimmed();
    Server =
        ini.ReadString(Section, QStringLiteral("Server"), QStringLiteral("127.0.0.1")).trimmed();
    Port = ini.ReadInteger(Section, QStringLiteral("Port"), DefaultPort);
    if (Port <= 0 || Port > 65535)
        Port = DefaultPort;
    User = ini.ReadString(Section, QStringLiteral("User"), {});
    Password = ini.ReadString(Section, QStringLiteral("Password"), {});
    Database = ini.ReadString(Section, QStringLiteral("Database"), {}).trimmed();
}

QString TdmMain::ConnectionString() const {
    QString text = QStringLiteral("DRIVER=%1;SERVER=%2;PORT=%3;UID=%4;PWD=%5;")
                       .arg(OdbcValue(OdbcDriver), OdbcValue(Server), QString::number(Port),
                            OdbcValue(User), OdbcValue(Password));
    if (!Database.isEmpty())
        text += QStringLiteral("DATABASE=%1;").arg(OdbcValue(Database));
    return text;
}

QSqlDatabase TdmMain::adcVXdb() const {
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
    QSqlDatabase::removeDatabase(FConnectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(Driver, FConnectionName);
    if (Driver == SqliteDriver) {
        db.setDatabaseName(Database);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        db.setDatabaseName(ConnectionString());
    }
    if (db.open()) {
        FLastError.clear();
        return true;
    }
    FLastError = db.lastError().text();
    return false;
}

void TdmMain::Close() {
    if (QSqlDatabase::contains(FConnectionName))
        QSqlDatabase::database(FConnectionName, false).close();
}
