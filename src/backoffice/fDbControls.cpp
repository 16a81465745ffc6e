#include "backoffice/fDbControls.h"

#include "backoffice/uDataSet.h"
#include "backoffice/uRecordModel.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDataWidgetMapper>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace {

// Stands for "no date" in TDBDateEdit, as QDateEdit has no empty state. A field that really holds
// this day is therefore shown as empty too.
const QDate NullDate(1900, 1, 1);

// Items given by the caller win; otherwise the texts come from the code table attached to the
// field. Without either the list is empty.
QStringList ItemsOf(TDataSet* DataSet, const QString& Field, const QStringList& Items) {
    if (!Items.isEmpty())
        return Items;
    const TCodeText* code = DataSet ? DataSet->FieldCode(Field) : nullptr;
    return code ? code->Texts() : QStringList();
}

// The text a grid shows for a cell of the dataset.
QString CellText(const TDataSet& DataSet, const QModelIndex& Index) {
    return DataSet.DisplayText(DataSet.FieldName(Index.column()), Index.data(Qt::EditRole));
}

// The dataset's rows in the grid's order, raw values ordering them rather than their texts; a
// cell's accessible text is the text the grid shows.
class TGridRows : public QSortFilterProxyModel {
public:
    explicit TGridRows(TDBGrid* Grid)
        : QSortFilterProxyModel(Grid)
        , FGrid(Grid) {
        setSortRole(Qt::EditRole);
    }

    QVariant data(const QModelIndex& Index, int Role) const override {
        if (Role == Qt::AccessibleTextRole && FGrid->DataSet() && Index.isValid())
            return CellText(*FGrid->DataSet(), Index);
        return QSortFilterProxyModel::data(Index, Role);
    }

private:
    TDBGrid* FGrid;
};

// Shows a cell as the dataset's text of its value (coded fields such as 是/否 flags, dates) and
// paints the background a grid's RowColor gives; selection colours come from the palette.
class TGridDelegate : public QStyledItemDelegate {
public:
    explicit TGridDelegate(TDBGrid* Grid)
        : QStyledItemDelegate(Grid)
        , FGrid(Grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override {
        QStyledItemDelegate::initStyleOption(Option, Index);
        const TDataSet* dataSet = FGrid->DataSet();
        if (!dataSet)
            return;
        Option->text = CellText(*dataSet, Index);
        if (FGrid->RowColor)
            if (const std::optional<quint32> rgb = FGrid->RowColor(FGrid->DataRow(Index.row())))
                Option->backgroundBrush = QColor(QRgb(0xFF000000u | *rgb));
    }

private:
    TDBGrid* FGrid;
};

// Shows each control's field in it and writes it back as the control's kind needs: texts through
// the display role (coded fields through their mapping), dates and keys as values.
class TFieldDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Controls write as they change; the editor's keys and focus stay theirs.
    bool eventFilter(QObject*, QEvent*) override { return false; }

    void Commit(QWidget* Control) {
        if (!FLoading)
            emit commitData(Control);
    }

    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override {
        const bool loading = FLoading;
        FLoading = true;
        Show(Editor, Index);
        FLoading = loading;
    }

    void setModelData(QWidget* Editor, QAbstractItemModel* Model,
                      const QModelIndex& Index) const override {
        if (!Model->setData(Index, Value(Editor), Role(Editor)))
            setEditorData(Editor, Index);
    }

private:
    static int Role(QWidget* Editor) {
        return qobject_cast<TDBDateEdit*>(Editor) || qobject_cast<TDBLookupCombo*>(Editor)
                   ? Qt::EditRole
                   : Qt::DisplayRole;
    }

    static QVariant Value(QWidget* Editor) {
        if (auto* edit = qobject_cast<TDBEdit*>(Editor))
            return edit->text();
        if (auto* memo = qobject_cast<TDBMemo*>(Editor))
            return memo->toPlainText();
        if (auto* group = qobject_cast<TDBRadioGroup*>(Editor))
            return group->Text();
        if (auto* date = qobject_cast<TDBDateEdit*>(Editor))
            return date->IsNull() ? QVariant() : QVariant(QDateTime(date->date(), QTime(0, 0)));
        if (auto* lookup = qobject_cast<TDBLookupCombo*>(Editor)) {
            const QString key = lookup->KeyValue();
            return key.isEmpty() ? QVariant() : QVariant(key);
        }
        if (auto* combo = qobject_cast<TDBComboBox*>(Editor))
            return combo->currentText();
        return {};
    }

