/*
 * Turns the public selection fields into a table, a condition and its bound values, which
 * counting, page loading and clearing all share, so the three act on the same records. Nothing is
 * cached: a changed field or a new row shows in the next call.
 */
#include "render/uHistoryPager.h"

#include "render/uDataManage.h"

#include <QSqlQuery>
#include <algorithm>

namespace {

QVariant Text(const QString& s) {
    return TDataManage::TextValue(s);
}

bool Run(QSqlQuery& q, const QString& sql, const QVariantList& values) {
    if (!q.prepare(sql))
        return false;
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec();
}

} // namespace

// Values must match the '?' marks in number and order, which is why FromUser appears twice for
// HT_AloneMes. An empty ToUser marks a public room message; this works because unset text is
// stored as '' and not NULL.
THistoryPager::TSelection THistoryPager::Selection() const {
    const QString room = QStringLiteral("RoomID = ? AND DeptID = ?");
    switch (HistoryType) {
    case HT_PubMes:
        return {QStringLiteral("T_RoomMessages"),
                QStringLiteral("ToUser = '' AND ") + room,
                {RoomID, Text(DeptID)}};
    case HT_AloneMes:
        return {QStringLiteral("T_RoomMessages"),
                QStringLiteral("((FromUser = ? AND ToUser <> '') OR ToUser = ?) AND ") + room,
                {Text(FromUser), Text(FromUser), RoomID, Text(DeptID)}};
    case HT_ZhiLin:
        return {QStringLiteral("T_OrderHistory"), room, {RoomID, Text(DeptID)}};
    case HT_ImMes:
        break;
    }
    return {QStringLiteral("T_ImMessages"),
            QStringLiteral("((FromUser = ? AND ToUser = ?) OR (FromUser = ? AND ToUser = ?))"),
            {Text(FromUser), Text(ToUser), Text(ToUser), Text(FromUser)}};
}

int THistoryPager::DataCount() const {
    const TSelection s = Selection();
    QSqlQuery q(FStore.GetAdoCon());
    if (!Run(q,
             QStringLiteral("SELECT COUNT(*) FROM ") + s.Table + QStringLiteral(" WHERE ") +
                 s.Where,
             s.Values) ||
        !q.next())
        return 0;
    return q.value(0).toInt();
}

// Rounds up: 0 records give 0 pages, 10 give 1 and 11 give 2.
int THistoryPager::PageCount() const {
    return (DataCount() + PageSize - 1) / PageSize;
}

QList<THistoryRecord> THistoryPager::LoadPage(int PageIndex) const {
    QList<THistoryRecord> records;
    if (PageIndex < 1)
        return records;
    const TSelection s = Selection();
    QVariantList values = s.Values;
    // These follow the selection's values because LIMIT and OFFSET end the statement. Page 3 skips
    // 20 records; the 64-bit product keeps a large page number from overflowing.
    values << PageSize << qint64(PageIndex - 1) * PageSize;
    QSqlQuery q(FStore.GetAdoCon());
    q.setForwardOnly(true);
    if (!Run(q,
             QStringLiteral("SELECT FromNickName, Content, font, CreateTime FROM ") + s.Table +
                 QStringLiteral(" WHERE ") + s.Where +
                 QStringLiteral(" ORDER BY CreateTime DESC, ID DESC LIMIT ? OFFSET ?"),
             values))
        return records;
    while (q.next()) {
        records.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString()});
    }
    // The query runs newest first so that page 1 is the latest; the reversal gives display order.
    std::reverse(records.begin(), records.end());
    return records;
}

// Ignores paging, and also returns true when no record matched.
bool THistoryPager::Clear() const {
    const TSelection s = Selection();
    QSqlQuery q(FStore.GetAdoCon());
    return Run(q, QStringLiteral("DELETE FROM ") + s.Table + QStringLiteral(" WHERE ") + s.Where,
               s.Values);
}
