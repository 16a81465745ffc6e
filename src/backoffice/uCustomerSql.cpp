/*
 * Builds the customer window's SQL as text with positional placeholders, together with the values
 * to bind. The constructor works out which rows the user may see, Search checks and keeps the
 * search controls, and ListSql and TotalsSql then combine both, so the list and its totals cover
 * the same customers. Each fragment adds its text and its values in one step, because the n-th
 * placeholder takes the n-th value. Conditions rely on the aliases c, o and b, and begin with AND,
 * so they must follow a WHERE. The login values are held by reference and must outlive the query
 * object.
 */
#include "backoffice/uCustomerSql.h"

#include "backoffice/uDataSet.h"
#include "link/uLoginValues.h"
#include "link/uUserRights.h"

namespace {

// Customers are `c`, their own accounts `o`, their owners' accounts `b`. Walking the owners
// first (by department and id, SQLite keeps the CROSS JOIN order) yields the list in its order
// without sorting; totals over all departments are quicker from the customers.
QString CustomerFrom(bool OwnersFirst) {
    // Both forms join the same rows and end in an open WHERE clause, so the callers can append
    // conditions that start with AND.
    if (OwnersFirst)
        return QStringLiteral(
            " FROM t_operator b CROSS JOIN t_customer c"
            " JOIN t_operator o ON o.OperID = c.OperID WHERE c.BOperID = b.OperID");
    return QStringLiteral(" FROM t_customer c JOIN t_operator o ON o.OperID = c.OperID"
                          " JOIN t_operator b ON b.OperID = c.BOperID WHERE 1 = 1");
}

// The rows a user may see, by user type; an unknown type sees none.
TSqlText Visibility(const TLoginValues& User) {
    TSqlText v;
    switch (User.UserType) {
    case usertype::Customer:
    case usertype::Expert:
    case usertype::Adviser:
        // These types see customers they own and customers whose owner has them as UpOperID, in
        // both cases only while the owner's department is their own.
        return v.Add(QStringLiteral(" AND (c.BOperID = ? OR b.UpOperID = ?) AND b.DeptID = ?"),
                     {User.UserId, User.UserId, User.Deptid});
    case usertype::Service:
        return v.Add(QStringLiteral(" AND b.DeptID = ?"), {User.Deptid});
    case usertype::Admin:
        return v;
    default:
        return v.Add(QStringLiteral(" AND 1 = 0"));
    }
}

// A datetime column within the days from Start to End, both whole days included.
TSqlText DaysBetween(const QString& Column, const QDate& Start, const QDate& End) {
    TSqlText t;
    // The upper bound is the day after End, exclusive. From 1 March to 3 March becomes at or after
    // 1 March and before 4 March, which keeps a time such as 3 March 23:59.
    return t.Add(QStringLiteral(" AND %1 >= ? AND %1 < ?").arg(Column), {Start, End.addDays(1)});
}

// Surrounding spaces are allowed, so " 50 " gives 50, while "5.5" and empty text fail. Value is
// written only on success.
bool WholeNumber(const QString& Text, QVariant* Value) {
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    if (ok)
        *Value = value;
    return ok;
}

} // namespace

TCustomerQuery::TCustomerQuery(const TLoginValues& User, TSqlDialect Dialect)
    : FUser(User)
    , FDialect(Dialect)
    , FBase(Visibility(User)) {}

bool TCustomerQuery::IsManager() const {
    return IsStaffAdmin(FUser.UserType);
}

bool TCustomerQuery::Search(const TCustomerSearch& Search, QString* Message) {
    TSqlText checked;
    // A trial run whose statement is thrown away. It checks the money boxes before FSearch is
    // replaced, so a rejected search leaves the last one in force. The check does not depend on
    // the plan, so either value of OwnersFirst would do.
    if (!BuildConditions(Search, true, &checked, Message))
        return false;
    FSearch = Search;
    return true;
}

TSqlText TCustomerQuery::Conditions(bool OwnersFirst) const {
    TSqlText c;
    // The result can be ignored: FSearch is either the default, which uses no money box, or has
    // already passed this check in Search.
    BuildConditions(FSearch, OwnersFirst, &c, nullptr);
    return c;
}

