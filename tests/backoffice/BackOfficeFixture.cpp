/*
 * Sets up a small database with known rows and opens the back office's data module on it. The
 * constructor's order matters: schema, rows, the ini file naming the database, then the module
 * that is opened through it, and last the logged-in user. Run() uses a connection of its own and
 * so works before the module exists, while the other statement helpers use the module's. A failure
 * during setup or in Run() ends the process; a statement refused in the other helpers only warns,
 * leaving the verdict to the test.
 */
#include "BackOfficeFixture.h"

#include "link/uLoginValues.h"
#include "server/LocalServices.h"
#include "server/TestServer.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"
#include "store/uServerDatabase.h"
#include "uServerSettings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QtTest>

TBackOfficeFixture::TBackOfficeFixture() {
    // Comes before the first use of PathInfo(), so that the ini file is written into the temporary
    // folder.
    SetPathInfoBinPath(FDir.path());
    FDatabase.DatabaseFile = DatabaseFile();
    // PostgresUrl stays empty for SQLite, and that is how the ini part below tells the two apart.
    if (TTestServer::OnPostgres()) {
        FDatabase.PostgresUrl = TTestServer::FreshPostgresDatabase();
        FDatabase.DatabasePassword = TPostgresProcess::Shared().Password();
    }
    {
        // The block ends this connection before Run() opens its own.
        TServerDatabase db;
        QString error;
        if (!db.Open(FDatabase, &error) || !db.InitSchema(&error))
            qFatal("schema: %s", qPrintable(error));
    }
    // The rows differ in form as well as content. Dates come as '2024-03-10T15:30:00.000',
    // '2024-03-11 00:00:00' and '2024-03-05'; two customer names hold the LIKE wildcards _ and %,
    // and O''Brien is stored with one quote. Some flags are NULL where others are 0. In the login
    // log kh01 has three entries on 15 March, 30 + 10 + 60 = 100 minutes, and one of 5 minutes the
    // next day under 'KH01' in capitals; one entry of kh02 runs past midnight.
    Run({
        "INSERT INTO T_OperType VALUES (1, '客户'), (2, '专家'), (3, 'Vornex客服'), (4, "
        "'财富顾问'),"
        " (99, '超级管理员')",
        "INSERT INTO T_Dept (DeptID, DeptName) VALUES ('01', '一部'), ('02', '二部')",
        "INSERT INTO t_operator (OperID, OperName, Type, DeptID, UpOperID, IBTeach, VipSDate,"
        " VipEDate, LoginDate) VALUES"
        " ('admin', '管理员', 99, NULL, '', 0, NULL, NULL, NULL),"
        " ('kf01', '客服小林', 3, '01', '', 0, NULL, NULL, NULL),"
        " ('gw01', '顾问老周', 4, '01', '', 0, NULL, NULL, NULL),"
        " ('gw02', '顾问小吴', 4, '01', 'gw01', 0, NULL, NULL, NULL),"
        " ('gw09', '顾问老郑', 4, '02', '', 0, NULL, NULL, NULL),"
        " ('zj01', '王专家', 2, '01', '', 0, NULL, NULL, NULL),"
        " ('kh01', '张三', 1, '01', '', 0, NULL, NULL, '2024-03-20T09:00:00.000'),"
        " ('kh02', '李四', 1, '01', '', 1, '2024-03-01 00:00:00', '2025-03-01 00:00:00',"
        "  '2024-04-01 10:00:00'),"
        " ('kh03', '王五', 1, '01', '', 1, '2024-03-05', '2024-03-31', NULL),"
        " ('kh04', '纯', 1, '01', '', 0, NULL, NULL, NULL),"
        " ('kh06', 'OB', 1, '01', '', 0, NULL, NULL, NULL),"
        " ('kh07', '赵七', 1, '02', '', 0, NULL, NULL, NULL),"
        " ('kh08', '新客户', 1, '01', '', 0, NULL, NULL, NULL)",
        "INSERT INTO t_customer (No, OperID, BOperID, Property, CustName, Corp, CorpMobile1, Sex,"
        " Mobile1, qq, Moneys, RegDate, OpenDate, IfTrade, IfVornex, TradeMethod, MarketType,"
        " IfStock, IfCapiManage, TradeGoods) VALUES"
        " (1, 'kh01', 'gw01', 0, '张三', NULL, NULL, 1, '13900000001', '10001', 50,"
        "  '2024-03-10T15:30:00.000', NULL, 1, 0, 0, 0, 1, 0, 'cu,al'),"
        " (2, 'kh02', 'gw01', 0, '李四', NULL, NULL, 0, '13900000002', '20002', 100,"
        "  '2024-03-11 00:00:00', '2024-03-20 00:00:00', 0, 1, 1, 3, 0, 1, 'IF'),"
        " (3, 'kh03', 'gw02', 1, '王_五', '五金公司', '13800009999', 1, '13900000003', '30003',"
        "  200, '2024-03-12T23:59:59.000', '2024-03-13', 0, 0, 2, 5, 0, 0, 'ag'),"
        " (4, 'kh04', 'kf01', 0, '100%纯', NULL, NULL, 1, '13900000004', '40004', NULL,"
        "  '2024-02-01', NULL, 0, NULL, 3, 1, NULL, 0, ''),"
        " (5, 'kh07', 'gw09', 0, '赵七', NULL, NULL, 1, '13900000007', '70007', 70,"
        "  '2024-03-11', NULL, 0, 0, 0, 0, 0, 0, 'cu'),"
        " (6, 'kh06', 'gw01', 0, 'O''Brien', NULL, NULL, 1, '13900000006', '60006', 30,"
        "  '2024-03-09', NULL, 0, 0, 0, 2, 0, 0, NULL),"
        " (7, 'kh05', 'gone', 0, '孤儿', NULL, NULL, 1, '', '', 1, '2024-03-10', NULL, 0, 0, 0,"
        "  0, 0, 0, ''),"
        " (8, 'kh99', 'gw01', 0, '无账号', NULL, NULL, 1, '', '', 1, '2024-03-10', NULL, 0, 0,"
        "  0, 0, 0, 0, '')",
        "INSERT INTO t_custtrace (CustNo, tracedate, tracecont) VALUES"
        " (1, '2024-03-12', '第一次电话'), (1, '2024-03-14 10:00:00', '第二次电话'),"
        " (2, '2024-03-13', '上门拜访'), (5, '2024-03-15', '二部的跟进'),"
        " (3, '2024-03-14 10:00:00', '企业客户'), (7, '2024-03-16', '孤儿的跟进')",
        "INSERT INTO t_login_log (operid, UpLoginDate, DownLoginDate, OnLineTimes) VALUES"
        " ('kh01', '2024-03-15T09:00:00.000', '2024-03-15T09:30:00.000', 30),"
        " ('kh01', '2024-03-15T14:00:00.000', '2024-03-15T14:10:00.000', 10),"
        " ('kh01', '2024-03-15T20:00:00.000', '2024-03-15T21:00:00.000', 60),"
        " ('KH01', '2024-03-16 08:00:00', '2024-03-16 08:05:00', 5),"
        " ('kh02', '2024-03-15 10:00:00', '2024-03-15 11:00:00', 60),"
        " ('kh02', '2024-03-17T23:30:00.000', '2024-03-18T00:30:00.000', 60),"
        " ('kf01', '2024-03-15 10:00:00', '2024-03-15 18:00:00', 480),"
        " ('kh07', '2024-03-16 09:00:00', '2024-03-16 10:00:00', 60)",
        "INSERT INTO t_goods (typeen, type, belong) VALUES ('IF', '沪深300', '中金所'),"
        " ('cu', '铜', '上期所'), ('al', '铝', '上期所'), ('m', '豆粕', '大商所'),"
        " ('ag', '白银', '上期所')",
    });
    TIniFile ini(PathInfo().ConfigFile());
    // The ini file repeats what FDatabase holds, so the module and Run() reach the same database.
    // On PostgreSQL, rows inserted with explicit numbers do not advance the sequence; setting it
    // to the highest, 8, makes the next customer 9.
    if (FDatabase.PostgresUrl.isEmpty()) {
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("Driver"),
                        QStringLiteral("QSQLITE"));
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("Database"), DatabaseFile());
    } else {
        // The customer records above came with their numbers: new ones follow them.
        Run({"SELECT setval(pg_get_serial_sequence('t_customer', 'no'), MAX(No)) FROM "
             "t_customer"});
        const QUrl url(FDatabase.PostgresUrl);
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("Driver"),
                        QStringLiteral("QPSQL"));
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("Server"), url.host());
        // QUrl::port() gives -1 when the URL names no port, and that would be written as it is.
        ini.WriteInteger(QStringLiteral("Database"), QStringLiteral("Port"), url.port());
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("User"), url.userName());
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("Password"),
                        FDatabase.DatabasePassword);
        // The path of the URL starts with a slash, which is not part of the database name: "/abc"
        // gives "abc".
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("Database"), url.path().mid(1));
    }
    // Created only once the ini file is complete, as the module finds its database through it.
    FDm = std::make_unique<TdmMain>();
    if (!FDm->Open())
        qFatal("open: %s", qPrintable(FDm->LastError()));
    // The same type as in admin's row above. Tests that need another user call SetUser() again.
    SetUser(QStringLiteral("admin"), 99, QString());
}

