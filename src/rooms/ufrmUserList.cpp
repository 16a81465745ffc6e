/*
 * Shows a list of ids as check boxes and sends back the ones still ticked, so ids can be dropped
 * here but not added. Both Show functions go through one helper that makes the dialog on the
 * stack, sets room, department and list, and runs it modally. On OK the ticked ids are joined and
 * passed to the client call that fits the list kind. Room and department must be set before that,
 * since BtnOkClick reads them.
 */
#include "rooms/ufrmUserList.h"

#include "link/uKestAppClient.h"
#include "rooms/uRoomAdmin.h"

#include <QEvent>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfrmUserList::TfrmUserList(TKestAppClient& Client, TListKind Kind, QWidget* Parent)
    : TfrmRoomDialog(
          Kind == LK_BackList ? QStringLiteral("黑名单列表") : QStringLiteral("助理列表"), Parent)
    , FClient(Client)
    , FKind(Kind) {
    CheckList = new QListWidget(this);
    CheckList->setObjectName(QStringLiteral("CheckList"));
    // With wrapping on, items run down the first column and continue at the top of the next.
    CheckList->setFlow(QListView::TopToBottom);
    CheckList->setWrapping(true);
    CheckList->setResizeMode(QListView::Adjust);
    CheckList->setUniformItemSizes(true);
    CheckList->setMinimumSize(320, 240);
    // The items are laid out in the viewport, so its resize events, not those of the list, decide
    // the column width.
    CheckList->viewport()->installEventFilter(this);
    auto* content = new QVBoxLayout;
    content->addWidget(CheckList);
    BtnOk = AddButton("BtnOk", QStringLiteral("确定"));
    BtnCancle = AddButton("BtnCancle", QStringLiteral("取消"));
    Finish(content);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmUserList::BtnOkClick);
    connect(BtnCancle, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmUserList::SetList(const QString& Value) {
    FList = Value;
    // Clearing first lets a second call replace the entries instead of adding to them.
    CheckList->clear();
    for (const QString& id : SplitBarList(Value)) {
        // Passing the list to the constructor appends the item and gives the list ownership of it.
        auto* item = new QListWidgetItem(id, CheckList);
        // The selectable flag is left out: a row can be ticked but not selected.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

bool TfrmUserList::eventFilter(QObject* Watched, QEvent* Event) {
    // Two columns whatever the width; the layout keeps room for a scroll bar.
    if (Watched == CheckList->viewport() && Event->type() == QEvent::Resize) {
        // For example, a viewport 320 wide with a scroll bar of 16 leaves 304, giving cells 152
        // wide. The minimum of 40 takes over once less than 80 is left.
        const int room = CheckList->viewport()->width() -
                         CheckList->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        CheckList->setGridSize(QSize(qMax(room / 2, 40), CheckList->fontMetrics().height() + 8));
    }
    return TfrmRoomDialog::eventFilter(Watched, Event);
}

void TfrmUserList::BtnOkClick() {
    // An empty check list sends nothing. If there are entries but none is ticked, the call is
    // still made, with the join of no ids.
    if (CheckList->count() > 0) {
        QStringList ticked;
        for (int i = 0; i < CheckList->count(); ++i)
            if (CheckList->item(i)->checkState() == Qt::Checked)
                ticked.append(CheckList->item(i)->text());
        const QString newList = JoinBarList(ticked);
        if (FKind == LK_BackList)
            FClient.ChageBackList(FRoomID, newList, FDeptID);
        else
            FClient.ChageAssistant(FRoomID, newList, FDeptID);
    }
    accept();
}

namespace {

void ShowUserList(TKestAppClient& Client, TfrmUserList::TListKind Kind, int RoomID,
                  const QString& DeptID, const QString& List, QWidget* Parent) {
    TfrmUserList dialog(Client, Kind, Parent);
    dialog.SetRoomID(RoomID);
    dialog.SetDeptID(DeptID);
    dialog.SetList(List);
    dialog.exec();
}

} // namespace

void ShowBackList(TKestAppClient& Client, int RoomID, const QString& DeptID, const QString& List,
                  QWidget* Parent) {
    ShowUserList(Client, TfrmUserList::LK_BackList, RoomID, DeptID, List, Parent);
}

void ShowAssistantList(TKestAppClient& Client, int RoomID, const QString& DeptID,
                       const QString& List, QWidget* Parent) {
    ShowUserList(Client, TfrmUserList::LK_Assistant, RoomID, DeptID, List, Parent);
}
