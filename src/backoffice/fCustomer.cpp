/*
 * Shows the customer list with its search panel, totals and record commands. The constructor only
 * builds the widgets; the first showEvent creates FQuery, loads the list and opens up what the
 * user's role allows, so searching and refreshing need the window to have been shown. Search hands
 * the panel's values to FQuery, and RefreshList then reads both the list and the totals from
 * FQuery's SQL. FCustomers is shared with the customer editor, which edits the list's current
 * record in place and calls back to have the list read again.
 */
#include "backoffice/fCustomer.h"

#include "backoffice/fCustAdd.h"
#include "backoffice/fDbControls.h"
#include "backoffice/fLoginLog.h"
#include "backoffice/fLoginchart.h"
#include "backoffice/fPublic.h"
#include "backoffice/fTraceList.h"
#include "backoffice/fUpdateCust.h"
#include "backoffice/fdmMain.h"
#include "link/uLoginValues.h"
#include "platform/uMessageBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyle>
#include <QVBoxLayout>

// The one customer window, or null. The constructor sets it and the destructor clears it.
TfrmCustomer* frmCustomer = nullptr;

namespace {

// Nothing is selected at first, so the hint shows as placeholder and currentIndex is -1, which
// stands for "no condition" until the user picks an entry. The hint is also the tooltip and the
// accessible name, since the placeholder disappears once something is chosen.
QComboBox* Selector(const QString& Hint, const QStringList& Items, QWidget* Parent) {
    auto* combo = new QComboBox(Parent);
    combo->addItems(Items);
    combo->setCurrentIndex(-1);
    combo->setPlaceholderText(Hint);
    combo->setToolTip(Hint);
    combo->setAccessibleName(Hint);
    return combo;
}

QLineEdit* TotalBox(const QString& Caption, QWidget* Parent) {
    auto* box = new QLineEdit(Parent);
    box->setReadOnly(true);
    box->setAccessibleName(Caption);
    box->setMaximumWidth(110);
    return box;
}

// The customer grid's columns, in order.
const QList<TGridColumn>& CustomerColumns() {
    // Built once, on the first call, and then shared. The field names have to match the columns of
    // the list's SQL. The names in dates get a width of 150 and the others 0; a date column added
    // to the table must be entered there too.
    static const QList<TGridColumn> columns = [] {
        const std::pair<const char*, const char*> table[] = {{"OperID", "CTA账号"},
                                                             {"bopername", "所属人员"},
                                                             {"tracenum", "跟进次数"},
                                                             {"logintimes", "登录次数"},
                                                             {"logindate", "上次登录时间"},
                                                             {"RegDate", "注册日期"},
                                                             {"ibteach", "VIP"},
                                                             {"CustName", "客户姓名"},
                                                             {"Mobile1", "手机1"},
                                                             {"qq", "QQ号码"},
                                                             {"MarketType", "市场分类"},
                                                             {"Addr", "家庭地址"},
                                                             {"Moneys", "资金量"},
                                                             {"vipsdate", "VIP开始日期"},
                                                             {"vipedate", "VIP结束日期"},
                                                             {"PNotes", "备注"},
                                                             {"Sex", "性别"},
                                                             {"IfTrade", "盈亏状况"},
                                                             {"OpenDate", "开户日期"},
                                                             {"Mo", "营销状态"},
                                                             {"Age", "年龄"},
                                                             {"Phone1", "固话1"},
                                                             {"Birthday", "生日"},
                                                             {"IfVornex", "Vornex防火墙"},
                                                             {"Corp", "企业名称"},
                                                             {"CorpCustName", "企业负责人"},
                                                             {"CorpConName", "企业联系人"},
                                                             {"CorpMobile1", "企业联系人手机"},
                                                             {"CorpPhone1", "企业固话1"},
                                                             {"CorpAddr", "企业地址"},
                                                             {"TradeGoods", "交易品种"},
                                                             {"TradeMethod", "交易手法"},
                                                             {"deptid", "通行证号"}};
        const QStringList dates{"logindate", "RegDate",  "vipsdate",
                                "vipedate",  "OpenDate", "Birthday"};
        QList<TGridColumn> list;
        // The titles are not ASCII and so are read as UTF-8, while Latin-1 is enough for the field
        // names.
        for (const auto& [field, title] : table) {
            const QString name = QString::fromLatin1(field);
            list.append({name, QString::fromUtf8(title), dates.contains(name) ? 150 : 0});
        }
        return list;
    }();
    return columns;
}

} // namespace

