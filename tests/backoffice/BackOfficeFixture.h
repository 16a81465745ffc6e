#pragma once

// A back-office database built from db/ the way the chat server builds it, with a small fixture,
// in a temporary program folder whose VXOption.ini points the data module at it: an SQLite file,
// or with VX_TEST_DB=postgres a fresh PostgreSQL database.
//
// Departments 01 and 02. Accounts: admin (99), kf01 (3, 01), gw01 (4, 01), gw02 (4, 01, under
// gw01), gw09 (4, 02), zj01 (2, 01), customers kh01-kh04, kh06, kh08 (01) and kh07 (02); kh08 has
// no customer record. Customers (No: account, owner, name):
//   1 kh01 gw01 张三       2 kh02 gw01 李四      3 kh03 gw02 王_五 (enterprise 五金公司)
//   4 kh04 kf01 100%纯     5 kh07 gw09 赵七      6 kh06 gw01 O'Brien
//   7 kh05 (owner missing) 8 kh99 (account missing): never listed.

#include "backoffice/fdmMain.h"
#include "backoffice/uDbQuery.h"
#include "uServerSettings.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class TBackOfficeFixture {
public:
    TBackOfficeFixture();
    ~TBackOfficeFixture();

    QString DatabaseFile() const { return FDir.filePath(QStringLiteral("backoffice.db")); }
    QString Dir() const { return FDir.path(); }
    // The data module, open on the fixture.
    TdmMain& Dm() { return *FDm; }
    // A dataset on it as the window of that name owns one.
    std::unique_ptr<TDataSet> DataSet(const char* Name) {
        return std::unique_ptr<TDataSet>(FDm->NewDataSet(Name, nullptr));
    }
    // Runs statements on a connection of its own (setting up cases).
    void Run(const QStringList& Statements);
    // The first column of every row of `Sql` on the data module's connection.
    QStringList Column(const QString& Sql);
    // A statement on a query of its own on the data module's connection, ready to read its rows
    // (a refused one warns and reads none).
    QSqlQuery Query(const TSqlText& Statement);
    // Its rows, read whole.
    QList<QSqlRecord> Rows(const TSqlText& Statement);
    // A statement that returns no rows (a refused one warns); `Changed` gets the rows it changed.
    bool Exec(const TSqlText& Statement, int* Changed = nullptr);

    // The logged-in user whose values the back office reads.
    static void SetUser(const QString& Id, int Type, const QString& Dept);

private:
    QTemporaryDir FDir;
    TServerSettings FDatabase;
    std::unique_ptr<TdmMain> FDm;
};

// The OperIDs of the rows of an open dataset, as a set.
QSet<QString> OperIds(TDataSet& DataSet, const QString& Field = QStringLiteral("OperID"));
QSet<QString> OperIds(const QList<QSqlRecord>& Rows,
                      const QString& Field = QStringLiteral("OperID"));
// The ids of a comma text ("kh01,kh02"), as a set.
QSet<QString> Ids(const QString& Text);
