#pragma once

// The expert window ("专家管理"): the expert records the user may see, searched by nickname,
// trading style, goods and department; from it the expert editor, the read-only expert view and
// deletion with the expert's files on the file server. One instance at most, a top-level window
// of its own; closing it closes the back-office connection.

#include "backoffice/uExpertSql.h"

#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class TDBGrid;
class TDBLookupCombo;
class TDataSet;

class TfrmExpert : public QWidget {
    Q_OBJECT
public:
    explicit TfrmExpert(QWidget* Parent = nullptr);
    ~TfrmExpert() override;

    QLineEdit* edNickName; // "专家昵称"
    QComboBox* edTradeMethod;
    QLineEdit* edGoods; // goods codes, read only; its tool tip shows the names
    QPushButton* btnGoods;
    TDBLookupCombo* edDept; // "所属部门" (super administrator)
    QPushButton* btnSearch;
    QPushButton* btnAdd;
    TDBGrid* grdExpert;
    QLineEdit* edCount; // "专家总数"
    QMenu* pmExpert;
    QAction* miEdit;
    QAction* miDelete;

    void Search();
    // Reopens the list; makes the record `No` current when given.
    void RefreshList(const QVariant& No = {});
    void AddExpert();
    void EditExpert();
    void DeleteExperts();
    void ShowExpertInfo();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    TDataSet& Experts() const { return *FExperts; }

    std::unique_ptr<TExpertQuery> FQuery;
    TDataSet* FExperts;
};

extern TfrmExpert* frmExpert;
// Shows the expert window, building it the first time (the connection must be open).
void ShowExpertForm();
