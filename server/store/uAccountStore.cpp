/*
 * Reads and writes accounts and the tables around them through one TServerDatabase. Lookups that
 * return whole accounts share one SELECT text and one row reader, which have to agree on column
 * order. Some queries use statements kept by the database object, which are finished after
 * reading; the others use a local query. The login log is the one part that deals with two
 * threads: the opening and the closing of a stay may come in either order and meet under the lock
 * of the TLoginStay they share.
 */
#include "store/uAccountStore.h"

#include "store/uServerDatabase.h"

#include <QSqlQuery>
#include <algorithm>

namespace {

// ReadAccount takes these columns by position, so a column added or moved here must change there
// too. The LEFT JOIN keeps accounts that have no department; their DeptName reads as empty. The
// trailing blank lets callers append their WHERE directly.
const QLatin1String AccountColumns(
    "SELECT o.OperID, o.OperName, o.OperSex, o.Type, o.EnumModule, o.DeptID, d.DeptName, "
    "o.Mobile1, o.UseFlag, o.IBTeach, o.SmsNum, o.UpOperID, o.IBOperID, o.VipSDate, o.VipEDate, "
    "o.Password FROM t_operator o LEFT JOIN T_Dept d ON d.DeptID = o.DeptID ");

// A value that does not convert to a date is cut to its first ten characters, which keeps the day
// of a text such as "2020-01-31 ..." in the expected form.
QString DateText(const QVariant& v) {
    if (v.isNull())
        return {};
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd")) : v.toString().left(10);
}

TAccount ReadAccount(const QSqlQuery& q) {
    TAccount a;
    a.OperID = q.value(0).toString();
    a.OperName = q.value(1).toString();
    // A missing sex counts as male, as it does in Contacts.
    a.Male = q.value(2).isNull() || q.value(2).toInt() != 0;
    a.Type = q.value(3).toInt();
    a.EnumModule = q.value(4).toString();
    a.DeptID = q.value(5).toString();
    a.DeptName = q.value(6).toString();
    a.Mobile = q.value(7).toString();
    a.UseFlag = q.value(8).toInt() != 0;
    a.IBTeach = q.value(9).toInt() != 0;
    a.SmsNum = q.value(10).toInt();
    a.UpOperID = q.value(11).toString();
    a.IBOperID = q.value(12).toString();
    a.VipSDate = DateText(q.value(13));
    a.VipEDate = DateText(q.value(14));
    a.Password = q.value(15).toString();
    return a;
}

} // namespace

std::optional<TAccount> TAccountStore::Find(const QString& operId) {
    if (operId.isEmpty())
        return std::nullopt;
    QSqlQuery* q = FDb.Prepared(AccountColumns + QLatin1String("WHERE o.OperID = ?"), {operId});
    if (!q || !q->next())
        return std::nullopt;
    // The row is copied before finish, which resets the kept statement so that it holds no open
    // read until its next use.
    const TAccount a = ReadAccount(*q);
    q->finish();
    return a;
}

std::optional<TAccount> TAccountStore::FindByMobile(const QString& mobile) {
    QSqlQuery q(FDb.Db());
    if (mobile.isEmpty() ||
        !FDb.Exec(q, AccountColumns + QLatin1String("WHERE o.Mobile1 = ?"), {mobile}) || !q.next())
        return std::nullopt;
    return ReadAccount(q);
}

void TAccountStore::SetPassword(const QString& operId, const QString& stored) {
    QSqlQuery q(FDb.Db());
    FDb.Exec(q, QStringLiteral("UPDATE t_operator SET Password = ? WHERE OperID = ?"),
             {stored, operId});
}

void TAccountStore::NoteLogin(const QString& operId, const QDateTime& when) {
    FDb.Prepared(QStringLiteral("UPDATE t_operator SET logintimes = COALESCE(logintimes, 0) + 1, "
                                "LoginDate = ? WHERE OperID = ?"),
                 {when, operId});
}

namespace {

// Whole minutes, rounded towards zero: 59 seconds give 0 and 150 seconds give 2.
int Minutes(const QDateTime& up, const QDateTime& down) {
    return static_cast<int>(up.secsTo(down) / 60);
}

} // namespace

// The lock is held across the insert, so a logout on the other thread either waits and finds the
// row's key in Id, or has already set Ended and no second row is written.
void TAccountStore::OpenLoginLog(TLoginStay& stay) {
    const std::lock_guard<std::mutex> lock(stay.Lock);
    // A logout that came first has written the whole stay.
    if (!stay.Ended)
        stay.Id = FDb.Insert(QStringLiteral("t_login_log"),
                             {QStringLiteral("operid"), QStringLiteral("UpLoginDate")},
                             {stay.OperId, stay.Up}, QStringLiteral("ID"));
}

