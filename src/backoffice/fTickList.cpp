/*
 * Builds a dialog of tickable rows, each carrying a hidden id. The check state of the list items
 * is the only record of the choice: AddRow sets it, the user or SetAllTicks changes it, and
 * TickedIds reads it back when a subclass needs it for Save.
 */
#include "backoffice/fTickList.h"

#include "backoffice/fDbControls.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TTickListDialog::TTickListDialog(const QString& Caption, QWidget* Parent)
    : QDialog(Parent) {
    setWindowTitle(Caption);
    resize(420, 480);
    lvList = new QListWidget(this);
    lvList->setObjectName(QStringLiteral("lvList"));
    lvList->setIconSize(QSize(16, 16));
    btnSave = CaptionButton("  保存", this);
    btnAll = CaptionButton("  全选", this);
    btnNone = CaptionButton("  取消", this);
    btnExit = CaptionButton("  退出", this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAll, btnNone})
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton* b : {btnSave, btnExit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvList);
    layout->addLayout(buttons);
    connect(btnAll, &QPushButton::clicked, this, [this] { SetAllTicks(true); });
    // Despite its caption this button only clears the ticks; btnExit is the one that rejects the
    // dialog.
    connect(btnNone, &QPushButton::clicked, this, [this] { SetAllTicks(false); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSave, &QPushButton::clicked, this, [this] {
        // When Save returns false the dialog stays open, so the user can correct the choice or try
        // again.
        if (Save())
            accept();
    });
}

void TTickListDialog::AddRow(const QString& Caption, const QString& Id, bool Ticked) {
    // Passing lvList as parent appends the item and hands its ownership to the list, which deletes
    // it in clear.
    auto* item = new QListWidgetItem(style()->standardIcon(QStyle::SP_FileIcon), Caption, lvList);
    item->setData(Qt::UserRole, Id);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Unticked rows need an explicit state too, because Qt draws no box for an item without one.
    item->setCheckState(Ticked ? Qt::Checked : Qt::Unchecked);
}

void TTickListDialog::ClearRows() {
    lvList->clear();
}

QStringList TTickListDialog::TickedIds() const {
    QStringList ids;
    for (int row = 0; row < lvList->count(); ++row)
        if (lvList->item(row)->checkState() == Qt::Checked)
            ids << lvList->item(row)->data(Qt::UserRole).toString();
    return ids;
}

void TTickListDialog::SetAllTicks(bool Ticked) {
    for (int row = 0; row < lvList->count(); ++row)
        lvList->item(row)->setCheckState(Ticked ? Qt::Checked : Qt::Unchecked);
}
