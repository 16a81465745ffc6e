#pragma once

// The permission window ("权限设置", on top of other windows): the main menu's module items
// with tick boxes, for a department (every item) or for an account (the items of its
// department's list). "  保存" makes the new list, "0" and the ticked codes in menu order.

#include "backoffice/fTickList.h"
#include "backoffice/uModuleList.h"

#include <functional>
#include <optional>

class QMenuBar;

enum class TOptionMode { Dept, Operator };

class TfrmOption : public TTickListDialog {
    Q_OBJECT
public:
    // `DeptId` names the account's department (account mode); `CurrentList` is the list of
    // the editor that opens the window.
    TfrmOption(TOptionMode Mode, const QList<TModuleItem>& Items, const QString& DeptId,
               const QString& CurrentList, QWidget* Parent = nullptr);

    // The list made by "  保存".
    QString List() const { return FList; }

protected:
    bool Save() override;

private:
    QList<TModuleRow> FRows;
    QString FList;
};

// The second-level menu items of `Bar` that carry a module code, in menu order.
QList<TModuleItem> MenuModules(const QMenuBar* Bar);
// The main window's menu bar, set by the main window while it exists.
std::function<const QMenuBar*()>& ModuleMenuBar();
// Opens the window on the main window's menu; the new list, or none when it was left.
std::optional<QString> ChooseModules(TOptionMode Mode, const QString& DeptId,
                                     const QString& CurrentList, QWidget* Parent);
