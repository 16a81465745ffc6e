#include "backoffice/fExpertSms.h"

#include "backoffice/fPublic.h"
#include "backoffice/fdmMain.h"
#include "backoffice/uUserRel.h"
#include "link/uLoginValues.h"

#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

TfrmExpertSms::TfrmExpertSms(QWidget* Parent)
    : QDialog(Parent) {
    resize(360, 420);
    lvCustomers = new QListWidget(this);
    lvCustomers->setObjectName(QStringLiteral("lvCustomers"));
    lvCustomers->setViewMode(QListView::ListMode);
    lvCustomers->setSelectionMode(QAbstractItemView::NoSelection);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvCustomers);
    TDataSet& tmp = *dmMain->adqTmp;
    tmp.SetSql(SubscribersSql(TdmMain::UserValues().UserId));
    OpenDataSet(this, tmp);
    for (int row = 0; tmp.Active() && row < tmp.RecordCount(); ++row)
        new QListWidgetItem(style()->standardIcon(QStyle::SP_FileIcon),
                            AccountCaption(tmp.Text(row, QStringLiteral("opername")),
                                           tmp.Text(row, QStringLiteral("operid"))),
                            lvCustomers);
    setWindowTitle(SubscribersCaption(lvCustomers->count()));
}

TfrmExpertSms::~TfrmExpertSms() {
    dmMain->Close();
}

void ShowExpertSms(QWidget* Parent) {
    TfrmExpertSms form(Parent);
    form.exec();
}