    static void Show(QWidget* Editor, const QModelIndex& Index) {
        const QString text = Index.data(Qt::DisplayRole).toString();
        const bool editable = Index.flags() & Qt::ItemIsEditable;
        if (auto* edit = qobject_cast<TDBEdit*>(Editor)) {
            if (text != edit->text())
                edit->setText(text);
            edit->setReadOnly(!editable);
        } else if (auto* memo = qobject_cast<TDBMemo*>(Editor)) {
            if (text != memo->toPlainText())
                memo->setPlainText(text);
            memo->setReadOnly(!editable);
        } else if (auto* group = qobject_cast<TDBRadioGroup*>(Editor)) {
            group->Check(text);
        } else if (auto* date = qobject_cast<TDBDateEdit*>(Editor)) {
            const QDateTime when = ToDateTime(Index.data(Qt::EditRole));
            date->setDate(when.isValid() ? when.date() : NullDate);
        } else if (auto* lookup = qobject_cast<TDBLookupCombo*>(Editor)) {
            // A null number of an empty record would read as "0".
            const QVariant value = Index.data(Qt::EditRole);
            lookup->SetKeyValue(value.isNull() ? QString() : value.toString());
        } else if (auto* combo = qobject_cast<TDBComboBox*>(Editor)) {
            combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
        }
    }

    mutable bool FLoading = false;
};

// The dataset's mapper onto its record model, made on first use.
QDataWidgetMapper* MapperOf(TDataSet* DataSet) {
    auto* mapper = DataSet->findChild<QDataWidgetMapper*>(QString(), Qt::FindDirectChildrenOnly);
    if (!mapper) {
        mapper = new QDataWidgetMapper(DataSet);
        mapper->setItemDelegate(new TFieldDelegate(mapper));
        mapper->setModel(DataSet->Record());
    }
    return mapper;
}

} // namespace

void TFieldLink::Link(QWidget* Control, TDataSet* DataSet, const QString& Field) {
    if (FMapper)
        FMapper->removeMapping(Control);
    FMapper = MapperOf(DataSet);
    FMapper->addMapping(Control, DataSet->Record()->Column(Field));
    // The record model's one row; setting it shows the record in every mapped control.
    FMapper->setCurrentIndex(0);
}

void TFieldLink::Commit(QWidget* Control) {
    if (FMapper)
        static_cast<TFieldDelegate*>(FMapper->itemDelegate())->Commit(Control);
}

TDBEdit::TDBEdit(QWidget* Parent)
    : QLineEdit(Parent) {
    connect(this, &QLineEdit::textEdited, this, [this] { Commit(this); });
}

void TDBEdit::Bind(TDataSet* DataSet, const QString& Field) {
    Link(this, DataSet, Field);
}

TDBMemo::TDBMemo(QWidget* Parent)
    : QPlainTextEdit(Parent) {
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { Commit(this); });
}

void TDBMemo::Bind(TDataSet* DataSet, const QString& Field) {
    Link(this, DataSet, Field);
}

TDBComboBox::TDBComboBox(QWidget* Parent)
    : QComboBox(Parent) {
    connect(this, &QComboBox::activated, this, [this] { Commit(this); });
}

void TDBComboBox::Bind(TDataSet* DataSet, const QString& Field, const QStringList& Items) {
    clear();
    addItems(ItemsOf(DataSet, Field, Items));
    Link(this, DataSet, Field);
}

TDBRadioGroup::TDBRadioGroup(const QString& Caption, QWidget* Parent)
    : QGroupBox(Caption, Parent)
    , FButtons(new QButtonGroup(this)) {
    new QHBoxLayout(this);
    connect(FButtons, &QButtonGroup::buttonClicked, this, [this] { Commit(this); });
}