// Builds the window without touching the database beyond creating two unopened datasets. Commands
// reserved for managers start hidden, and showEvent reveals them once the role is known. The panel
// must be built before the last line, because btnAdd is created in it.
TfrmCustomer::TfrmCustomer(QWidget* Parent)
    : QWidget(Parent)
    , FCustomers(dmMain->NewDataSet("adqCustomer", this))
    , FOwners(dmMain->NewDataSet("adqOperDept", this)) {
    frmCustomer = this;
    setWindowTitle(TdmMain::UserValues().ProgramName + QStringLiteral("客户管理"));
    resize(1200, 760);
    grdCustomer = new TDBGrid(this);
    grdCustomer->setObjectName(QStringLiteral("grdCustomer"));
    grdCustomer->setAccessibleName(QStringLiteral("客户列表"));
    // Deleting customers and changing their owner work on several rows at once, so the grid has to
    // allow more than one.
    grdCustomer->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdCustomer->SetDataSet(FCustomers);
    grdCustomer->SetColumns(CustomerColumns());
    // IfStock, state_open and state_trade are not among the grid's columns, but the list's SQL
    // must go on delivering them for the colours.
    grdCustomer->RowColor = [this](int Row) -> std::optional<quint32> {
        const TDataSet& list = *FCustomers;
        return CustomerRowColor(list.Value(Row, QStringLiteral("IfStock")),
                                list.Value(Row, QStringLiteral("state_open")),
                                list.Value(Row, QStringLiteral("state_trade")));
    };
    // An item view gets its mouse events on the viewport, so a filter on the grid itself would not
    // see the clicks.
    grdCustomer->viewport()->installEventFilter(this);
    connect(grdCustomer, &TDBGrid::TitleClicked, grdCustomer, &TDBGrid::SortBy);
    connect(grdCustomer, &QAbstractItemView::doubleClicked, this, [this] { EditCustomer(false); });

    pmCustomer = new QMenu(this);
    miTrace =
        pmCustomer->addAction(QStringLiteral("客户跟进"), this, [this] { EditCustomer(true); });
    miUpdateCust =
        pmCustomer->addAction(QStringLiteral("更换所属人员"), this, &TfrmCustomer::UpdateCustomers);
    miLoginLog = pmCustomer->addAction(QStringLiteral("上下线日志"), this,
                                       &TfrmCustomer::ShowCustomerLoginLog);
    miEdit = pmCustomer->addAction(QStringLiteral("修改"), this, [this] { EditCustomer(false); });
    miDelete = pmCustomer->addAction(QStringLiteral("删除"), this, &TfrmCustomer::DeleteCustomers);
    grdCustomer->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdCustomer, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        pmCustomer->popup(grdCustomer->viewport()->mapToGlobal(At));
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildSearchPanel());
    layout->addWidget(grdCustomer, 1);
    layout->addWidget(BuildTotalsBar());
    for (QAction* a : {miUpdateCust, miDelete})
        a->setVisible(false);
    btnAdd->setVisible(false);
}

// The test keeps the destruction of one window from clearing the pointer to another one.
TfrmCustomer::~TfrmCustomer() {
    if (frmCustomer == this)
        frmCustomer = nullptr;
}

