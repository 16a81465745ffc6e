#include "backoffice/uLoginLogSql.h"

#include "backoffice/uDataSet.h"
#include "link/uLoginValues.h"
#include "link/uUserRights.h"

namespace {

TSqlText LoginLogWhere(const QString& OperId, const std::optional<QPair<QDate, QDate>>& Days) {
    TSqlText t;
    t.Add(QStringLiteral(" FROM t_login_log a, t_operator b WHERE a.operid = b.operid"
                         " AND a.operid = ?"),
          {OperId});
    // The end is the start of the day after the last one, so times late on the last day are
    // included: 3 to 5 May reads from 3 May 0:00 to before 6 May 0:00.
    if (Days)
        t.Add(QStringLiteral(" AND a.UpLoginDate >= ? AND a.UpLoginDate < ?"),
              {Days->first, Days->second.addDays(1)});
    return t;
}

} // namespace

TSqlText LoginLogSql(const QString& OperId, std::optional<QPair<QDate, QDate>> Days) {
    TSqlText t;
    t.Add(QStringLiteral("SELECT a.*, b.opername AS opername"));
    const TSqlText where = LoginLogWhere(OperId, Days);
    t.Add(where.Sql, where.Params);
    return t.Add(QStringLiteral(" ORDER BY a.UpLoginDate DESC"));
}

TSqlText LoginLogCountSql(const QString& OperId, std::optional<QPair<QDate, QDate>> Days) {
    TSqlText t;
    t.Add(QStringLiteral("SELECT COUNT(*)"));
    const TSqlText where = LoginLogWhere(OperId, Days);
    return t.Add(where.Sql, where.Params);
}

TSqlText LoginChartSql(const TSqlDialect& Dialect, const TLoginValues& User, const QString& BOperId,
                       const QDate& Start, const QDate& End) {
    const QString day = Dialect.DayOf(QStringLiteral("l.UpLoginDate"));
    TSqlText t;
    // A customer with two records is joined twice; the distinct count is the same.
    t.Add(QStringLiteral("SELECT COUNT(DISTINCT l.operid) AS num, %1 AS uplogindate"
                         " FROM t_customer c JOIN t_login_log l ON l.operid = c.OperID"
                         " WHERE l.UpLoginDate >= ? AND l.UpLoginDate < ?")
              .arg(day),
          {Start, End.addDays(1)});
    if (!BOperId.isEmpty())
        t.Add(QStringLiteral(" AND c.BOperID = ?"), {BOperId});
    else if (User.UserType == usertype::Adviser)
        t.Add(QStringLiteral(" AND c.BOperID = ?"), {User.UserId});
    return t.Add(QStringLiteral(" GROUP BY %1 ORDER BY %1").arg(day));
}

QList<QPair<QDate, int>> ReadLoginChart(QSqlQuery& Result) {
    QList<QPair<QDate, int>> points;
    while (Result.next())
        points.append({ToDateTime(Result.value(QStringLiteral("uplogindate"))).date(),
                       Result.value(QStringLiteral("num")).toInt()});
    return points;
}

double DayNumber(const QDateTime& When) {
    const QTime time = When.time();
    // Whole days come from the date, the fraction from milliseconds over those of a day: 1 January
    // 1900 at 12:00 gives 2.5.
    return double(When.date().toJulianDay() - QDate(1899, 12, 30).toJulianDay()) +
           time.msecsSinceStartOfDay() / 86400000.0;
}
