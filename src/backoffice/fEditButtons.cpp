#include "backoffice/fEditButtons.h"

#include "backoffice/fPublic.h"
#include "backoffice/uDataSet.h"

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
    if (NewMode == TEditMode::Browsing && OnBrowse)
        OnBrowse();
}

bool TEditButtons::Press(TEditMode Target, TDataSet& DataSet) {
    if (Mode == Target) {
        DataSet.Cancel();
        Apply(TEditMode::Browsing);
        return false;
    }
    if (!(Target == TEditMode::Adding ? DataSet.Append() : DataSet.Edit()))
        return false;
    Apply(Target);
    return true;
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