void TAccountStore::CloseLoginLog(TLoginStay& stay, const QDateTime& down) {
    const std::lock_guard<std::mutex> lock(stay.Lock);
    stay.Ended = true;
    QSqlQuery q(FDb.Db());
    // Without a key the opening insert has not run or gave none, so one INSERT records the start
    // and the end together. With a key the existing row is completed.
    if (stay.Id.isValid())
        FDb.Exec(q,
                 QStringLiteral(
                     "UPDATE t_login_log SET DownLoginDate = ?, OnLineTimes = ? WHERE ID = ?"),
                 {down, Minutes(stay.Up, down), stay.Id});
    else
        FDb.Exec(q,
                 QStringLiteral("INSERT INTO t_login_log (operid, UpLoginDate, DownLoginDate, "
                                "OnLineTimes) VALUES (?, ?, ?, ?)"),
                 {stay.OperId, stay.Up, down, Minutes(stay.Up, down)});
}

void TAccountStore::CloseOpenLoginLogs(const QDateTime& down) {
    QSqlQuery q(FDb.Db());
    if (!FDb.Exec(q, QStringLiteral(
                         "SELECT ID, UpLoginDate FROM t_login_log WHERE DownLoginDate IS NULL")))
        return;
    // The rows are collected first because the updates below run on the same query object, which
    // would discard the SELECT's remaining results.
    QList<QPair<QVariant, QDateTime>> open;
    while (q.next())
        open.append({q.value(0), q.value(1).toDateTime()});
    // A row whose start time cannot be read is still ended, with a null duration, so it is not
    // found open again next time.
    for (const auto& [id, up] : std::as_const(open))
        FDb.Exec(q,
                 QStringLiteral(
                     "UPDATE t_login_log SET DownLoginDate = ?, OnLineTimes = ? WHERE ID = ?"),
                 {down, up.isValid() ? QVariant(Minutes(up, down)) : QVariant(), id});
}

// Builds one SELECT per way in which the viewer's role reaches other accounts, joins them with
// UNION and sorts the result in memory. An account type that is not listed gets an empty list
// without a query.
QList<TContact> TAccountStore::Contacts(const TAccount& viewer) {
    // Each part selects by indexed columns (department and type, a relation, a superior), so a
    // contact list costs what it holds, not what the account table holds.
    struct TPart {
        QString Where;
        QVariantList Values;
    };
    const QString dept = viewer.DeptID;
    const QString id = viewer.OperID;
    QList<TPart> parts;
    using namespace usertype;
    const TPart staff{QStringLiteral("o.DeptID = ? AND o.Type IN (?, ?, ?)"),
                      {dept, Expert, Service, Adviser}};
    switch (viewer.Type) {
    case Admin:
        // The admin's part has no condition of its own, so it reaches across departments; "1 = 1"
        // only completes the text after "AND".
        parts = {{QStringLiteral("1 = 1"), {}}};
        break;
    case Service:
        parts = {{QStringLiteral("o.DeptID = ? AND o.Type <> ?"), {dept, Admin}}};
        break;
    case Customer:
        // A customer sees the department's service staff, the adviser set as superior, the adviser
        // named in the customer record and the related experts. The last three repeat department
        // and type, so a relation to an account elsewhere or of another role adds nothing.
        parts = {{QStringLiteral("o.DeptID = ? AND o.Type = ?"), {dept, Service}},
                 {QStringLiteral("o.OperID = ? AND o.DeptID = ? AND o.Type = ?"),
                  {viewer.UpOperID, dept, Adviser}},
                 {QStringLiteral("o.OperID IN (SELECT BOperID FROM t_customer WHERE OperID = ?) "
                                 "AND o.DeptID = ? AND o.Type = ?"),
                  {id, dept, Adviser}},
                 {QStringLiteral("o.OperID IN (SELECT expertid FROM t_userrel WHERE custid = ?) "
                                 "AND o.DeptID = ? AND o.Type = ?"),
                  {id, dept, Expert}}};
        break;
    case Expert:
        parts = {staff,
                 {QStringLiteral("o.OperID IN (SELECT custid FROM t_userrel WHERE expertid = ?) "
                                 "AND o.DeptID = ? AND o.Type = ?"),
                  {id, dept, Customer}}};
        break;
    case Adviser:
        parts = {staff,
                 {QStringLiteral("o.UpOperID = ? AND o.DeptID = ? AND o.Type = ?"),
                  {id, dept, Customer}},
                 {QStringLiteral("o.OperID IN (SELECT OperID FROM t_customer WHERE BOperID = ?) "
                                 "AND o.DeptID = ? AND o.Type = ?"),
                  {id, dept, Customer}}};
        break;
    default:
        return {};
    }
    QStringList selects;
    QVariantList values;
    for (const TPart& part : std::as_const(parts)) {
        // The subselect finds the viewer's own subscription to the listed account. MAX folds
        // several relation rows into one value, and no relation gives null, which reads as GetCms
        // false below.
        selects << QStringLiteral("SELECT o.OperID, o.DeptID, o.Type, o.OperSex, o.OperName, "
                                  "o.Mobile1, (SELECT MAX(COALESCE(r.GetSms, 0)) FROM t_userrel r "
                                  "WHERE r.expertid = o.OperID AND r.custid = ?) FROM t_operator "
                                  "o WHERE o.OperID <> ? AND ") +
                       part.Where;
        // The values must follow the placeholders: the subselect's custid, the excluded viewer,
        // then the part's own. A customer's first part thus binds id, id, dept, Service.
        values << id << id << part.Values;
    }
    // UNION: an account that two parts find is listed once. Sorted here: an ORDER BY would
    // lead the planner to walk a whole department in index order.
    // One kept statement per role: the parts differ by role only.
    QSqlQuery* rows = FDb.Prepared(selects.join(QLatin1String(" UNION ")), values);
    QList<TContact> out;
    while (rows && rows->next()) {
        const QSqlQuery& q = *rows;
        TContact c;
        c.OperID = q.value(0).toString();
        c.DeptID = q.value(1).toString();
        c.Type = q.value(2).toInt();
        c.Sex = (q.value(3).isNull() || q.value(3).toInt() != 0) ? 0 : 1;
        c.OperName = q.value(4).toString();
        c.Mobile = q.value(5).toString();
        c.GetCms = q.value(6).toInt() == 1;
        out.append(c);
    }
    if (rows)
        rows->finish();
    // Ordered by type, then by account id without regard to case.
    std::sort(out.begin(), out.end(), [](const TContact& a, const TContact& b) {
        return a.Type != b.Type ? a.Type < b.Type
                                : a.OperID.compare(b.OperID, Qt::CaseInsensitive) < 0;
    });
    return out;
}

