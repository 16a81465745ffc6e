// The customer window's searches with their totals, the login chart and one account's login log,
// on SQLite over 100,000 customers, 500,000 follow-ups and 1,000,000 login-log rows (the schema
// of db/, built as the chat server builds it).

#include "backoffice/fdmMain.h"
#include "backoffice/uCustomerSql.h"
#include "backoffice/uDbQuery.h"
#include "backoffice/uLoginLogSql.h"
#include "link/uLoginValues.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"
#include "store/uServerDatabase.h"
#include "uServerSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Fill writes rows in these numbers, and main's searches and checks lean on them. Account numbers
// run from 0 to 99999, which just fills the five digits Account pads to. Dates are FirstDay plus 0
// to 364 days, so they run from 2024-01-01 to 2024-12-30 and cover the June ranges main asks for.
const int Departments = 10;
const int AdvisersPerDept = 20;
const int Customers = 100000;
const int FollowUps = 500000;
const int Logins = 1000000;
const QDate FirstDay(2024, 1, 1);
const int Days = 365;

// Flushed at once, because a later qFatal aborts the program and would lose figures still held in
// the buffer.
void Figure(const char* Name, double Value, const char* Unit) {
    std::printf("figure: %s %.2f %s\n", Name, Value, Unit);
    std::fflush(stdout);
}

// D counts from 0 but the id counts from 1: Dept(3) is "04".
QString Dept(int D) {
    return QStringLiteral("%1").arg(D + 1, 2, 10, QLatin1Char('0'));
}
// Unlike Dept, this keeps the number counted from 0: Adviser(3, 5) is "g0305", and Fill puts that
// adviser in department "04".
QString Adviser(int D, int A) {
    return QStringLiteral("g%1%2").arg(D, 2, 10, QLatin1Char('0')).arg(A, 2, 10, QLatin1Char('0'));
}
QString Account(int C) {
    return QStringLiteral("c%1").arg(C, 5, 10, QLatin1Char('0'));
}

