/*
 * Turns an edit mode into one set of enabled flags and captions: browsing opens the list side,
 * adding or editing the input side, never both at once.
 */
#include "backoffice/uEditState.h"

TEditControls EditControls(TEditMode Mode) {
    const QString cancel = QStringLiteral("取消");
    TEditControls c;
    const bool browsing = Mode == TEditMode::Browsing;
    c.Grid = c.Delete = c.Search = browsing;
    c.Save = c.Rights = c.Panel = !browsing;
    c.Add = {browsing || Mode == TEditMode::Adding,
             Mode == TEditMode::Adding ? cancel : QStringLiteral("  新增")};
    c.Edit = {browsing || Mode == TEditMode::Editing,
              Mode == TEditMode::Editing ? cancel : QStringLiteral("  编辑")};
    return c;
}