bool TCustomerQuery::BuildConditions(const TCustomerSearch& s, bool OwnersFirst, TSqlText* Out,
                                     QString* Message) const {
    TSqlText c;
    if (!s.BOperId.isEmpty())
        c.Add(QStringLiteral(" AND c.BOperID = ?"), {s.BOperId});
    const QString text = s.CustText.trimmed();
    if (!text.isEmpty()) {
        // A name matches anywhere in it; numbers and ids from their start.
        const QString like = LikePrefix(text);
        QStringList parts;
        for (const char* column : {"c.CustName", "c.Mobile1", "c.OperID", "c.qq"})
            parts << QLatin1String(column) + FDialect.Like() + QStringLiteral("?") + LikeEscape;
        // The brackets keep the OR chain together; without them a match on a later column would
        // bypass the visibility condition before it. The values follow the column order: one
        // "contains" pattern for the name, then the prefix pattern three times.
        c.Add(QStringLiteral(" AND (") + parts.join(QLatin1String(" OR ")) + QLatin1Char(')'),
              {LikeContains(text), like, like, like});
    }
    switch (s.State) {
    case 0:
        c.Add(QStringLiteral(" AND c.OpenDate IS NULL"));
        break;
    case 1:
        c.Add(QStringLiteral(" AND c.OpenDate IS NOT NULL"));
        break;
    case 2:
        c.Add(QStringLiteral(" AND c.IfCapiManage = 1"));
        break;
    case 3:
        c.Add(QStringLiteral(" AND o.IBTeach = 1"));
        break;
    }
    if (s.TradeMethod >= 0 && s.TradeMethod <= 3)
        c.Add(QStringLiteral(" AND c.TradeMethod = ?"), {s.TradeMethod});
    if (!s.Goods.isEmpty())
        c.Add(QStringLiteral(" AND ") + FDialect.GoodsMatch(QStringLiteral("c.TradeGoods")),
              {s.Goods});
    // Collected apart from the other conditions because the login-log case has to wrap its range
    // in a subquery. With no date type chosen it stays empty and adds nothing.
    TSqlText days;
    switch (s.DateType) {
    case 0:
        days = DaysBetween(QStringLiteral("c.RegDate"), s.Start, s.End);
        break;
    case 1:
        days = DaysBetween(QStringLiteral("c.OpenDate"), s.Start, s.End);
        break;
    case 2:
        // DaysBetween starts with AND, so each subquery opening must end in a condition it can
        // continue. The wrapping text has no placeholder of its own, which leaves the two dates in
        // their right places.
        days = DaysBetween(QStringLiteral("l.UpLoginDate"), s.Start, s.End);
        // Walking the owners, a probe per customer (SQLite would walk an IN list for every
        // owner); from the customers, the list of the accounts online is quicker.
        days.Sql = (OwnersFirst ? QStringLiteral(" AND EXISTS (SELECT 1 FROM t_login_log l WHERE "
                                                 "l.operid = c.OperID")
                                : QStringLiteral(" AND c.OperID IN (SELECT l.operid FROM "
                                                 "t_login_log l WHERE 1 = 1")) +
                   days.Sql + QLatin1Char(')');
        break;
    case 3:
        days = DaysBetween(QStringLiteral("o.VipSDate"), s.Start, s.End);
        break;
    case 4:
        days = DaysBetween(QStringLiteral("o.VipEDate"), s.Start, s.End);
        break;
    case 5:
        // Finds accounts whose last login lies before End; Start is not used. An account with a
        // null LoginDate does not match, since a comparison with null is not true in SQL.
        days.Add(QStringLiteral(" AND o.LoginDate < ?"), {s.End});
        break;
    }
    c.Add(days.Sql, days.Params);
    const bool between = s.Compare == QStringLiteral("之间");
    const bool single = s.Compare == QStringLiteral("大于") ||
                        s.Compare == QStringLiteral("小于") || s.Compare == QStringLiteral("等于");
    QVariant left;
    QVariant right;
    // "之间" reads both boxes, while the single comparisons read only the right one. Text left in
    // the left box therefore cannot make a "大于" search fail.
    const bool leftUsed = between && !s.Money1.trimmed().isEmpty();
    const bool rightUsed = (between || single) && !s.Money2.trimmed().isEmpty();
    if ((leftUsed && !WholeNumber(s.Money1, &left)) ||
        (rightUsed && !WholeNumber(s.Money2, &right))) {
        if (Message)
            *Message = QStringLiteral("资金量必须是整数（单位：万元）！");
        return false;
    }
    // A range needs both boxes; with one of them empty no money condition is added. BETWEEN
    // includes both ends, so 50 and 100 finds customers with exactly 50 or 100 too.
    if (between && leftUsed && rightUsed)
        c.Add(QStringLiteral(" AND c.Moneys BETWEEN ? AND ?"), {left, right});
    else if (single && rightUsed)
        c.Add(QStringLiteral(" AND c.Moneys %1 ?")
                  .arg(s.Compare == QStringLiteral("大于")   ? QLatin1String(">")
                       : s.Compare == QStringLiteral("小于") ? QLatin1String("<")
                                                             : QLatin1String("=")),
              {right});
    if (s.IfTrade == 0 || s.IfTrade == 1)
        c.Add(QStringLiteral(" AND c.IfTrade = ?"), {s.IfTrade});
    if (s.IfStock == 0 || s.IfStock == 1)
        c.Add(QStringLiteral(" AND c.IfStock = ?"), {s.IfStock});
    if (s.MarketType >= 0 && s.MarketType <= 5)
        c.Add(QStringLiteral(" AND c.MarketType = ?"), {s.MarketType});
    if (!s.DeptId.isEmpty())
        c.Add(QStringLiteral(" AND b.DeptID = ?"), {s.DeptId});
    *Out = c;
    return true;
}