bool TAccountStore::SetSubscription(const QString& expertId, const QString& custId, bool getSms) {
    QSqlQuery q(FDb.Db());
    return FDb.Exec(
               q,
               QStringLiteral("UPDATE t_userrel SET GetSms = ? WHERE expertid = ? AND custid = ?"),
               {getSms ? 1 : 0, expertId, custId}) &&
           q.numRowsAffected() > 0;
}

QList<TAccount> TAccountStore::Subscribers(const QString& expertId) {
    QSqlQuery q(FDb.Db());
    QList<TAccount> out;
    if (!FDb.Exec(q,
                  AccountColumns + QLatin1String("WHERE o.OperID IN (SELECT custid FROM t_userrel "
                                                 "WHERE expertid = ? AND GetSms = 1)"),
                  {expertId}))
        return out;
    while (q.next())
        out.append(ReadAccount(q));
    return out;
}

// With a balance of 5, taking 3 returns 2; taking 3 again changes no row, returns -1 and sets
// `balance` to 2. An unknown account also gives -1, with a balance of 0.
int TAccountStore::TakeCredit(const QString& operId, int count, int* balance) {
    QSqlQuery q(FDb.Db());
    // One statement, so two sessions can never spend the same credit.
    const bool taken =
        FDb.Exec(q,
                 QStringLiteral("UPDATE t_operator SET SmsNum = SmsNum - ? WHERE OperID = ? AND "
                                "SmsNum >= ?"),
                 {count, operId, count}) &&
        q.numRowsAffected() > 0;
    const int now =
        FDb.Scalar(QStringLiteral("SELECT SmsNum FROM t_operator WHERE OperID = ?"), {operId})
            .toInt();
    if (balance)
        *balance = now;
    return taken ? now : -1;
}

// Deleting first lets a new token and a renewed one take the same path and leaves a single row for
// Token to read.
void TAccountStore::SetToken(const QString& operId, const QString& token, const QString& secret) {
    QSqlQuery q(FDb.Db());
    FDb.Exec(q, QStringLiteral("DELETE FROM vx_oauth_token WHERE UserID = ?"), {operId});
    FDb.Exec(
        q,
        QStringLiteral("INSERT INTO vx_oauth_token (UserID, Token, TokenSecret) VALUES (?, ?, ?)"),
        {operId, token, secret});
}

QPair<QString, QString> TAccountStore::Token(const QString& operId) {
    QSqlQuery* q = FDb.Prepared(
        QStringLiteral("SELECT Token, TokenSecret FROM vx_oauth_token WHERE UserID = ?"), {operId});
    // Stays a pair of empty strings when the account has no token or the query fails.
    QPair<QString, QString> token;
    if (q && q->next())
        token = {q->value(0).toString(), q->value(1).toString()};
    if (q)
        q->finish();
    return token;
}
