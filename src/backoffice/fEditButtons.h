#pragma once

// The editing buttons of the account, department and SMS charge windows and the state they
// show (browsing, adding, editing): captions, what is enabled, the input panel's colour.

#include "backoffice/uEditState.h"

#include <QList>

class QPushButton;
class QWidget;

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

    void Apply(TEditMode NewMode);
};

// The buttons "  新增", "  编辑", "  删除", "  保存" of a window, named by their captions.
QList<QPushButton*> MakeEditButtons(QWidget* Parent, TEditButtons& Buttons);