// Creates the search controls and buttons, connects them and sets them out in three rows. No
// control starts a search when its value changes: the conditions count only when Search reads
// them, on the button or on Enter in the customer box.
QWidget* TfrmCustomer::BuildSearchPanel() {
    auto* panel = new QWidget(this);
    const auto label = [panel](const char* Caption) {
        return new QLabel(QString::fromUtf8(Caption), panel);
    };
    edBOperId = new TDBLookupCombo(panel);
    edBOperId->setAccessibleName(QStringLiteral("人员"));
    // Stays disabled until showEvent has loaded the owners for a manager.
    edBOperId->setEnabled(false);
    edBOperId->setMinimumWidth(110);
    edCustName = new QLineEdit(panel);
    edCustName->setAccessibleName(QStringLiteral("客户"));
    edCustName->setToolTip(QStringLiteral("请输入客户姓名、客户手机号码或CTA账号或QQ号码"));
    edCustName->setPlaceholderText(edCustName->toolTip());
    edCustName->setMinimumWidth(300);
    // SearchValues passes on the position of the chosen entry, not its text, so the order of these
    // entries is part of the search: the first is 0, the last 3. The same holds for the date types
    // and the other selectors, except the comparison.
    edCstate = Selector(QStringLiteral("客户状态"),
                        {QStringLiteral("跟踪"), QStringLiteral("开户"), QStringLiteral("理财"),
                         QStringLiteral("VIP")},
                        panel);
    edTradeMethod =
        Selector(QStringLiteral("交易手法"), CodeText(TCodeKind::TradeMethod).Texts(), panel);
    const TGoodsBox goods = MakeGoodsBox(panel);
    edGoods = goods.Edit;
    btnGoods = goods.Button;
    wwDBLookupCombo1 = MakeDeptSelector(panel);
    edDateType = Selector(QStringLiteral("日期类型"),
                          {QStringLiteral("注册日期"), QStringLiteral("开户日期"),
                           QStringLiteral("上线日期"), QStringLiteral("VIP开始日期"),
                           QStringLiteral("VIP截止日期"), QStringLiteral("上次登录日期")},
                          panel);
    dpStart = MakeDatePicker(panel, QStringLiteral("开始日期"));
    dpEnd = MakeDatePicker(panel, QStringLiteral("截止日期"));
    edm1 = new QLineEdit(panel);
    edm2 = new QLineEdit(panel);
    edm1->setAccessibleName(QStringLiteral("资金量"));
    edm2->setAccessibleName(QStringLiteral("资金量至"));
    for (QLineEdit* box : {edm1, edm2})
        box->setMaximumWidth(70);
    // The empty last entry lets the user take the choice back. This selector is read by its text,
    // so that entry gives the same value as no choice at all.
    cmbbt = Selector(QStringLiteral("比较"),
                     {QStringLiteral("之间"), QStringLiteral("大于"), QStringLiteral("小于"),
                      QStringLiteral("等于"), QString()},
                     panel);
    ediftrade =
        Selector(QStringLiteral("盈亏状况"), {QStringLiteral("亏"), QStringLiteral("盈")}, panel);
    edIfStock = Selector(QStringLiteral("是否股民"),
                         {QStringLiteral("否"), QStringLiteral("是"), QString()}, panel);
    edMarketType =
        Selector(QStringLiteral("市场分类"), CodeText(TCodeKind::MarketType).Texts(), panel);

    const auto button = [panel](const QString& Caption) { return new QPushButton(Caption, panel); };
    btnSearch = button(QStringLiteral("查询"));
    btnRefresh = button(QStringLiteral("刷新"));
    btnAdd = button(QStringLiteral("新增"));
    btnTraceList = button(QStringLiteral("跟进报告"));
    btnLoginChart = button(QStringLiteral("上线统计"));
    btnClear = button(QStringLiteral("清空"));
    btnClear->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    btnClear->setToolTip(QStringLiteral("清空查询条件"));
    btnClear->setAccessibleName(QStringLiteral("清空查询条件"));
    btnSearch->setDefault(true);
    connect(btnSearch, &QPushButton::clicked, this, &TfrmCustomer::Search);
    connect(edCustName, &QLineEdit::returnPressed, this, &TfrmCustomer::Search);
    // The lambda drops the signal's checked flag. Connected directly, RefreshList would take that
    // bool as a record number to look for, because even false makes a valid QVariant.
    connect(btnRefresh, &QPushButton::clicked, this, [this] { RefreshList(); });
    connect(btnAdd, &QPushButton::clicked, this, &TfrmCustomer::AddCustomer);
    connect(btnTraceList, &QPushButton::clicked, this, &TfrmCustomer::ShowTraceList);
    connect(btnLoginChart, &QPushButton::clicked, this, &TfrmCustomer::ShowLoginChart);
    connect(btnClear, &QPushButton::clicked, this, &TfrmCustomer::ClearConditions);
    connect(btnGoods, &QPushButton::clicked, this, [this] { PickSearchGoods(edGoods, this); });

    auto* first = new QHBoxLayout;
    first->addWidget(label("人员"));
    first->addWidget(edBOperId);
    first->addWidget(label("客户"));
    first->addWidget(edCustName);
    first->addWidget(edCstate);
    first->addWidget(edTradeMethod);
    first->addWidget(label("交易品种"));
    first->addLayout(goods.Row);
    first->addWidget(wwDBLookupCombo1);
    first->addStretch();
    auto* second = new QHBoxLayout;
    second->addWidget(edDateType);
    second->addWidget(label("开始日期"));
    second->addWidget(dpStart);
    second->addWidget(label("截止日期"));
    second->addWidget(dpEnd);
    second->addSpacing(12);
    second->addWidget(label("资金量"));
    second->addWidget(edm1);
    second->addWidget(cmbbt);
    second->addWidget(edm2);
    second->addSpacing(12);
    second->addWidget(label("盈亏状况"));
    second->addWidget(ediftrade);
    second->addWidget(label("股民"));
    second->addWidget(edIfStock);
    second->addWidget(edMarketType);
    second->addStretch();
    auto* third = new QHBoxLayout;
    for (QPushButton* b : {btnSearch, btnRefresh, btnAdd, btnTraceList, btnLoginChart, btnClear})
        third->addWidget(b);
    third->addStretch();
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(first);
    layout->addLayout(second);
    layout->addLayout(third);
    return panel;
}

