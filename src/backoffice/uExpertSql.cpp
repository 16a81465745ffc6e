#include "backoffice/uExpertSql.h"

#include "link/uLoginValues.h"
#include "link/uUserRights.h"

// Holds User by reference, so the login values must outlive the query.
TExpertQuery::TExpertQuery(const TLoginValues& User, TSqlDialect Dialect)
    : FUser(User)
    , FDialect(Dialect) {}

TSqlText TExpertQuery::ListSql() const {
    TSqlText t;
    t.Add(QStringLiteral("SELECT e.*, o.OperName AS opername FROM t_expert e"
                         " LEFT JOIN t_operator o ON o.OperID = e.operid AND o.DeptID = e.DeptID"
                         " WHERE 1 = 1"));
    if (!FUser.IsSuperAdmin)
        t.Add(QStringLiteral(" AND e.DeptID = ?"), {FUser.Deptid});
    const TExpertSearch& s = FSearch;
    const QString name = s.NickName.trimmed();
    if (!name.isEmpty())
        t.Add(QStringLiteral(" AND o.OperName") + FDialect.Like() + QStringLiteral("?") +
                  LikeEscape,
              {LikePrefix(name)});
    if (s.TradeMethod >= 0 && s.TradeMethod <= 3)
        t.Add(QStringLiteral(" AND e.TradeMethod = ?"), {s.TradeMethod});
    if (!s.Goods.isEmpty())
        t.Add(QStringLiteral(" AND ") + FDialect.GoodsMatch(QStringLiteral("e.TradeGoods")),
              {s.Goods});
    if (!s.DeptId.isEmpty())
        t.Add(QStringLiteral(" AND e.DeptID = ?"), {s.DeptId});
    return t.Add(QStringLiteral(" ORDER BY %1, %2")
                     .arg(FDialect.Order(QStringLiteral("e.DeptID")),
                          FDialect.Order(QStringLiteral("e.RegDate"), true)));
}

TSqlText TExpertQuery::AccountsWithoutRecordSql() const {
    TSqlText t;
    t.Add(QStringLiteral("SELECT operid, opername, deptid FROM t_operator o WHERE type = ?"
                         " AND NOT EXISTS (SELECT 1 FROM t_expert e WHERE e.operid = o.OperID)"),
          {usertype::Expert});
    if (!FUser.IsSuperAdmin)
        t.Add(QStringLiteral(" AND deptid = ?"), {FUser.Deptid});
    return t.Add(
        QStringLiteral(" ORDER BY %1, operid").arg(FDialect.Order(QStringLiteral("deptid"))));
}

TSqlText DeleteExpertSql(const QVariant& No) {
    return {QStringLiteral("DELETE FROM t_expert WHERE No = ?"), {No}};
}

TSqlText SetExpertPhotoSql(const QVariant& No, const QString& Photo) {
    return {QStringLiteral("UPDATE t_expert SET Photo = ? WHERE No = ?"), {Photo, No}};
}
