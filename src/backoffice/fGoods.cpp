#include "backoffice/fGoods.h"

#include "backoffice/fDbControls.h"
#include "backoffice/fPublic.h"
#include "backoffice/fdmMain.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmGoods::TfrmGoods(QWidget* Parent)
    : QDialog(Parent) {
    setWindowTitle(QStringLiteral("交易品种"));
    resize(460, 520);
    edCodes = new QLineEdit(this);
    edCodes->hide();
    lvGoods = new QTreeWidget(this);
    lvGoods->setObjectName(QStringLiteral("lvGoods"));
    lvGoods->setRootIsDecorated(false);
    lvGoods->setHeaderLabels(
        {QStringLiteral("品种代码"), QStringLiteral("品种名称"), QStringLiteral("交易所")});
    lvGoods->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    btnOk = CaptionButton("  确认", this);
    btnExit = CaptionButton("  退出", this);
    btnAll = CaptionButton("  全选", this);
    btnNone = CaptionButton("  取消", this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAll, btnNone})
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton* b : {btnOk, btnExit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvGoods);
    layout->addLayout(buttons);

    connect(btnAll, &QPushButton::clicked, this, [this] { SetAllTicks(true); });
    connect(btnNone, &QPushButton::clicked, this, [this] { SetAllTicks(false); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOk, &QPushButton::clicked, this, [this] {
        QStringList codes;
        for (int i = 0; i < lvGoods->topLevelItemCount(); ++i)
            if (lvGoods->topLevelItem(i)->checkState(0) == Qt::Checked)
                codes << lvGoods->topLevelItem(i)->text(0);
        edCodes->setText(codes.join(QLatin1Char(',')));
        accept();
    });
    QSqlQuery goods(static_cast<QSqlResult*>(nullptr));
    if (OpenQuery(this, goods, GoodsSql()))
        while (goods.next())
            FGoods.append({goods.value(QStringLiteral("typeen")).toString(),
                           goods.value(QStringLiteral("type")).toString(),
                           goods.value(QStringLiteral("belong")).toString()});
}

void TfrmGoods::showEvent(QShowEvent* Event) {
    lvGoods->clear();
    for (const QStringList& goods : std::as_const(FGoods)) {
        auto* item = new QTreeWidgetItem(lvGoods, goods);
        item->setCheckState(0,
                            InCommaList(goods[0], edCodes->text()) ? Qt::Checked : Qt::Unchecked);
    }
    QDialog::showEvent(Event);
}

// Changes the ticks only; edCodes keeps its text until "  确认" is pressed.
void TfrmGoods::SetAllTicks(bool Ticked) {
    for (int i = 0; i < lvGoods->topLevelItemCount(); ++i)
        lvGoods->topLevelItem(i)->setCheckState(0, Ticked ? Qt::Checked : Qt::Unchecked);
}
