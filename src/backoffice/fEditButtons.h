#pragma once

// The editing buttons of the account, department and SMS charge windows and the state they
// show (browsing, adding, editing): captions, what is enabled, the input panel's colour.

#include "backoffice/uEditState.h"

#include <QList>
#include <functional>

class QPushButton;
class QWidget;
class TDataSet;

struct TEditButtons {
    QWidget* Grid = nullptr;
    QPushButton* Add = nullptr;
    QPushButton* Edit = nullptr;
    QPushButton* Delete = nullptr;
    QPushButton* Save = nullptr;
    QPushButton* Rights = nullptr; // optional
    QPushButton* Search = nullptr; // optional
    QWidget* Panel = nullptr;
    TEditMode Mode = TEditMode::Browsing;
    // Runs after the controls show browsing (window-specific buttons).
    std::function<void()> OnBrowse;

    void Apply(TEditMode NewMode);
    // The add or the edit button: pressed while it shows "取消" it cancels the record and
    // browses; otherwise the dataset starts adding (or editing the current record). True when
    // a record is being added or edited now.
    bool Press(TEditMode Target, TDataSet& DataSet);
};

// The buttons "  新增", "  编辑", "  删除", "  保存" of a window, named by their captions.
QList<QPushButton*> MakeEditButtons(QWidget* Parent, TEditButtons& Buttons);