TSqlText TCustomerQuery::ListSql() const {
    TSqlText t;
    // The CASE columns turn nulls into a plain 0 or 1, so a customer with a null IfTrade has
    // state_trade 0. The follow-up count is a subquery, because joining t_custtrace would repeat
    // the customer for each follow-up.
    t.Add(QStringLiteral(
        "SELECT c.*, (SELECT COUNT(*) FROM t_custtrace t WHERE t.CustNo = c.No) AS tracenum,"
        " CASE WHEN c.OpenDate IS NULL THEN 0 ELSE 1 END AS state_open,"
        " CASE WHEN c.IfTrade = 1 THEN 1 ELSE 0 END AS state_trade,"
        " CASE WHEN c.IfVornex = 1 THEN 1 ELSE 0 END AS state_vornex,"
        " o.logintimes AS logintimes, o.LoginDate AS logindate, o.IBTeach AS ibteach,"
        " o.VipSDate AS vipsdate, o.VipEDate AS vipedate, b.OperName AS bopername,"
        " b.DeptID AS deptid"));
    t.Add(CustomerFrom(true));
    t.Add(FBase.Sql, FBase.Params);
    const TSqlText c = Conditions(true);
    t.Add(c.Sql, c.Params);
    // The owner's id is the customer's BOperID.
    return t.Add(QStringLiteral(" ORDER BY %1, b.OperID, %2")
                     .arg(FDialect.Order(QStringLiteral("b.DeptID")),
                          FDialect.Order(QStringLiteral("c.RegDate"), true)));
}

// Each count adds up a 0 or 1 per row, so track and opened together equal num. The vornex sum
// counts rows whose IfVornex is not 1, nulls included, in keeping with the inverted storage of
// that column.
TSqlText TCustomerQuery::TotalsSql() const {
    TSqlText t;
    // Named columns: PostgreSQL names every unnamed sum alike.
    t.Add(QStringLiteral("SELECT COUNT(*) AS num, SUM(c.Moneys) AS moneys,"
                         " SUM(CASE WHEN c.IfTrade = 1 THEN 1 ELSE 0 END) AS trade,"
                         " SUM(CASE WHEN c.IfVornex = 1 THEN 0 ELSE 1 END) AS vornex,"
                         " SUM(CASE WHEN c.OpenDate IS NULL THEN 1 ELSE 0 END) AS track,"
                         " SUM(CASE WHEN c.OpenDate IS NULL THEN 0 ELSE 1 END) AS opened"));
    // Only an administrator with no department selected totals over all departments and starts
    // from the customers. The same flag must go to CustomerFrom and Conditions, so that the
    // login-log condition suits the join order.
    const bool ownersFirst = FUser.UserType != usertype::Admin || !FSearch.DeptId.isEmpty();
    t.Add(CustomerFrom(ownersFirst));
    t.Add(FBase.Sql, FBase.Params);
    const TSqlText c = Conditions(ownersFirst);
    return t.Add(c.Sql, c.Params);
}

// Reads by position, so the order here must follow the select list of TotalsSql. Over no rows SQL
// sums are null: the counts become 0 through toInt, while Moneys stays null.
TCustomerTotals TCustomerQuery::ReadTotals(QSqlQuery& Result) {
    TCustomerTotals totals;
    if (!Result.next())
        return totals;
    const auto value = [&](int column) { return Result.value(column); };
    totals.Count = value(0).toInt();
    totals.Moneys = value(1);
    totals.Trade = value(2).toInt();
    totals.Vornex = value(3).toInt();
    totals.Track = value(4).toInt();
    totals.Opened = value(5).toInt();
    return totals;
}

