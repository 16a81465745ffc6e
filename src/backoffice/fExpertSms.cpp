#include "backoffice/fExpertSms.h"

#include "backoffice/fPublic.h"
#include "backoffice/fdmMain.h"
#include "backoffice/uUserRel.h"
#include "link/uLoginValues.h"

#include <QListWidget>
#include <QSqlQuery>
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
    QSqlQuery subscribers(static_cast<QSqlResult*>(nullptr));
    if (OpenQuery(this, subscribers, SubscribersSql(TdmMain::UserValues().UserId)))
        while (subscribers.next())
            new QListWidgetItem(
                style()->standardIcon(QStyle::SP_FileIcon),
                AccountCaption(subscribers.value(QStringLiteral("opername")).toString(),
                               subscribers.value(QStringLiteral("operid")).toString()),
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