// Needs the tables to exist already, so main runs InitSchema on the same file first.
void Fill(const QString& File) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(File);
    db.open();
    QSqlQuery q(db);
    // Has to come before the transaction, since SQLite refuses to change this setting inside one.
    // Not waiting for the disk is acceptable for a file in a temporary directory.
    q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    // A negative size is in KiB, so this allows about 400 MB of page cache.
    q.exec(QStringLiteral("PRAGMA cache_size=-400000"));
    // One transaction holds all 1.7 million inserts; otherwise SQLite would commit after every
    // row.
    db.transaction();
    // The fixed seed repeats the same sequence of draws on each run, which keeps figures
    // comparable. The tables share this generator, so one more draw in an earlier table changes
    // the values of the later ones.
    QRandomGenerator random(17);
    // Prepares the statement once and executes it for i from 0 to Count - 1. Values are bound by
    // position, so Row must return exactly one for each question mark, in the order of the
    // columns.
    const auto run = [&](const QString& Sql, int Count,
                         const std::function<QVariantList(int)>& Row) {
        q.prepare(Sql);
        for (int i = 0; i < Count; ++i) {
            for (const QVariant& v : Row(i))
                q.addBindValue(v);
            if (!q.exec())
                qFatal("%s", qPrintable(q.lastError().text()));
        }
    };
    run(QStringLiteral("INSERT INTO T_Dept (DeptID, DeptName) VALUES (?, ?)"), Departments,
        [](int d) {
            return QVariantList{Dept(d), QStringLiteral("部门%1").arg(d)};
        });
    run(QStringLiteral("INSERT INTO t_operator (OperID, OperName, Type, DeptID, UpOperID) VALUES "
                       "(?, ?, 4, ?, '')"),
        Departments * AdvisersPerDept, [](int i) {
            // Advisers come in blocks of 20 per department: i = 65 gives d = 3 and adviser 5,
            // which is "g0305" in department "04".
            const int d = i / AdvisersPerDept;
            return QVariantList{Adviser(d, i % AdvisersPerDept), QStringLiteral("顾问%1").arg(i),
                                Dept(d)};
        });
    const QStringList goods{"cu", "al", "zn", "au", "ag", "ru", "m", "a", "SR", "CF", "IF", "TA"};
    run(QStringLiteral("INSERT INTO t_operator (OperID, OperName, Type, DeptID, IBTeach, VipSDate,"
                       " LoginDate) VALUES (?, ?, 1, ?, ?, ?, ?)"),
        Customers, [&](int c) {
            const QDateTime login(FirstDay.addDays(int(random.bounded(Days))), QTime(9, 30));
            return QVariantList{Account(c),
                                QStringLiteral("客户%1").arg(c),
                                Dept(c % Departments),
                                c % 7 == 0 ? 1 : 0,
                                c % 7 == 0 ? QVariant(login) : QVariant(),
                                login};
        });
    // Uses the same account ids as the t_operator rows above, so each customer has one row in both
    // tables. Property is a literal 0, which leaves 15 values to bind for 16 columns.
    run(QStringLiteral("INSERT INTO t_customer (OperID, BOperID, Property, CustName, Mobile1, qq,"
                       " Moneys, RegDate, OpenDate, IfTrade, IfVornex, TradeMethod, MarketType,"
                       " IfStock, IfCapiManage, TradeGoods) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?,"
                       " ?, ?, ?, ?, ?, ?)"),
        Customers, [&](int c) {
            const QDateTime reg(FirstDay.addDays(int(random.bounded(Days))),
                                QTime(int(random.bounded(24)), 0));
            // The same department as in the customer's t_operator row, so the adviser drawn below
            // belongs to it: customer 43 is in "04" and gets one of g0300 to g0319.
            const int d = c % Departments;
            return QVariantList{Account(c),
                                Adviser(d, int(random.bounded(AdvisersPerDept))),
                                QStringLiteral("客户%1").arg(c),
                                QStringLiteral("139%1").arg(c, 8, 10, QLatin1Char('0')),
                                QString::number(100000 + c),
                                int(random.bounded(500)),
                                reg,
                                c % 3 == 0 ? QVariant(reg.addDays(10)) : QVariant(),
                                c % 5 == 0 ? 1 : 0,
                                c % 4 == 0 ? 1 : 0,
                                c % 4,
                                c % 6,
                                c % 2,
                                c % 9 == 0 ? 1 : 0,
                                goods[c % goods.size()] + QLatin1Char(',') +
                                    goods[(c / 7) % goods.size()]};
        });
    run(QStringLiteral("INSERT INTO t_custtrace (CustNo, tracedate, tracecont) VALUES (?, ?, ?)"),
        FollowUps, [&](int i) {
            return QVariantList{
                int(random.bounded(Customers)) + 1,
                QDateTime(FirstDay.addDays(int(random.bounded(Days))), QTime(10, 0)),
                QStringLiteral("第%1次跟进：电话沟通行情与持仓。").arg(i)};
        });
    run(QStringLiteral("INSERT INTO t_login_log (operid, UpLoginDate, DownLoginDate, OnLineTimes)"
                       " VALUES (?, ?, ?, ?)"),
        Logins, [&](int) {
            const QDateTime up(FirstDay.addDays(int(random.bounded(Days))),
                               QTime(int(random.bounded(24)), int(random.bounded(60))));
            // About ten sessions per account on average. The 1800 seconds and the 30 are the same
            // length, in seconds and in minutes.
            return QVariantList{Account(int(random.bounded(Customers))), up, up.addSecs(1800), 30};
        });
    db.commit();
    // Gathers the statistics SQLite's planner chooses indexes by, so it has to follow the inserts.
    q.exec(QStringLiteral("ANALYZE"));
    // The query and then the handle are let go before removeDatabase, because Qt warns and leaves
    // queries broken if a connection is removed while still in use.
    q = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

// Median milliseconds of a few runs.
double Median(const std::function<void()>& Run) {
    QList<double> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        Run();
        times << t.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    // With five sorted times this is index 2, the middle one, so a slow first run on cold caches
    // doesn't set the figure.
    return times[times.size() / 2];
}

// A search as the window runs it: the list's first rows and the totals.
double Search(TdmMain& Dm, const TCustomerSearch& S) {
    // Built from the current login values, so SetUser must have been called for the wanted user
    // beforehand.
    TCustomerQuery query(LoginValues(), Dm.Dialect());
    if (!query.Search(S, nullptr))
        qFatal("search refused");
    // Created once, outside the timed part, and reopened by each of the five runs.
    const std::unique_ptr<TDataSet> customers(Dm.NewDataSet("adqCustomer", nullptr));
    return Median([&] {
        customers->SetSql(query.ListSql());
        QSqlQuery totals(static_cast<QSqlResult*>(nullptr));
        QString error;
        if (!customers->Open() || !RunQuery(totals, Dm.adcVXdb(), query.TotalsSql(), &error))
            qFatal("%s%s", qPrintable(customers->LastError()), qPrintable(error));
        // Reading the totals is part of the measured time; the result itself is dropped.
        TCustomerQuery::ReadTotals(totals);
    });
}

