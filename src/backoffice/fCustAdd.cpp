/*
 * Edits one customer record through controls bound to the caller's dataset, and the customer's
 * follow-ups through a dataset of its own. The two are saved differently: the record is written
 * only when Save posts it, while a follow-up is written as soon as its own editor confirms it or
 * its deletion is confirmed. After each follow-up change the list is read again and TracesChanged
 * is set, so that the caller can refresh its count. However the dialog ends, done cancels what is
 * still pending on the customer.
 */
#include "backoffice/fCustAdd.h"

#include "backoffice/fCustTrace.h"
#include "backoffice/fDbControls.h"
#include "backoffice/fPublic.h"
#include "backoffice/fdmMain.h"
#include "backoffice/uCustomerSql.h"
#include "link/uLoginValues.h"
#include "platform/uMessageBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QList<TGridColumn> OwnerColumns{{QStringLiteral("operid"), QStringLiteral("编号")},
                                      {QStringLiteral("opername"), QStringLiteral("姓名")},
                                      {QStringLiteral("deptid"), QStringLiteral("通行证号")}};

} // namespace

// The order of the steps matters: the new record's defaults are set and the selectors' datasets
// opened before BuildBasePage binds controls to them, and both pages must exist before LoadTraces
// and ShowGoodsNames write into their controls. dmMain must exist already, since the datasets come
// from it in the initializer list.
TfrmCustAdd::TfrmCustAdd(TDataSet& Customer, bool TracePage,
                         std::function<void(const QVariant& No)> OnSaved, QWidget* Parent)
    : QDialog(Parent)
    , FCustomer(Customer)
    , FOnSaved(std::move(OnSaved))
    , FAccounts(dmMain->NewDataSet("adqCustDept", this))
    , FOwners(dmMain->NewDataSet("adqOperDept", this))
    , FTraces(dmMain->NewDataSet("adqCustTrace", this)) {
    setWindowTitle(QStringLiteral("客户信息"));
    resize(980, 660);
    TDataSet& customer = FCustomer;
    const TLoginValues& user = TdmMain::UserValues();
    const TCustomerQuery query(user, dmMain->Dialect());
    const bool adding = customer.State() == TDataSetState::Insert;
    // Only a record being inserted gets defaults: the user as owner, today at midnight as
    // registration date, 1 for Sex and 0 for the coded fields and the amount. An existing record
    // keeps its values.
    if (adding) {
        const QVariant zero(0);
        customer.SetFieldValue(QStringLiteral("BOperID"), user.UserId);
        customer.SetFieldValue(QStringLiteral("RegDate"),
                               QDateTime(QDate::currentDate(), QTime(0, 0)));
        customer.SetFieldValue(QStringLiteral("Sex"), 1);
        for (const char* field :
             {"Property", "Mo", "Moneys", "IfTrade", "IfVornex", "IfCapiManage", "IfStock"})
            customer.SetFieldValue(QString::fromLatin1(field), zero);
    }
    // Both the query of LoadTraces and each new follow-up use this number to refer to the
    // customer.
    FNo = customer.FieldValue(QStringLiteral("No"));
    // The selectors' lists are read again each time the editor opens.
    if (query.IsManager()) {
        // Only a manager may choose another owner. For anybody else FOwners stays unopened here
        // and both selectors are disabled below.
        FOwners->SetSql(query.OwnerCandidatesSql());
        OpenDataSet(this, *FOwners);
    }
    FAccounts->SetSql(query.AccountsWithoutRecordSql());
    OpenDataSet(this, *FAccounts);

    pcCust = new QTabWidget(this);
    pcCust->addTab(BuildBasePage(), QStringLiteral("基本资料"));
    pcCust->addTab(BuildTracePage(), QStringLiteral("跟进资料"));
    edOperID->setEnabled(query.IsManager());
    edBOperID->setEnabled(query.IsManager());
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    connect(btnOk, &QPushButton::clicked, this, &TfrmCustAdd::Save);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcCust);
    layout->addLayout(ButtonRow({btnOk, btnCancel}));

    if (adding) {
        // A record that has not been posted has nothing a follow-up could refer to, so the second
        // page is hidden and LoadTraces is not run.
        pcCust->setTabVisible(1, false);
    } else {
        const bool corporate = customer.FieldValue(QStringLiteral("Property")).toInt() != 0;
        lblTraceTitle->setText(
            customer.FieldText(corporate ? QStringLiteral("Corp") : QStringLiteral("CustName")));
        LoadTraces();
    }
    ShowGoodsNames(customer, edGoods);
    // A new record opens on the first page even when TracePage is set, because its second tab is
    // hidden.
    pcCust->setCurrentIndex(TracePage && !adding ? 1 : 0);
    if (pcCust->currentIndex() == 0)
        edCustName->setFocus();
}

