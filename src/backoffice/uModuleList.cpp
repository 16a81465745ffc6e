/*
 * Turns comma lists of module codes into tickable rows and ticked rows back into such a list.
 */
#include "backoffice/uModuleList.h"

#include "backoffice/uPublicFuns.h"

namespace {

bool Has(const QString& List, int Code) {
    return InCommaList(QString::number(Code), List);
}

} // namespace

QList<TModuleRow> DeptModuleRows(const QList<TModuleItem>& Items, const QString& DeptList) {
    QList<TModuleRow> rows;
    for (const TModuleItem& item : Items)
        rows.append({item.Caption, item.Code, Has(DeptList, item.Code)});
    return rows;
}

QList<TModuleRow> AccountModuleRows(const QList<TModuleItem>& Items, const QString& DeptList,
                                    const QString& AccountList) {
    QList<TModuleRow> rows;
    // A code the department lacks gets no row, so it also drops out of the text written from these
    // rows.
    for (const TModuleItem& item : Items)
        if (Has(DeptList, item.Code))
            rows.append({item.Caption, item.Code, Has(AccountList, item.Code)});
    return rows;
}

QString ModuleListText(const QList<TModuleRow>& Rows) {
    // The leading "0" means each code can simply add a comma: 12 and 15 give "0,12,15", no ticks
    // give "0".
    QString list = QStringLiteral("0");
    for (const TModuleRow& row : Rows)
        if (row.Ticked)
            list += QLatin1Char(',') + QString::number(row.Code);
    return list;
}