QWidget* TfrmCustomer::BuildTotalsBar() {
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    // Box is a reference to the member pointer, so the call both creates the box and stores it
    // where ShowTotals finds it. The caption serves as label and accessible name, and the unit is
    // added only when given.
    const auto add = [&](const char* Caption, QLineEdit*& Box, const char* Unit = nullptr) {
        const QString caption = QString::fromUtf8(Caption);
        layout->addWidget(new QLabel(caption, bar));
        Box = TotalBox(caption, bar);
        layout->addWidget(Box);
        if (Unit)
            layout->addWidget(new QLabel(QString::fromUtf8(Unit), bar));
        layout->addSpacing(10);
    };
    add("记录条数", edCount);
    add("资金量合计", edMoneys, "万元");
    add("盈亏状况", edTrade);
    add("Vornex防火墙", edVornex);
    add("跟踪数", edTrack);
    add("开户数", edOpened);
    layout->addStretch();
    return bar;
}

// Does the work that needs the database and the user's role, once. The list comes first, then the
// owners for a manager, and the department selector for a super administrator.
void TfrmCustomer::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    // The event comes again each time the window is shown anew. An existing FQuery marks the first
    // time as done, so a later show keeps the search conditions and the loaded list.
    if (FQuery)
        return;
    const TLoginValues& user = TdmMain::UserValues();
    TDataSet* depts = dmMain->NewDepts(this);
    OpenDataSet(this, *depts);
    // Must exist before RefreshList below, which takes its SQL from it.
    FQuery = std::make_unique<TCustomerQuery>(user, dmMain->Dialect());
    RefreshList();
    if (FQuery->IsManager()) {
        // The same dataset later feeds the window for changing the owner, which can be reached
        // only through the entry made visible here.
        FOwners->SetSql(FQuery->OwnerCandidatesSql());
        OpenDataSet(this, *FOwners);
        edBOperId->SetLookup(FOwners, {{QStringLiteral("operid"), QStringLiteral("编号")},
                                       {QStringLiteral("opername"), QStringLiteral("姓名")},
                                       {QStringLiteral("deptid"), QStringLiteral("通行证号")}});
        edBOperId->setEnabled(true);
        btnAdd->setVisible(true);
        miUpdateCust->setVisible(true);
        miDelete->setVisible(true);
    }
    if (user.IsSuperAdmin) {
        wwDBLookupCombo1->SetLookup(depts, DeptLookupColumns());
        wwDBLookupCombo1->setVisible(true);
    }
    edCustName->setFocus();
}

// Copies the panel into a plain value without checking anything; a selector without a choice gives
// -1. Amounts are passed as the text typed, so it is left to FQuery's Search to accept or refuse
// them.
TCustomerSearch TfrmCustomer::SearchValues() const {
    TCustomerSearch s;
    s.BOperId = edBOperId->KeyValue();
    s.CustText = edCustName->text();
    s.State = edCstate->currentIndex();
    s.TradeMethod = edTradeMethod->currentIndex();
    s.Goods = edGoods->text();
    s.DateType = edDateType->currentIndex();
    s.Start = dpStart->date();
    s.End = dpEnd->date();
    s.Money1 = edm1->text();
    s.Compare = cmbbt->currentText();
    s.Money2 = edm2->text();
    s.IfTrade = ediftrade->currentIndex();
    s.IfStock = edIfStock->currentIndex();
    s.MarketType = edMarketType->currentIndex();
    // The department counts only while its selector is visible, and showEvent makes it visible
    // only for a super administrator. Otherwise the value is empty.
    s.DeptId = wwDBLookupCombo1->isVisible() ? wwDBLookupCombo1->KeyValue() : QString();
    return s;
}