// Lays out the fields in the order of the calls, each control bound to the column named in its
// call. Only the controls that other methods enable, focus or check are kept in members; the rest
// work through their binding alone. A misspelt column name would therefore not show up when
// compiling.
QWidget* TfrmCustAdd::BuildBasePage() {
    auto* page = new QWidget(this);
    TFieldGrid g(page, &FCustomer);
    edOperID = g.Lookup("CTA账号", "OperID", FAccounts,
                        {{QStringLiteral("operid"), QStringLiteral("CTA账号")},
                         {QStringLiteral("opername"), QStringLiteral("姓名")}});
    edBOperID = g.Lookup("所属人员", "BOperID", FOwners, OwnerColumns);
    g.Radio("客户性质", "Property");
    g.Combo("性格特征", "Trait");
    g.NewRow();
    edCustName = g.Edit("姓名", "CustName");
    g.Combo("性别", "Sex");
    g.Date("生日", "Birthday");
    g.Number("年龄", "Age");
    g.NewRow();
    g.Edit("身份证", "IdCard");
    g.Edit("籍贯", "Place");
    g.Edit("地址", "Addr", 2);
    g.Edit("手机1", "Mobile1");
    g.Edit("手机2", "Mobile2");
    g.Edit("固话1", "Phone1");
    g.Edit("固话2", "Phone2");
    g.Memo("备注", "PNotes", 4);
    g.NewRow();
    auto* corp = new QGroupBox(QStringLiteral("企业"), page);
    {
        // A second grid inside the box, over the same dataset, so the company's fields are posted
        // together with the person's.
        TFieldGrid c(corp, &FCustomer);
        edCorp = c.Edit("企业名称", "Corp");
        c.Edit("负责人", "CorpCustName");
        c.Edit("联系人", "CorpConName");
        c.Edit("联系人手机", "CorpMobile1");
        c.Edit("固话1", "CorpPhone1");
        c.Edit("固话2", "CorpPhone2");
        c.Edit("地址", "CorpAddr", 2);
        c.Memo("备注", "CNotes", 4);
    }
    g.Wide(corp);
    g.Combo("交易手法", "TradeMethod");
    g.Radio("盈亏状况", "IfTrade");
    g.Combo("市场分类", "MarketType");
    g.Edit("QQ号码", "qq");
    QWidget* goods = nullptr;
    const TGoodsBox goodsBox = MakeGoodsField(page, &goods);
    edGoods = goodsBox.Edit;
    btnGoods = goodsBox.Button;
    // The goods box is not bound to a column as its neighbours are: PickTradeGoods gets both the
    // dataset and the box, and the constructor fills the box through ShowGoodsNames.
    connect(btnGoods, &QPushButton::clicked, this,
            [this] { PickTradeGoods(FCustomer, edGoods, this); });
    g.Add("交易品种", goods);
    g.Radio("是否股民", "IfStock");
    g.Number("资金量（万元）", "Moneys");
    g.Memo("投资情况", "TradeNotes", 1);
    g.Radio("Vornex防火墙", "IfVornex");
    g.Radio("理财", "IfCapiManage");
    edRegDate = g.Date("注册日期", "RegDate");
    g.Date("开户日期", "OpenDate");
    g.Layout()->setRowStretch(g.Layout()->rowCount(), 1);
    return page;
}

// Builds the follow-up grid with its menu, title and counter but reads no rows. LoadTraces fills
// them later and uses miTraceEdit, miTraceDelete and edTraceCount, so it must not run before this
// method.
QWidget* TfrmCustAdd::BuildTracePage() {
    auto* page = new QWidget(this);
    lblTraceTitle = new QLabel(QStringLiteral("客户跟进信息"), page);
    QFont title = lblTraceTitle->font();
    title.setBold(true);
    title.setPointSize(title.pointSize() + 2);
    lblTraceTitle->setFont(title);
    btnTraceAdd = new QPushButton(QStringLiteral("新增"), page);
    edTraceCount = new QLineEdit(page);
    edTraceCount->setReadOnly(true);
    edTraceCount->setAccessibleName(QStringLiteral("跟进次数"));
    edTraceCount->setMaximumWidth(80);
    grdTrace = new TDBGrid(page);
    grdTrace->SetDataSet(FTraces);
    grdTrace->SetColumns({{QStringLiteral("tracedate"), QStringLiteral("跟进日期"), 140},
                          {QStringLiteral("tracecont"), QStringLiteral("跟进内容"), 0}});
    grdTrace->horizontalHeader()->setStretchLastSection(true);
    grdTrace->SetWrapRows(true);
    grdTrace->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(grdTrace);
    miTraceEdit = menu->addAction(QStringLiteral("修改"), this, &TfrmCustAdd::EditTrace);
    miTraceDelete = menu->addAction(QStringLiteral("删除"), this, &TfrmCustAdd::DeleteTrace);
    connect(grdTrace, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& At) { menu->popup(grdTrace->viewport()->mapToGlobal(At)); });
    // Disabling the menu entries does not stop a double click, so an empty list is checked for
    // here as well.
    connect(grdTrace, &QAbstractItemView::doubleClicked, this, [this] {
        if (FHasTrace)
            EditTrace();
    });
    connect(btnTraceAdd, &QPushButton::clicked, this, &TfrmCustAdd::AddTrace);
    auto* bar = new QHBoxLayout;
    bar->addWidget(lblTraceTitle);
    bar->addStretch();
    bar->addWidget(btnTraceAdd);
    bar->addWidget(new QLabel(QStringLiteral("跟进次数"), page));
    bar->addWidget(edTraceCount);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(bar);
    layout->addWidget(grdTrace);
    return page;
}

