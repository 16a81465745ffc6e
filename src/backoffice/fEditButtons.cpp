/*
 * Keeps a window's buttons, grid and input panel in step with one mode. Press changes the dataset
 * first and the controls after it; Apply shows whatever EditControls gives for the mode.
 */
#include "backoffice/fEditButtons.h"

#include "backoffice/fDbControls.h"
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
    // Apply stored the mode, so pressing Add while adding lands here and cancels, whereas pressing
    // it while browsing goes on to Append.
    if (Mode == Target) {
        DataSet.Cancel();
        Apply(TEditMode::Browsing);
        return false;
    }
    // When the dataset refuses, Mode and the controls stay as they were.
    if (!(Target == TEditMode::Adding ? DataSet.Append() : DataSet.Edit()))
        return false;
    Apply(Target);
    return true;
}

QList<QPushButton*> MakeEditButtons(QWidget* Parent, TEditButtons& Buttons) {
    Buttons.Add = CaptionButton("  新增", Parent);
    Buttons.Edit = CaptionButton("  编辑", Parent);
    Buttons.Delete = CaptionButton("  删除", Parent);
    Buttons.Save = CaptionButton("  保存", Parent);
    return {Buttons.Add, Buttons.Edit, Buttons.Delete, Buttons.Save};
}