void TDBRadioGroup::Bind(TDataSet* DataSet, const QString& Field, const QStringList& Items) {
    qDeleteAll(FButtons->buttons());
    for (const QString& item : ItemsOf(DataSet, Field, Items)) {
        auto* button = new QRadioButton(item, this);
        FButtons->addButton(button);
        layout()->addWidget(button);
    }
    Link(this, DataSet, Field);
}

QString TDBRadioGroup::Text() const {
    QAbstractButton* checked = FButtons->checkedButton();
    return checked ? checked->text() : QString();
}

void TDBRadioGroup::Check(const QString& Text) {
    FButtons->setExclusive(false);
    for (QAbstractButton* button : FButtons->buttons())
        button->setChecked(button->text() == Text);
    FButtons->setExclusive(true);
}

TDBDateEdit::TDBDateEdit(QWidget* Parent)
    : QDateEdit(Parent) {
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumDate(NullDate);
    setSpecialValueText(QStringLiteral(" "));
    setDate(NullDate);
    calendarWidget()->installEventFilter(this);
    connect(this, &QDateEdit::dateChanged, this, [this] { Commit(this); });
}

void TDBDateEdit::Bind(TDataSet* DataSet, const QString& Field) {
    Link(this, DataSet, Field);
}

bool TDBDateEdit::IsNull() const {
    return date() == NullDate;
}

void TDBDateEdit::Clear() {
    setDate(NullDate);
}

// Delete empties the whole date, not one digit, and the change travels through dateChanged to the
// field.
void TDBDateEdit::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Delete) {
        Clear();
        return;
    }
    QDateEdit::keyPressEvent(Event);
}

