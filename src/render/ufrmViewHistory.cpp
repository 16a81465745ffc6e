/*
 * Runs a modal dialog that pages through stored message records. The two entry functions build the
 * form, hand it the selection, then fill it and block until it closes. ShowDataInfo counts the
 * records, rebuilds the page list and loads page 1, while LoadData replaces the pane's content
 * with one page. FPager holds the selection that both counting and loading depend on, so it has to
 * be set first.
 */
#include "render/ufrmViewHistory.h"

#include "platform/uWebPane.h"
#include "render/uClientFuns.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Turning the wheel over the page list must not change the page.
class TPageList : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent* Event) override { Event->ignore(); }
};

} // namespace

TfrmViewHistory::TfrmViewHistory(TDataManage& Store, QWidget* Parent)
    : QDialog(Parent)
    , FPager(Store)
    , FWeb(new TWebPane(this))
    , FPages(new TPageList(this))
    , FCount(new QLabel(this)) {
    setWindowTitle(QStringLiteral("浏览历史记录"));
    resize(560, 520);
    auto* clear = new QPushButton(QStringLiteral("清空记录"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(FCount);
    bar->addStretch();
    bar->addWidget(FPages);
    bar->addWidget(clear);
    bar->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FWeb, 1);
    layout->addLayout(bar);

    // Combo indexes start at 0 and pages at 1. The activated signal comes only from a user's
    // choice, so refilling the list in ShowDataInfo does not load a page by itself.
    connect(FPages, &QComboBox::activated, this, [this](int Index) { LoadData(Index + 1); });
    // Counting again after the clear brings the page list, the total and the pane in line with the
    // store.
    connect(clear, &QPushButton::clicked, this, [this] {
        FPager.Clear();
        ShowDataInfo();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(FWeb, &TWebPane::PageLoaded, this, [this] {
        FWeb->SetBodyBorder(QStringLiteral("none"));
        FWeb->SetBodyMargin(QStringLiteral("0px"));
    });
}

void TfrmViewHistory::ShowDataInfo() {
    const int count = FPager.DataCount();
    // Rounds up so that a partly filled last page counts: with 10 a page, 21 records give 30 / 10
    // = 3 pages and 0 records give none.
    const int pages = (count + THistoryPager::PageSize - 1) / THistoryPager::PageSize;
    FPages->clear();
    for (int i = 1; i <= pages; ++i)
        FPages->addItem(QString::number(i));
    if (pages > 0)
        FPages->setCurrentIndex(0);
    FCount->setText(QStringLiteral("共有") + QString::number(count) + QStringLiteral("条数据."));
    LoadData(1);
}

void TfrmViewHistory::LoadData(int PageIndex) {
    // Emptied first, or the records written below would follow those of the page shown before.
    FWeb->SetBodyInnerHtml(QStringLiteral("<HTML></HTML>"));
    for (const THistoryRecord& r : FPager.LoadPage(PageIndex))
        WriteHtmlToWeb(FWeb, BuildHistoryHtml(r.FromNickName, r.Content, r.Font, r.CreateTime),
                       true, true);
}

namespace {

void ShowModal(TfrmViewHistory& Form) {
    Form.ShowDataInfo();
    Form.exec();
}

} // namespace

void ShowHistory(TDataManage& Store, const QString& FromUser, const QString& ToUser,
                 THistoryType HistoryType, QWidget* Parent) {
    // The form lives on the stack for the length of the dialog. Its selection must be complete
    // before ShowModal, which queries at once.
    TfrmViewHistory form(Store, Parent);
    form.SetFromUser(FromUser);
    form.SetToUser(ToUser);
    form.SetHistoryType(HistoryType);
    ShowModal(form);
}

void ShowRoomHistory(TDataManage& Store, const QString& DeptID, int RoomID, const QString& FromUser,
                     THistoryType HistoryType, QWidget* Parent) {
    TfrmViewHistory form(Store, Parent);
    form.SetDeptID(DeptID);
    form.SetRoomID(RoomID);
    form.SetFromUser(FromUser);
    form.SetHistoryType(HistoryType);
    ShowModal(form);
}