// Refused conditions leave the displayed list untouched: the message is shown, the focus goes to
// the first amount box, and nothing is read. Accepted ones are held by FQuery, so the refresh
// button reads the list with them again and ignores what has been typed since.
void TfrmCustomer::Search() {
    QString message;
    if (!FQuery->Search(SearchValues(), &message)) {
        ShowMessageBox(this, message, QStringLiteral("提示"), TMsgIcon::Information);
        edm1->setFocus();
        return;
    }
    RefreshList();
}

// Reads the list and its totals again with the conditions FQuery holds. Everything that changes
// customers or their follow-ups from this window ends here.
void TfrmCustomer::RefreshList(const QVariant& No) {
    TDataSet& list = *FCustomers;
    list.SetSql(FQuery->ListSql());
    OpenDataSet(this, list);
    ShowTotals();
    // Reopening loses the current record, so a caller that passes a number gets that customer
    // looked up again. Without a number, or when the list did not open, the position is left
    // alone.
    if (No.isValid() && list.Active())
        list.SetRecNo(list.Locate(QStringLiteral("No"), No));
}

void TfrmCustomer::ShowTotals() {
    // Starts without a connection, because a default QSqlQuery would ask Qt for its default one.
    QSqlQuery result(static_cast<QSqlResult*>(nullptr));
    OpenQuery(this, result, FQuery->TotalsSql());
    const TCustomerTotals totals = TCustomerQuery::ReadTotals(result);
    edCount->setText(QString::number(totals.Count));
    // A null sum leaves the box blank instead of showing 0; the counts are always shown as
    // numbers.
    edMoneys->setText(totals.Moneys.isNull() ? QString() : totals.Moneys.toString());
    edTrade->setText(QString::number(totals.Trade));
    edVornex->setText(QString::number(totals.Vornex));
    edTrack->setText(QString::number(totals.Track));
    edOpened->setText(QString::number(totals.Opened));
}

// Only resets controls. The list and FQuery's conditions stay as they are until the next search.
void TfrmCustomer::ClearConditions() {
    edBOperId->Clear();
    edCstate->setCurrentIndex(-1);
    edCustName->clear();
    edTradeMethod->setCurrentIndex(-1);
    edGoods->clear();
    // The tooltip is emptied along with the text, so that it cannot describe goods no longer
    // chosen.
    edGoods->setToolTip(QString());
    edDateType->setCurrentIndex(-1);
    ediftrade->setCurrentIndex(-1);
}

// Append puts the list's own dataset into insert state, by which the editor recognises a new
// record. If it fails, no editor opens. After a save the list is read again and placed on the new
// customer; after a cancel the editor's done takes the insert back.
void TfrmCustomer::AddCustomer() {
    if (!FCustomers->Append())
        return;
    TfrmCustAdd editor(
        *FCustomers, false, [this](const QVariant& No) { RefreshList(No); }, this);
    editor.exec();
}

// Serves the double click and two menu entries, which differ only in the page the editor opens on.
void TfrmCustomer::EditCustomer(bool TracePage) {
    TDataSet& list = *FCustomers;
    // Taken before the editor opens, as the refresh at the end needs the number of the customer it
    // was opened for.
    const QVariant no = list.Value(list.RecNo(), QStringLiteral("No"));
    if (!list.Edit())
        return;
    bool saved = false;
    // The callback holds saved by reference, which is sound because exec returns before the
    // variable goes out of scope. It refreshes during the save, so the check below adds a refresh
    // only when follow-ups changed and the record itself was not saved.
    TfrmCustAdd editor(
        list, TracePage,
        [this, &saved](const QVariant& No) {
            saved = true;
            RefreshList(No);
        },
        this);
    editor.exec();
    // Follow-ups are written as they are made; the list shows their number.
    if (editor.TracesChanged && !saved)
        RefreshList(no);
}

void TfrmCustomer::DeleteCustomers() {
    TDataSet& list = *FCustomers;
    const QList<int> rows = grdCustomer->SelectedRows();
    if (!ShowMessageBox(
            this,
            QStringLiteral("您正在删除") + QString::number(rows.size()) +
                QStringLiteral("条客户记录，该客户的所有跟进记录也将被删除，确认要删除吗？"),
            QStringLiteral("删除"), TMsgIcon::Question) ||
        rows.isEmpty())
        return;
    // The numbers are collected before the first deletion, so that the loop works with keys and
    // not with row positions.
    QVariantList nos;
    for (const int row : rows)
        nos << list.Value(row, QStringLiteral("No"));
    // A customer goes with its follow-ups or not at all.
    for (const QVariant& no : nos)
        if (!ExecStatements(this, DeleteCustomerSql(no)))
            break;
    // Runs after a failure too. If the second of three customers fails, the first is already
    // deleted and the third is not tried, and the list has to show that.
    RefreshList();
}