// Reads the customer's follow-ups again and derives from the row count what depends on it:
// FHasTrace, the two menu entries and the counter. With 0 rows both entries are disabled and the
// counter shows 0. Whatever changes the follow-ups must call this afterwards, or these would go
// stale.
void TfrmCustAdd::LoadTraces() {
    TDataSet& trace = *FTraces;
    trace.SetSql(QStringLiteral("SELECT * FROM t_custtrace WHERE CustNo = ? ORDER BY ") +
                     dmMain->Dialect().Order(QStringLiteral("tracedate"), true),
                 {FNo});
    OpenDataSet(this, trace);
    const int count = trace.RecordCount();
    FHasTrace = count > 0;
    miTraceEdit->setEnabled(FHasTrace);
    miTraceDelete->setEnabled(FHasTrace);
    edTraceCount->setText(QString::number(count));
}

void TfrmCustAdd::Save() {
    TDataSet& customer = FCustomer;
    // The controls handed in are all on the first page, which has to be in front before one of
    // them can take the focus.
    const auto refuse = [this](const QString& Text, QWidget* Control) {
        ShowMessageBox(this, Text, QStringLiteral("提示"), TMsgIcon::Information);
        pcCust->setCurrentIndex(0);
        Control->setFocus();
    };
    // Blanks count as empty, and one of the two names is enough: a company without a person's name
    // passes.
    if (customer.FieldText(QStringLiteral("CustName")).trimmed().isEmpty() &&
        customer.FieldText(QStringLiteral("Corp")).trimmed().isEmpty())
        return refuse(QStringLiteral("姓名或企业名称必须填写一个！"), edCustName);
    if (edRegDate->IsNull())
        return refuse(QStringLiteral("登记日期必须填写！"), edRegDate);
    // The list shows only customers whose account exists: a record without one would vanish.
    if (customer.FieldText(QStringLiteral("OperID")).trimmed().isEmpty())
        return refuse(QStringLiteral("CTA账号必须填写！"), edOperID);
    if (!ShowMessageBox(this, QStringLiteral("确认保存？"), QStringLiteral("保存"),
                        TMsgIcon::Question))
        return;
    // When the post fails, the dialog stays open with the input, so the user can correct it and
    // try again.
    if (!customer.Post()) {
        ShowDatabaseError(this, customer.LastError());
        return;
    }
    // The key is taken before the callback runs, as the callback may reopen this same dataset. The
    // cancel in done follows only after that, through accept.
    if (FOnSaved)
        FOnSaved(customer.LastKey());
    accept();
}

// Puts the follow-up dataset into insert or edit state first, since the editor expects to find it
// so; if that fails, no editor opens. A cancelled editor has already undone the state in its own
// done, so the list is read again only after a confirmed one.
void TfrmCustAdd::EditTraceIn(bool Append) {
    TDataSet& trace = *FTraces;
    if (!(Append ? trace.Append() : trace.Edit()))
        return;
    TfrmCustTrace editor(*FTraces, FNo, this);
    if (editor.exec() == QDialog::Accepted) {
        TracesChanged = true;
        LoadTraces();
    }
}

void TfrmCustAdd::AddTrace() {
    EditTraceIn(true);
}

void TfrmCustAdd::EditTrace() {
    EditTraceIn(false);
}

void TfrmCustAdd::DeleteTrace() {
    TDataSet& trace = *FTraces;
    // A row must be current as well, because the number to delete is read from it. The question is
    // asked last, so that it never appears without a record.
    if (!FHasTrace || trace.RecNo() < 0 ||
        !ShowMessageBox(this, QStringLiteral("您正在删除一条记录!"), QStringLiteral("删除"),
                        TMsgIcon::Question))
        return;
    // This takes effect at once: cancelling the customer editor afterwards does not bring the
    // follow-up back.
    ExecStatement(this, {QStringLiteral("DELETE FROM t_custtrace WHERE No = ?"),
                         {trace.Value(trace.RecNo(), QStringLiteral("No"))}});
    TracesChanged = true;
    LoadTraces();
}

// Accept, reject, Esc and the window's close button all end here, which makes it the one place to
// drop unposted input. After a successful Save the record has already been written.
void TfrmCustAdd::done(int Result) {
    FCustomer.Cancel();
    QDialog::done(Result);
}
