#include "backoffice/fEditButtons.h"

#include "backoffice/fPublic.h"

#include <QPushButton>

void TEditButtons::Apply(TEditMode NewMode) {
    Mode = NewMode;
    const TEditControls c = EditControls(NewMode);
    Grid->setEnabled(c.Grid);
    for (const auto& [button, state] : {std::pair{Add, c.Add}, {Edit, c.Edit}}) {
        button->setEnabled(state.Enabled);
        button->setText(state.Caption);
        button->setAccessibleName(state.Caption.trimmed());
    }
    Delete->setEnabled(c.Delete);
    Save->setEnabled(c.Save);
    if (Rights)
        Rights->setEnabled(c.Rights);
    if (Search)
        Search->setEnabled(c.Search);
    SetPanelEditable(Panel, c.Panel);
}

QList<QPushButton*> MakeEditButtons(QWidget* Parent, TEditButtons& Buttons) {
    const auto button = [Parent](const char* Caption) {
        auto* b = new QPushButton(QString::fromUtf8(Caption), Parent);
        b->setAccessibleName(b->text().trimmed());
        return b;
    };
    Buttons.Add = button("  新增");
    Buttons.Edit = button("  编辑");
    Buttons.Delete = button("  删除");
    Buttons.Save = button("  保存");
    return {Buttons.Add, Buttons.Edit, Buttons.Delete, Buttons.Save};
}