bool TDBDateEdit::eventFilter(QObject* Watched, QEvent* Event) {
    // An empty date opens its calendar on this month rather than on the empty marker's.
    if (Watched == calendarWidget() && Event->type() == QEvent::Show && IsNull()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QDateEdit::eventFilter(Watched, Event);
}

// The popup is a table, so that several columns of the lookup list can be shown side by side. The
// items are copies held in FItems, not the dataset itself.
TDBLookupCombo::TDBLookupCombo(QWidget* Parent)
    : QComboBox(Parent)
    , FItems(new QStandardItemModel(this)) {
    auto* view = new QTableView(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->setStretchLastSection(true);
    setView(view);
    setModel(FItems);
    connect(this, &QComboBox::activated, this, &TDBLookupCombo::Store);
}

// Gives the list to choose from. The first of Columns is the key that KeyValue returns and that
// gets stored in the field.
void TDBLookupCombo::SetLookup(TDataSet* List, const QList<TGridColumn>& Columns) {
    FList = List;
    FColumns = Columns;
    Reload();
}

// Copies the rows of the lookup dataset again and restores the selection. A list that is not open
// yields no rows, and the key is then still shown through the extra row SetKeyValue adds.
void TDBLookupCombo::Reload() {
    // Must be read before clear(), which removes the rows and with them the current index.
    const QString key = KeyValue();
    FItems->clear();
    QStringList titles;
    for (const TGridColumn& column : FColumns)
        titles << column.Title;
    FItems->setHorizontalHeaderLabels(titles);
    if (FList && FList->Active())
        for (int row = 0; row < FList->RecordCount(); ++row) {
            QList<QStandardItem*> items;
            for (const TGridColumn& column : FColumns)
                items << new QStandardItem(FList->Text(row, column.FieldName));
            FItems->appendRow(items);
        }
    auto* view = static_cast<QTableView*>(this->view());
    view->resizeColumnsToContents();
    int width = 0;
    for (int column = 0; column < FItems->columnCount(); ++column)
        width += view->columnWidth(column);
    // The popup is widened to hold all columns, with 24 pixels to spare, even if the box itself is
    // narrower.
    view->setMinimumWidth(width + 24);
    SetKeyValue(key);
}

void TDBLookupCombo::Bind(TDataSet* DataSet, const QString& Field) {
    Link(this, DataSet, Field);
}

QString TDBLookupCombo::KeyValue() const {
    const int row = currentIndex();
    return row < 0 ? QString() : FItems->item(row, 0)->text();
}

// Selects the row with this key, ignoring case, or adds a temporary row for it. That row is marked
// with a flag under UserRole, so that the next call can remove it and such rows do not pile up.
// The loop for the removal runs from the end, as removing a row shifts those below it.
void TDBLookupCombo::SetKeyValue(const QString& Key) {
    // A key the list does not hold (the record's own account, say) is shown all the same.
    for (int row = FItems->rowCount() - 1; row >= 0; --row)
        if (FItems->item(row, 0)->data(Qt::UserRole).toBool())
            FItems->removeRow(row);
    if (Key.isEmpty()) {
        setCurrentIndex(-1);
        return;
    }
    for (int row = 0; row < FItems->rowCount(); ++row)
        if (FItems->item(row, 0)->text().compare(Key, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(row);
            return;
        }
    auto* item = new QStandardItem(Key);
    item->setData(true, Qt::UserRole);
    QList<QStandardItem*> row{item};
    // The row has to reach as far as modelColumn(), the column the closed box displays, and the
    // key is put there. With modelColumn() at 1, the cells are the key and the key again; at 0,
    // the key alone.
    for (int column = 1; column <= modelColumn(); ++column)
        row << new QStandardItem(column == modelColumn() ? Key : QString());
    FItems->appendRow(row);
    setCurrentIndex(FItems->rowCount() - 1);
}

void TDBLookupCombo::Clear() {
    setCurrentIndex(-1);
    Store();
}

void TDBLookupCombo::Store() {
    if (Linked())
        Commit(this);
    else
        Reload();
}

// Both keys clear the choice, since a box that cannot be typed into offers no other way back to
// empty.
void TDBLookupCombo::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Delete || Event->key() == Qt::Key_Backspace) {
        Clear();
        return;
    }
    QComboBox::keyPressEvent(Event);
}

TDBGrid::TDBGrid(QWidget* Parent)
    : QTableView(Parent)
    , FRows(new TGridRows(this)) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(verticalHeader()->minimumSectionSize() + 6);
    setItemDelegate(new TGridDelegate(this));
    QPalette p = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    setPalette(p);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int Logical) {
        if (!FDataSet)
            return;
        const QString field = FDataSet->FieldName(Logical);
        for (int i = 0; i < FColumns.size(); ++i)
            if (FColumns[i].FieldName.compare(field, Qt::CaseInsensitive) == 0)
                emit TitleClicked(i);
    });
}

