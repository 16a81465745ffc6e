#pragma once

// The department window ("部门管理"): every department with its SMS pool; add, edit and delete
// departments, their module permissions ("  权限") and, from the row menu, their SMS charges.
// Modal; closing it closes the back-office connection.

#include "backoffice/fEditButtons.h"

#include <QDialog>

class QLineEdit;
class QMenu;
class QPushButton;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TDataSet;

class TfrmDept : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDept(QWidget* Parent = nullptr);

    TDBGrid* grdDept;
    QLineEdit* edCount; // "记录条数"
    QWidget* plDept;
    TDBEdit* edDeptID;
    TDBEdit* edDeptName;
    TDBMemo* edNotes;
    TDBEdit* edModules; // hidden: DeptEnumModule
    TEditButtons Buttons;
    QPushButton* btnRights;
    QMenu* pmDept;
    QAction* miSms;

    void AddDept();
    void EditDept();
    void DeleteDept();
    void SaveDept();
    void EditRights();
    void ChargeSms();

private:
    // Reopens the list; makes the department `DeptId` current when given.
    void RefreshList(const QVariant& DeptId = {});
    TDataSet& Depts() const { return *FDepts; }

    TDataSet* FDepts;
};

void ShowDeptForm(QWidget* Parent = nullptr);