// Changes the shared login values that the customer queries and the login chart are built from, so
// it affects everything measured after it until the next call.
void SetUser(const QString& Id, int Type, const QString& Dept) {
    TLoginValues& v = LoginValues();
    v.UserId = Id;
    v.UserType = Type;
    // Set on every call, so going from the admin to another user also takes the super admin flag
    // away.
    v.IsSuperAdmin = Type == 99;
    v.Deptid = Dept;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Must come before PathInfo() is used for the settings file, which then belongs to the
    // temporary directory.
    SetPathInfoBinPath(dir.path());
    const QString file = dir.filePath(QStringLiteral("backoffice.db"));
    {
        // The block ends the server's own use of the file before Fill opens it.
        TServerSettings settings;
        settings.DatabaseFile = file;
        TServerDatabase db;
        QString error;
        if (!db.Open(settings, &error) || !db.InitSchema(&error))
            qFatal("%s", qPrintable(error));
    }
    QElapsedTimer fill;
    fill.start();
    Fill(file);
    Figure("backoffice_fill", fill.elapsed() / 1000.0, "s");
    TIniFile ini(PathInfo().ConfigFile());
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("Driver"),
                    QStringLiteral("QSQLITE"));
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("Database"), file);
    TdmMain dm;
    if (!dm.Open())
        qFatal("%s", qPrintable(dm.LastError()));

    // Starts from default criteria and lets Set change just the fields a figure is about.
    const auto with = [](const std::function<void(TCustomerSearch&)>& Set) {
        TCustomerSearch s;
        Set(s);
        return s;
    };
    SetUser(QStringLiteral("admin"), 99, QString());
    Figure("customer_search_all_ms", Search(dm, {}), "ms");
    Figure("customer_search_text_ms",
           Search(dm, with([](auto& s) { s.CustText = QStringLiteral("1390004"); })), "ms");
    Figure("customer_search_goods_ms",
           Search(dm, with([](auto& s) { s.Goods = QStringLiteral("au,IF"); })), "ms");
    Figure("customer_search_money_ms", Search(dm, with([](auto& s) {
                                                  // The word means "between". Moneys are drawn evenly
                                                  // from 0 to 499, so 100 to 120 takes in about 4 in
                                                  // 100 customers.
                                                  s.Compare = QStringLiteral("之间");
                                                  s.Money1 = QStringLiteral("100");
                                                  s.Money2 = QStringLiteral("120");
                                              })),
           "ms");
    Figure("customer_search_online_week_ms", Search(dm, with([](auto& s) {
                                                        s.DateType = 2;
                                                        s.Start = QDate(2024, 6, 1);
                                                        s.End = QDate(2024, 6, 7);
                                                    })),
           "ms");
    Figure("customer_search_registered_month_ms", Search(dm, with([](auto& s) {
                                                             s.DateType = 0;
                                                             s.Start = QDate(2024, 6, 1);
                                                             s.End = QDate(2024, 6, 30);
                                                         })),
           "ms");
    SetUser(QStringLiteral("kf"), 3, Dept(3));
    Figure("customer_search_service_dept_ms", Search(dm, {}), "ms");
    Figure("customer_search_service_owner_state_ms", Search(dm, with([](auto& s) {
                                                                // This adviser belongs to the logged-in user's
                                                                // department, "04", and has about 500 customers
                                                                // before the other two criteria narrow them.
                                                                s.BOperId = Adviser(3, 5);
                                                                s.State = 1;
                                                                s.MarketType = 3;
                                                            })),
           "ms");
    SetUser(Adviser(3, 5), 4, Dept(3));
    Figure("customer_search_adviser_ms", Search(dm, {}), "ms");

    // The follow-up report's first rows and its total, for a department and for one owner.
    SetUser(QStringLiteral("kf"), 3, Dept(3));
    // Declared after dm, so it is destroyed before dm when main ends.
    QObject windows; // what the report and log windows would own
    TDataSet& report = *dm.NewDataSet("adqTraceList", &windows);
    TDataSet& log = *dm.NewDataSet("adqTLogin_Log", &windows);
    for (const auto& [name, owner] :
         {std::pair{"trace_report_dept_ms", QString()}, {"trace_report_owner_ms", Adviser(3, 5)}}) {
        const TCustomerQuery query(LoginValues(), dm.Dialect());
        Figure(name, Median([&] {
                   report.SetSql(query.TraceListSql(owner, QString()));
                   // An empty report counts as a failure; otherwise a query that finds nothing
                   // would pass as a fast one.
                   if (!report.Open() || report.RecordCount() == 0)
                       qFatal("report");
               }),
               "ms");
    }
    Figure("login_chart_month_ms", Median([&] {
               QSqlQuery chart(static_cast<QSqlResult*>(nullptr));
               QString error;
               if (!RunQuery(chart, dm.adcVXdb(),
                             LoginChartSql(dm.Dialect(), LoginValues(), QString(),
                                           QDate(2024, 6, 1), QDate(2024, 6, 30)),
                             &error) ||
                   ReadLoginChart(chart).size() != 30)
                   qFatal("chart");
           }),
           "ms");
    Figure("login_log_account_ms", Median([&] {
               QString error;
               // Account "c04242", with about ten rows to find among the million.
               log.SetSql(LoginLogSql(Account(4242)));
               if (!log.Open() ||
                   !ScalarSql(dm.adcVXdb(), LoginLogCountSql(Account(4242)), &error).isValid())
                   qFatal("log");
           }),
           "ms");
    return 0;
}
