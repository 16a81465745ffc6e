#include "backoffice/fExpInfo.h"

#include "backoffice/fDbControls.h"
#include "backoffice/uDataSet.h"
#include "backoffice/uExpertPhoto.h"
#include "backoffice/uPublicFuns.h"
#include "platform/uWebPane.h"
#include "render/uClientFuns.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TWebPane* MakePhotoPane(QWidget* Parent) {
    auto* pane = new TWebPane(Parent);
    pane->setFixedSize(132, 132);
    pane->setContextMenuPolicy(Qt::NoContextMenu);
    return pane;
}

// The blank page comes first and replaces whatever the pane showed before; only then is the
// photo's markup written into it.
void ShowPhotoView(TWebPane* Pane, const QString& Photo) {
    Pane->Navigate(QStringLiteral("about:blank"));
    WriteHtmlToWeb(Pane, ExpertPhotoView(ExpertWebSite(), Photo), true, false);
}

TfrmExpInfo::TfrmExpInfo(const TDataSet& Expert, QWidget* Parent)
    : QDialog(Parent) {
    setWindowTitle(QStringLiteral("专家信息"));
    resize(560, 420);
    const TDataSet& expert = Expert;
    const int row = expert.RecNo();
    const auto text = [&](const char* Field) { return expert.Text(row, QLatin1String(Field)); };
    auto* page = new QWidget(this);
    auto* form = new QFormLayout;
    const auto show = [&](const char* Caption, const QString& Value) {
        auto* value = new QLabel(Value, page);
        value->setWordWrap(true);
        value->setAccessibleName(QString::fromUtf8(Caption));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QString::fromUtf8(Caption), value);
    };
    show("昵称", text("opername"));
    show("姓名", text("ExpName"));
    show("性别", text("Sex"));
    show("年龄", text("Age"));
    show("简介", text("Intro"));
    show("交易手法", text("TradeMethod"));
    const QString goods = text("TradeGoods");
    show("交易品种", goods.isEmpty() ? QString() : GoodsCodesToNames(goods));
    lblExpCard = new QLabel(QStringLiteral("从业资格证号：") + text("ExpCard"), page);
    lblExpCard->setVisible(!text("ExpCard").isEmpty());
    form->addRow(lblExpCard);
    wbPhoto = MakePhotoPane(page);
    auto* columns = new QHBoxLayout(page);
    columns->addLayout(form, 1);
    columns->addWidget(wbPhoto, 0, Qt::AlignTop);
    pcInfo = new QTabWidget(this);
    pcInfo->addTab(page, QStringLiteral("基本资料"));
    pcInfo->addTab(new QWidget(this), QStringLiteral("我的互动区"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcInfo);
    layout->addLayout(ButtonRow({close}));
    ShowPhotoView(wbPhoto, text("Photo"));
}