void TfrmCustomer::UpdateCustomers() {
    TDataSet& list = *FCustomers;
    const QList<int> rows = grdCustomer->SelectedRows();
    if (rows.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("请选择客户！"), QStringLiteral("提示"),
                       TMsgIcon::Information);
        return;
    }
    // Name and number are copied out of the list, so the window works on the rows selected now and
    // does not depend on the grid's selection.
    QList<QPair<QString, QVariant>> customers;
    for (const int row : rows)
        customers.append(
            {list.Text(row, QStringLiteral("CustName")), list.Value(row, QStringLiteral("No"))});
    TfrmUpdateCust form(customers, FOwners, this);
    if (form.exec() == QDialog::Accepted)
        RefreshList();
}

// Shows the log of the current record only, even when several rows are selected. The selection is
// checked as well, since a record can be current without any row being selected.
void TfrmCustomer::ShowCustomerLoginLog() {
    TDataSet& list = *FCustomers;
    if (grdCustomer->SelectedRows().isEmpty() || list.RecNo() < 0) {
        ShowMessageBox(this, QStringLiteral("请选择客户！"), QStringLiteral("提示"),
                       TMsgIcon::Information);
        return;
    }
    ShowLoginLog(list.Value(list.RecNo(), QStringLiteral("OperID")).toString(), this);
}

// Uses the owner and department now in the panel, whether or not they have been searched for. As
// in SearchValues, the department is left empty while its selector is hidden.
void TfrmCustomer::ShowTraceList() {
    TfrmTraceList form(
        FQuery->TraceListSql(edBOperId->KeyValue(), wwDBLookupCombo1->isVisible()
                                                        ? wwDBLookupCombo1->KeyValue()
                                                        : QString()),
        this);
    form.exec();
}

// The owner and dates come straight from the panel, so they may differ from the conditions of the
// list on display.
void TfrmCustomer::ShowLoginChart() {
    TfrmLoginchart form(edBOperId->KeyValue(), dpStart->date(), dpEnd->date(), this);
    form.exec();
}

// Selects the rows between two clicks. The first click sets the start in OldNo; a following click
// with Shift selects from there and ends the pair. Click row 3, then Shift-click row 7: rows 3 to
// 7 are selected. A further Shift-click on row 10 finds blSelect false, so it only sets a new
// start at 10.
void TfrmCustomer::RangeSelect(int Row, bool Shift) {
    CurrNo = Row;
    if (!blSelect || !Shift) {
        blSelect = true;
        BookMark = OldNo = Row;
        return;
    }
    // The second click may lie above the first: from 7 to 3 also gives 3 to 7.
    const int from = qMin(OldNo, Row);
    const int to = qMax(OldNo, Row);
    QAbstractItemModel* model = grdCustomer->model();
    grdCustomer->setUpdatesEnabled(false);
    // Select adds the range to what is already selected, and Rows extends it to whole rows.
    // Updates are switched off around it so that the grid is not painted in between.
    grdCustomer->selectionModel()->select(
        QItemSelection(model->index(from, 0), model->index(to, model->columnCount() - 1)),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grdCustomer->setUpdatesEnabled(true);
    blSelect = false;
}

// Only watches: the event goes on to the base class, so the grid still handles the click itself.
// Acting on the release means that the grid has already dealt with the press.
bool TfrmCustomer::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == grdCustomer->viewport() && Event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(Event);
        // The position is relative to the viewport, as rowAt expects. Below the last row rowAt
        // gives -1, and such a click does not move the start of a range.
        const int row = grdCustomer->rowAt(mouse->position().toPoint().y());
        if (mouse->button() == Qt::LeftButton && row >= 0)
            RangeSelect(row, mouse->modifiers() & Qt::ShiftModifier);
    }
    return QWidget::eventFilter(Watched, Event);
}

// frmCustomer is null before the first window is built and again once it is destroyed. The new
// window needs no assignment here, because its constructor enters itself.
void ShowCustomerForm() {
    ShowSingleWindow(
        frmCustomer, [] { return new TfrmCustomer; }, true);
}