void TDBGrid::SetDataSet(TDataSet* DataSet) {
    FDataSet = DataSet;
    FRows->setSourceModel(DataSet);
    setModel(FRows);
    connect(DataSet, &QAbstractItemModel::modelReset, this, [this] {
        // A sorted grid orders every row, not only those fetched so far.
        if (FRows->sortColumn() >= 0 && FDataSet)
            FDataSet->FetchAll();
        ApplyColumns();
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& Current) {
                if (FDataSet && Current.isValid())
                    FDataSet->SetRecNo(DataRow(Current.row()));
            });
    connect(DataSet, &TDataSet::RecordChanged, this, [this] {
        const int row = GridRow(FDataSet->RecNo());
        if (row >= 0 && currentIndex().row() != row)
            selectionModel()->setCurrentIndex(
                model()->index(row, currentIndex().column() < 0 ? 0 : currentIndex().column()),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
    ApplyColumns();
}

int TDBGrid::DataRow(int GridRow) const {
    return FRows->mapToSource(FRows->index(GridRow, 0)).row();
}

int TDBGrid::GridRow(int DataRow) const {
    return FDataSet ? FRows->mapFromSource(FDataSet->index(DataRow, 0)).row() : -1;
}

void TDBGrid::SortBy(int Column) {
    if (!FDataSet || Column < 0 || Column >= FColumns.size())
        return;
    const int field = FDataSet->FieldIndex(FColumns[Column].FieldName);
    const Qt::SortOrder order = SortByColumn(FColumns, Column);
    if (field >= 0) {
        FDataSet->FetchAll();
        FRows->sort(field, order);
    }
    ApplyColumns();
}

void TDBGrid::SetColumns(const QList<TGridColumn>& Columns) {
    FColumns = Columns;
    ApplyColumns();
}

void TDBGrid::ApplyColumns() {
    if (!FDataSet)
        return;
    QHeaderView* header = horizontalHeader();
    for (int column = 0; column < FDataSet->columnCount(); ++column)
        setColumnHidden(column, true);
    int position = 0;
    for (const TGridColumn& column : FColumns) {
        const int index = FDataSet->FieldIndex(column.FieldName);
        if (index < 0)
            continue;
        FDataSet->setHeaderData(index, Qt::Horizontal, column.Title);
        setColumnHidden(index, false);
        header->moveSection(header->visualIndex(index), position++);
        if (column.Width > 0)
            setColumnWidth(index, column.Width);
    }
    if (FWrapRows)
        resizeRowsToContents();
}

void TDBGrid::SetWrapRows(bool Wrap) {
    FWrapRows = Wrap;
    setWordWrap(Wrap);
    ApplyColumns();
}

QList<int> TDBGrid::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << DataRow(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Each pair takes two layout columns, caption then control, and only the control columns stretch.
// The layout is installed on Parent, which must not have one already.
TFieldGrid::TFieldGrid(QWidget* Parent, TDataSet* DataSet, int Pairs)
    : FParent(Parent)
    , FDataSet(DataSet)
    , FLayout(new QGridLayout(Parent))
    , FColumns(2 * Pairs) {
    for (int column = 1; column < FColumns; column += 2)
        FLayout->setColumnStretch(column, 1);
}

// Places a caption and its control at the next free position, starting a new row if the span does
// not fit. With 3 pairs there are 6 columns: after two single controls FColumn is 4, so a span of
// 2 needs 8 and moves to the next row, where its control covers 3 columns.
void TFieldGrid::AddWidget(const QString& Caption, QWidget* Control, int Span) {
    if (FColumn + 2 * Span > FColumns)
        NewRow();
    Control->setAccessibleName(Caption);
    FLastLabel = new QLabel(Caption, FParent);
    FLastLabel->setBuddy(Control);
    FLayout->addWidget(FLastLabel, FRow, FColumn, Qt::AlignRight | Qt::AlignVCenter);
    FLayout->addWidget(Control, FRow, FColumn + 1, 1, 2 * Span - 1);
    FColumn += 2 * Span;
}

TDBEdit* TFieldGrid::Edit(const char* Caption, const char* Field, int Span) {
    auto* edit = new TDBEdit(FParent);
    edit->Bind(FDataSet, QString::fromLatin1(Field));
    return Add(Caption, edit, Span);
}

TDBEdit* TFieldGrid::Number(const char* Caption, const char* Field) {
    TDBEdit* edit = Edit(Caption, Field);
    // The validator restricts what can be typed; text loaded from the field is set regardless of
    // it.
    edit->setValidator(new QIntValidator(edit));
    return edit;
}

TDBMemo* TFieldGrid::Memo(const char* Caption, const char* Field, int Span) {
    auto* memo = new TDBMemo(FParent);
    memo->setMaximumHeight(56);
    memo->Bind(FDataSet, QString::fromLatin1(Field));
    return Add(Caption, memo, Span);
}

TDBComboBox* TFieldGrid::Combo(const char* Caption, const char* Field) {
    auto* combo = new TDBComboBox(FParent);
    combo->Bind(FDataSet, QString::fromLatin1(Field));
    return Add(Caption, combo);
}

TDBDateEdit* TFieldGrid::Date(const char* Caption, const char* Field) {
    auto* date = new TDBDateEdit(FParent);
    date->Bind(FDataSet, QString::fromLatin1(Field));
    return Add(Caption, date);
}

TDBLookupCombo* TFieldGrid::Lookup(const char* Caption, const char* Field, TDataSet* List,
                                   const QList<TGridColumn>& Columns) {
    auto* lookup = new TDBLookupCombo(FParent);
    lookup->SetLookup(List, Columns);
    lookup->Bind(FDataSet, QString::fromLatin1(Field));
    return Add(Caption, lookup);
}

TDBRadioGroup* TFieldGrid::Radio(const char* Caption, const char* Field, const QStringList& Items) {
    auto* group = new TDBRadioGroup(QString(), FParent);
    group->setStyleSheet(QStringLiteral("QGroupBox { border: 0; margin: 0; padding: 0; }"));
    group->layout()->setContentsMargins(0, 0, 0, 0);
    group->Bind(FDataSet, QString::fromLatin1(Field), Items);
    return Add(Caption, group);
}

// Takes a full row without a caption. FRow is advanced here because FColumn stays 0, and NewRow
// would not count the row as used.
void TFieldGrid::Wide(QWidget* Widget) {
    NewRow();
    FLayout->addWidget(Widget, FRow++, 0, 1, FColumns);
}

// Moves on only if the current row holds something, so calling it twice leaves no empty row.
void TFieldGrid::NewRow() {
    if (FColumn > 0)
        ++FRow;
    FColumn = 0;
}

// DeptID has to stay first, because TDBLookupCombo takes the first column as the key.
const QList<TGridColumn>& DeptLookupColumns() {
    static const QList<TGridColumn> columns{
        {QStringLiteral("DeptID"), QStringLiteral("部门编码")},
        {QStringLiteral("DeptName"), QStringLiteral("部门名称")}};
    return columns;
}

// Starts hidden; the window shows it, after giving it a lookup list, to the users who may choose a
// department.
TDBLookupCombo* MakeDeptSelector(QWidget* Parent) {
    auto* selector = new TDBLookupCombo(Parent);
    const QString caption = QStringLiteral("所属部门");
    selector->setToolTip(caption);
    selector->setAccessibleName(caption);
    selector->setPlaceholderText(caption);
    selector->setVisible(false);
    return selector;
}

// Returns the parts separately so that the caller can connect the button. Row has no parent yet
// and must be added to a layout or installed on a widget, which then owns it. The edit is read
// only, so codes get in through code and not by typing.
TGoodsBox MakeGoodsBox(QWidget* Parent) {
    TGoodsBox box;
    box.Edit = new QLineEdit(Parent);
    box.Edit->setReadOnly(true);
    box.Edit->setAccessibleName(QStringLiteral("交易品种"));
    box.Button = new QPushButton(QStringLiteral("…"), Parent);
    box.Button->setAccessibleName(QStringLiteral("选择交易品种"));
    box.Button->setMaximumWidth(32);
    box.Row = new QHBoxLayout;
    box.Row->setContentsMargins(0, 0, 0, 0);
    box.Row->addWidget(box.Edit);
    box.Row->addWidget(box.Button);
    return box;
}

// The same box wrapped in one widget, for places such as TFieldGrid::AddWidget that take a widget
// and not a layout.
TGoodsBox MakeGoodsField(QWidget* Parent, QWidget** Field) {
    *Field = new QWidget(Parent);
    const TGoodsBox box = MakeGoodsBox(*Field);
    (*Field)->setLayout(box.Row);
    return box;
}

QLineEdit* MakeCountBox(QWidget* Parent, const QString& Caption) {
    auto* box = new QLineEdit(Parent);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    box->setAccessibleName(Caption);
    box->setMaximumWidth(90);
    return box;
}

QDateEdit* MakeDatePicker(QWidget* Parent, const QString& Caption) {
    auto* picker = new QDateEdit(QDate::currentDate(), Parent);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setAccessibleName(Caption);
    return picker;
}

QPushButton* CaptionButton(const char* Caption, QWidget* Parent) {
    auto* button = new QPushButton(QString::fromUtf8(Caption), Parent);
    // Captions may be padded with spaces for appearance; the accessible name leaves these out.
    button->setAccessibleName(button->text().trimmed());
    return button;
}

// The leading stretch pushes the buttons to the right. The caller must add the returned layout to
// another one, as it has no parent.
QHBoxLayout* ButtonRow(const QList<QPushButton*>& Buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : Buttons)
        row->addWidget(button);
    return row;
}