TBackOfficeFixture::~TBackOfficeFixture() {
    // Releases the module before FDir removes the folder that holds the SQLite file.
    FDm.reset();
}

void TBackOfficeFixture::Run(const QStringList& Statements) {
    TServerDatabase db;
    QString error;
    if (!db.Open(FDatabase, &error))
        qFatal("fixture: %s", qPrintable(error));
    // Declared after db, so it is destroyed before the connection it uses.
    QSqlQuery q(db.Db());
    for (const QString& statement : Statements)
        if (!q.exec(statement))
            qFatal("fixture: %s in %s", qPrintable(q.lastError().text()),
                   qPrintable(statement.left(120)));
}

// A NULL and an empty text both come back as an empty string, and a refused statement gives an
// empty list.
QStringList TBackOfficeFixture::Column(const QString& Sql) {
    QStringList values;
    QSqlQuery q(FDm->adcVXdb());
    if (!q.exec(Sql))
        qWarning("%s", qPrintable(q.lastError().text()));
    while (q.next())
        values << q.value(0).toString();
    return values;
}

QSqlQuery TBackOfficeFixture::Query(const TSqlText& Statement) {
    // The cast picks the constructor that ties the query to no database; a default-constructed one
    // would take the default connection. RunQuery is given the module's connection instead.
    QSqlQuery q(static_cast<QSqlResult*>(nullptr));
    QString error;
    if (!RunQuery(q, FDm->adcVXdb(), Statement, &error))
        qWarning("%s", qPrintable(error));
    return q;
}

