#include "backoffice/fOption.h"

#include "backoffice/fPublic.h"
#include "backoffice/fdmMain.h"
#include "backoffice/uDbQuery.h"

#include <QListWidget>
#include <QMenu>
#include <QMenuBar>

TfrmOption::TfrmOption(TOptionMode Mode, const QList<TModuleItem>& Items, const QString& DeptId,
                       const QString& CurrentList, QWidget* Parent)
    : TTickListDialog(QStringLiteral("权限设置"), Parent) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    if (Mode == TOptionMode::Dept) {
        FRows = DeptModuleRows(Items, CurrentList);
    } else {
        const TSqlText deptList{
            QStringLiteral("SELECT DeptEnumModule FROM T_Dept WHERE DeptID = ?"), {DeptId}};
        QString error;
        const QVariant list = ScalarSql(dmMain->adcVXdb(), deptList, &error);
        if (!error.isEmpty())
            ShowDatabaseError(this, error);
        FRows = AccountModuleRows(Items, list.toString(), CurrentList);
    }
    for (const TModuleRow& row : std::as_const(FRows))
        AddRow(row.Caption, QString::number(row.Code), row.Ticked);
}

bool TfrmOption::Save() {
    // Line n of the list widget stands for FRows[n], so the widget must keep the order in which
    // the rows were added.
    for (int row = 0; row < FRows.size(); ++row)
        FRows[row].Ticked = lvList->item(row)->checkState() == Qt::Checked;
    FList = ModuleListText(FRows);
    return true;
}

QList<TModuleItem> MenuModules(const QMenuBar* Bar) {
    QList<TModuleItem> items;
    if (!Bar)
        return items;
    for (const QAction* top : Bar->actions()) {
        if (!top->menu())
            continue;
        for (const QAction* item : top->menu()->actions()) {
            // An action without the property reads as 0 and is left out, as are separators and "-"
            // captions.
            const int code = item->property("Tag").toInt();
            if (!item->isSeparator() && item->text() != QLatin1String("-") && code != 0)
                items.append({item->text(), code});
        }
    }
    return items;
}

std::function<const QMenuBar*()>& ModuleMenuBar() {
    static std::function<const QMenuBar*()> bar;
    return bar;
}

std::optional<QString> ChooseModules(TOptionMode Mode, const QString& DeptId,
                                     const QString& CurrentList, QWidget* Parent) {
    TfrmOption form(Mode, MenuModules(ModuleMenuBar() ? ModuleMenuBar()() : nullptr), DeptId,
                    CurrentList, Parent);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.List();
}
