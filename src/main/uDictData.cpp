/*
 * Reads notice texts over a separate read-only SQLite connection for each instance. The
 * constructor makes the only attempt to open it, and a query without an open connection returns an
 * empty list.
 */
#include "main/uDictData.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <atomic>

TDictData::TDictData(const QString& FileName) {
    static std::atomic<int> counter{0};
    // Qt registers connections by name and replaces an existing one of the same name, so each
    // instance takes a new number.
    FName = QStringLiteral("vx_dict_%1").arg(++counter);
    FDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
    // Opening a missing file read-only fails instead of creating an empty one.
    if (QFileInfo(FileName).isFile()) {
        FDb.setDatabaseName(FileName);
        FDb.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        FDb.open();
    }
}

TDictData::~TDictData() {
    FDb.close();
    // The handle has to be let go before removeDatabase, or Qt finds the connection still in use.
    FDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(FName);
}

QStringList TDictData::SysNotices(int PType) {
    QStringList rows;
    if (!FDb.isOpen())
        return rows;
    QSqlQuery q(FDb);
    q.prepare(QStringLiteral("SELECT Content FROM t_sysnotice WHERE ptype = ? ORDER BY ID"));
    q.addBindValue(PType);
    if (q.exec())
        while (q.next())
            rows << q.value(0).toString();
    return rows;
}
