#pragma once

// The editing states of the account, department and SMS charge windows and what each enables:
// browsing the list, adding a record, editing the current one. The button that starts adding
// or editing becomes the one that cancels it.

#include <QString>

enum class TEditMode { Browsing, Adding, Editing };

struct TEditButton {
    bool Enabled = false;
    QString Caption;
};

struct TEditControls {
    bool Grid = false;
    TEditButton Add;  // "  新增" / "取消"
    TEditButton Edit; // "  编辑" / "取消"
    bool Delete = false;
    bool Save = false;
    bool Rights = false; // "  权限"
    bool Search = false; // "  查询"
    bool Panel = false;  // the input panel
};

TEditControls EditControls(TEditMode Mode);
