#pragma once

// A dictionary database with the goods table's columns and rows of two exchanges, stored with
// the exchanges mixed. Their ticks make whole-number prices.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

inline void MakeTestDictionary(const QString& FileName) {
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(FileName);
        db.open();
        QSqlQuery q(db);
        q.exec(
            QStringLiteral("CREATE TABLE t_goods (TypeEN varchar(10) PRIMARY KEY, Type "
                           "varchar(20), Unit varchar(10), Belong varchar(30), Tick varchar(10))"));
        q.exec(
            QStringLiteral("INSERT INTO t_goods VALUES ('rb','螺纹钢','10','上海期货交易所','1'),"
                           "('c','玉米','10','大连商品交易所','1'),"
                           "('cu','铜','5','上海期货交易所','10')"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}