// Each record is a copy with its values, so the list stays usable after the query is gone.
QList<QSqlRecord> TBackOfficeFixture::Rows(const TSqlText& Statement) {
    QList<QSqlRecord> rows;
    QSqlQuery q = Query(Statement);
    while (q.next())
        rows << q.record();
    return rows;
}

// Unlike Run(), a refused statement here returns false and lets the test go on, so refusals can be
// tested as well.
bool TBackOfficeFixture::Exec(const TSqlText& Statement, int* Changed) {
    QString error;
    const bool ok = ExecSql(FDm->adcVXdb(), Statement, &error, Changed);
    if (!ok)
        qWarning("%s", qPrintable(error));
    return ok;
}

// These values live outside the fixture object and outlast it, until the next fixture sets admin
// again. The id doubles as the nickname and the department's number as its name, so DeptName is
// "01" and not "一部".
void TBackOfficeFixture::SetUser(const QString& Id, int Type, const QString& Dept) {
    TLoginValues& v = LoginValues();
    v.UserId = Id;
    v.NickName = Id;
    v.UserType = Type;
    v.IsSuperAdmin = Type == 99;
    v.Deptid = Dept;
    v.DeptName = Dept;
}

// A set drops order and repeats, so a row listed twice does not show here; RecordCount() tells
// that.
QSet<QString> OperIds(TDataSet& DataSet, const QString& Field) {
    QSet<QString> ids;
    for (int row = 0; row < DataSet.RecordCount(); ++row)
        ids.insert(DataSet.Value(row, Field).toString());
    return ids;
}

QSet<QString> OperIds(const QList<QSqlRecord>& Rows, const QString& Field) {
    QSet<QString> ids;
    // A field the record lacks gives an empty value, so a misspelt name shows up as a set holding
    // one empty id.
    for (const QSqlRecord& row : Rows)
        ids.insert(row.value(Field).toString());
    return ids;
}

QSet<QString> Ids(const QString& Text) {
    // Empty parts are skipped, so an empty text gives an empty set and "kh01,,kh02" gives two ids.
    // Blanks around an id are kept.
    const QStringList list = Text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return QSet<QString>(list.begin(), list.end());
}
