#pragma once

// Module permissions: the main menu's tagged items, the rows the permission window offers for a
// department or an account, and the list text it writes (always beginning with "0").

#include <QList>
#include <QString>

// A second-level menu item with a module code (its tag), in menu order.
struct TModuleItem {
    QString Caption;
    int Code = 0;
};

struct TModuleRow {
    QString Caption;
    int Code = 0;
    bool Ticked = false;
};

// Department mode: every item, ticked when in `DeptList`.
QList<TModuleRow> DeptModuleRows(const QList<TModuleItem>& Items, const QString& DeptList);
// Account mode: the items of the department's list, ticked when in `AccountList`.
QList<TModuleRow> AccountModuleRows(const QList<TModuleItem>& Items, const QString& DeptList,
                                    const QString& AccountList);
// "0" and the codes of the ticked rows, in row order.
QString ModuleListText(const QList<TModuleRow>& Rows);
