/*
 * Reads the goods rows from a read-only SQLite database in the constructor and answers lookups
 * from memory afterwards. A file that is missing, cannot be opened or queried, or lacks a required
 * column leaves the list empty and a reason in FError. The connection lives only inside the
 * constructor, so Find never touches the database.
 */
#include "tools/uGoodsTable.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <algorithm>

TGoodsTable::TGoodsTable(const QString& DbFile) {
    if (!QFileInfo(DbFile).isFile()) {
        FError = QStringLiteral("找不到字典数据库：") + DbFile;
        return;
    }
    // Qt registers connections program-wide by name, and adding a name again replaces the earlier
    // connection, so each load takes a fresh one.
    const QString name = QStringLiteral("goods-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(DbFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            FError = db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("select * from t_goods order by belong"))) {
                FError = query.lastError().text();
            } else {
                const QSqlRecord r = query.record();
                const int code = r.indexOf(QStringLiteral("TypeEN"));
                const int type = r.indexOf(QStringLiteral("Type"));
                const int unit = r.indexOf(QStringLiteral("Unit"));
                const int belong = r.indexOf(QStringLiteral("Belong"));
                // Older dictionaries have no tick; the instruction rules fall back on the exchange.
                const int tick = r.indexOf(QStringLiteral("Tick"));
                if (std::min({code, type, unit, belong}) < 0)
                    FError = QStringLiteral("字典数据库的交易品种表缺少列。");
                while (FError.isEmpty() && query.next())
                    FItems.append({query.value(code).toString(), query.value(type).toString(),
                                   query.value(unit).toString(), query.value(belong).toString(),
                                   tick < 0 ? QString() : query.value(tick).toString()});
            }
        }
    }
    // Must stay outside the block above: db and query have to be destroyed before their connection
    // is removed.
    QSqlDatabase::removeDatabase(name);
}

// With duplicate codes the first row wins. The pointer leads into FItems, so it must not outlive
// this table.
const TGoodsItem* TGoodsTable::Find(const QString& TypeEN) const {
    for (const TGoodsItem& item : FItems)
        if (item.TypeEN == TypeEN)
            return &item;
    return nullptr;
}
