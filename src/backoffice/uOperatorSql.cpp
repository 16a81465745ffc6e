#include "backoffice/uOperatorSql.h"

#include "link/uLoginValues.h"
#include "link/uUserRights.h"

namespace {

// Compares plain ASCII ranges, since a general letter test would also let Chinese characters into
// an id.
bool IdCharacter(QChar C) {
    return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9') ||
           C == u'.';
}

} // namespace

TOperatorQuery::TOperatorQuery(const TLoginValues& User, TSqlDialect Dialect)
    : FUser(User)
    , FDialect(Dialect) {
    FIniSql.Add(QStringLiteral(
        "SELECT o.*, d.DeptName AS deptname, t.TypeName AS typename,"
        " (SELECT MAX(c.CustName) FROM t_customer c WHERE c.OperID = o.OperID) AS custname,"
        " CASE WHEN EXISTS (SELECT 1 FROM t_customer c WHERE c.OperID = o.OperID)"
        " THEN 1 ELSE 0 END AS hascust"
        " FROM t_operator o LEFT JOIN T_Dept d ON d.DeptID = o.DeptID"
        " JOIN T_OperType t ON t.TypeID = o.Type WHERE 1 = 1"));
    if (!User.IsSuperAdmin)
        FIniSql.Add(QStringLiteral(" AND o.DeptID = ? AND o.Type <> ?"),
                    {User.Deptid, usertype::Admin});
}

TSqlText TOperatorQuery::ListSql() const {
    TSqlText t = FIniSql;
    const auto prefix = [this, &t](const char* Column, const QString& Text) {
        const QString value = Text.trimmed();
        if (!value.isEmpty())
            t.Add(QStringLiteral(" AND ") + QLatin1String(Column) + FDialect.Like() +
                      QStringLiteral("?") + LikeEscape,
                  {LikePrefix(value)});
    };
    prefix("o.OperID", FSearch.OperId);
    if (FSearch.Type.isValid() && !FSearch.Type.toString().isEmpty())
        t.Add(QStringLiteral(" AND o.Type = ?"), {FSearch.Type});
    prefix("o.OperName", FSearch.NickName);
    prefix("o.Mobile1", FSearch.Mobile);
    return t.Add(QStringLiteral(" ORDER BY %1, %2, o.OperID")
                     .arg(FDialect.Order(QStringLiteral("o.RegDate"), true),
                          FDialect.Order(QStringLiteral("o.DeptID"))));
}

TSqlText TOperatorQuery::TypesSql() const {
    if (FUser.IsSuperAdmin)
        return {QStringLiteral("SELECT * FROM T_OperType ORDER BY TypeID"), {}};
    return {QStringLiteral("SELECT * FROM T_OperType WHERE TypeID <> ? ORDER BY TypeID"),
            {usertype::Admin}};
}

TSqlText AccountExistsSql(const QString& OperId) {
    return {QStringLiteral("SELECT OperID FROM t_operator WHERE OperID = ?"), {OperId}};
}

// Leaves out the account's own row, so keeping its present number does not count as a clash.
TSqlText PhoneTakenSql(const QString& Mobile, const QString& OwnId) {
    return {QStringLiteral("SELECT OperID FROM t_operator WHERE Mobile1 = ? AND OperID <> ?"),
            {Mobile, OwnId}};
}

// To be run in list order: relations on either side go first, so stopping in between leaves no
// relation to a deleted account.
QList<TSqlText> DeleteAccountSql(const QString& OperId) {
    return {{QStringLiteral("DELETE FROM t_userrel WHERE expertid = ? OR custid = ?"),
             {OperId, OperId}},
            {QStringLiteral("DELETE FROM t_operator WHERE OperID = ?"), {OperId}}};
}

TSqlText SetPasswordSql(const QString& OperId, const QString& Stored) {
    return {QStringLiteral("UPDATE t_operator SET Password = ? WHERE OperID = ?"),
            {Stored, OperId}};
}

TSqlText SetUseFlagSql(const QString& OperId, bool MayLogIn) {
    return {QStringLiteral("UPDATE t_operator SET UseFlag = ? WHERE OperID = ?"),
            {MayLogIn, OperId}};
}

TSqlText SetVipSql(const QString& OperId, bool Vip) {
    return {QStringLiteral("UPDATE t_operator SET IBTeach = ? WHERE OperID = ?"), {Vip, OperId}};
}

std::optional<quint32> AccountRowColor(const QVariant& Type, const QVariant& HasCustomer) {
    if (Type.toInt() == usertype::Customer && HasCustomer.toInt() == 0)
        return 0xFFFF9B;
    return std::nullopt;
}

bool AccountIdKeyAccepted(int Key, Qt::KeyboardModifiers Modifiers, const QString& Text) {
    // Must come first: Ctrl with a letter often yields a control character, which the test for
    // keys that type nothing would let through.
    if (Modifiers & Qt::ControlModifier)
        return Key == Qt::Key_C || Key == Qt::Key_V || Key == Qt::Key_X;
    if (Key == Qt::Key_Backspace || Key == Qt::Key_Return || Key == Qt::Key_Enter)
        return true;
    // Keys that type nothing (arrows, Delete, Tab, Shift) move or edit as usual.
    if (Text.isEmpty() || Text[0] < u' ' || Text[0] == QChar(0x7f))
        return true;
    // So "7" and "." pass, while a space, "-" or several characters at once are refused.
    return Text.size() == 1 && IdCharacter(Text[0]);
}