TSqlText TCustomerQuery::TraceListSql(const QString& BOperId, const QString& DeptId) const {
    // Joins the customer's own value, a bound label and the company's value, for example
    // "张三【企业名称】：某公司". COALESCE keeps one missing part from turning the whole text into null. Each
    // use brings one placeholder, so the two labels are bound first, phone before name, as they
    // stand in the select list.
    const auto either = [this](const char* Own, const char* Corporate) {
        return FDialect.Concat(
            {QStringLiteral("COALESCE(c.%1, '')").arg(QLatin1String(Own)), QStringLiteral("?"),
             QStringLiteral("COALESCE(c.%1, '')").arg(QLatin1String(Corporate))});
    };
    TSqlText t;
    t.Add(QStringLiteral("SELECT c.MarketType AS markettype, t.No AS No, t.CustNo AS custno,"
                         " b.OperID AS operid, b.OperName AS opername,"
                         " CASE WHEN c.Property = 0 THEN c.Mobile1 ELSE %1 END AS mobile1,"
                         " b.DeptID AS deptid,"
                         " CASE WHEN c.Property = 0 THEN c.CustName ELSE %2 END AS custname,"
                         " t.tracedate AS tracedate, t.tracecont AS tracecont"
                         " FROM t_custtrace t JOIN t_customer c ON c.No = t.CustNo"
                         " JOIN t_operator b ON b.OperID = c.BOperID WHERE 1 = 1")
              .arg(either("Mobile1", "CorpMobile1"), either("CustName", "Corp")),
          {QStringLiteral("【企业联系人手机】："), QStringLiteral("【企业名称】：")});
    // Works with this different FROM clause because the visibility conditions use only the aliases
    // c and b, which mean the same here.
    const TSqlText v = Visibility(FUser);
    t.Add(v.Sql, v.Params);
    if (!BOperId.isEmpty())
        t.Add(QStringLiteral(" AND c.BOperID = ?"), {BOperId});
    if (!DeptId.isEmpty())
        t.Add(QStringLiteral(" AND b.DeptID = ?"), {DeptId});
    return t.Add(QStringLiteral(" ORDER BY %1, custname")
                     .arg(FDialect.Order(QStringLiteral("t.tracedate"), true)));
}

TSqlText TCustomerQuery::OwnerCandidatesSql() const {
    TSqlText t;
    t.Add(QStringLiteral("SELECT operid, opername, deptid FROM t_operator WHERE type <> ?"),
          {usertype::Customer});
    // Customer service is offered only its own department and no administrators; other user types
    // get every account that is not a customer's.
    if (FUser.UserType == usertype::Service)
        t.Add(QStringLiteral(" AND type <> ? AND deptid = ?"), {usertype::Admin, FUser.Deptid});
    return t.Add(
        QStringLiteral(" ORDER BY %1, operid").arg(FDialect.Order(QStringLiteral("deptid"))));
}

TSqlText TCustomerQuery::AccountsWithoutRecordSql() const {
    TSqlText t;
    // COALESCE lets an account with no department take part in the comparison, where a null would
    // drop out. The super administrator is matched against the empty department, other users
    // against their own.
    t.Add(QStringLiteral("SELECT operid, opername FROM t_operator o WHERE type = ?"
                         " AND COALESCE(deptid, '') = ? AND NOT EXISTS"
                         " (SELECT 1 FROM t_customer c WHERE c.OperID = o.OperID)"
                         " ORDER BY deptid, operid"),
          {usertype::Customer, FUser.IsSuperAdmin ? QString(QLatin1String("")) : FUser.Deptid});
    return t;
}

// Both statements bind the same record number. Running only the first would leave follow-ups
// without a customer, which the join in TraceListSql no longer shows.
QList<TSqlText> DeleteCustomerSql(const QVariant& No) {
    return {TSqlText{QStringLiteral("DELETE FROM t_customer WHERE No = ?"), {No}},
            TSqlText{QStringLiteral("DELETE FROM t_custtrace WHERE CustNo = ?"), {No}}};
}

TSqlText ReassignCustomerSql(const QVariant& No, const QString& BOperId) {
    return {QStringLiteral("UPDATE t_customer SET BOperID = ? WHERE No = ?"), {BOperId, No}};
}

// Tests run from the strongest rule to the weakest and the first hit returns, so an opened
// customer in profit gets 0xFF8040 and not 0xFFFF9B. Null values count as 0; without a hit the row
// has no colour of its own.
std::optional<quint32> CustomerRowColor(const QVariant& IfStock, const QVariant& StateOpen,
                                        const QVariant& StateTrade) {
    if (StateTrade.toInt() == 1)
        return 0xFF8040;
    if (StateOpen.toInt() == 1)
        return 0xFFFF9B;
    if (IfStock.toInt() == 1)
        return 0xC0DCC0;
    return std::nullopt;
}
