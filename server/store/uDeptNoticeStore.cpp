/*
 * Keeps one announcement per department in vx_dept_notice: Save overwrites the row or adds it and
 * Latest reads it back, both turning away a blank department id before a statement runs.
 */
#include "store/uDeptNoticeStore.h"

#include "store/uServerDatabase.h"

#include <QDateTime>
#include <QSqlQuery>

bool TDeptNoticeStore::Save(const QString& deptId, const QString& content, const QString& sentBy) {
    // Trimming serves this test only; the id is stored as it came.
    if (deptId.trimmed().isEmpty())
        return false;
    const QVariant now = QDateTime::currentDateTime();
    QSqlQuery q(FDb.Db());
    // An update first, an insert when the department has no row yet: the same on both engines.
    if (!FDb.Exec(q,
                  QStringLiteral("UPDATE vx_dept_notice SET Content = ?, SentBy = ?, SentAt = ? "
                                 "WHERE DeptID = ?"),
                  {content, sentBy, now, deptId}))
        return false;
    if (q.numRowsAffected() > 0)
        return true;
    return FDb.Exec(q,
                    QStringLiteral("INSERT INTO vx_dept_notice (DeptID, Content, SentBy, SentAt) "
                                   "VALUES (?, ?, ?, ?)"),
                    {deptId, content, sentBy, now});
}

QString TDeptNoticeStore::Latest(const QString& deptId, const QString& fallback) {
    if (deptId.trimmed().isEmpty())
        return fallback;
    const QVariant v = FDb.PreparedScalar(
        QStringLiteral("SELECT Content FROM vx_dept_notice WHERE DeptID = ?"), {deptId});
    // Validity is tested, not emptiness: an announcement stored as empty text comes back empty and
    // is not replaced by `fallback`.
    return v.isValid() ? v.toString() : fallback;
}
