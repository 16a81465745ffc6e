#pragma once

// Data-aware controls of the back-office windows. Each is mapped by a widget mapper (one for each
// dataset) to one field of the dataset's record model: it shows the field of the current record
// and, while the dataset is being edited, writes what the user changes into the record buffer as
// it changes; coded fields go through their mapping. A change while the dataset is not being
// edited is undone. A control's "Tag" property set to 1 makes it a required field for
// CheckRequiredFields, its tool tip naming it.

#include "backoffice/uDataSet.h"
#include "backoffice/uPublicFuns.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <optional>

class QButtonGroup;
class QDataWidgetMapper;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;

// What every data-aware control shares: the mapper that shows its field.
class TFieldLink {
protected:
    // Maps `Control` to the field of the dataset's record (and off any earlier one).
    void Link(QWidget* Control, TDataSet* DataSet, const QString& Field);
    // Writes what `Control` shows into the record, unless the mapper is showing the record.
    void Commit(QWidget* Control);
    bool Linked() const { return !FMapper.isNull(); }

private:
    QPointer<QDataWidgetMapper> FMapper;
};

class TDBEdit : public QLineEdit, public TFieldLink {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* Parent = nullptr);
    void Bind(TDataSet* DataSet, const QString& Field);
};

// A framed multi-line memo; Tab moves the focus.
class TDBMemo : public QPlainTextEdit, public TFieldLink {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* Parent = nullptr);
    void Bind(TDataSet* DataSet, const QString& Field);
};

// A list of the texts of the field's mapping (or of `Items`); choosing one stores its code.
class TDBComboBox : public QComboBox, public TFieldLink {
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget* Parent = nullptr);
    void Bind(TDataSet* DataSet, const QString& Field, const QStringList& Items = {});
};

class TDBRadioGroup : public QGroupBox, public TFieldLink {
    Q_OBJECT
public:
    explicit TDBRadioGroup(const QString& Caption, QWidget* Parent = nullptr);
    void Bind(TDataSet* DataSet, const QString& Field, const QStringList& Items = {});
    QString Text() const;
    // Checks the button of this text, none when no button has it.
    void Check(const QString& Text);

private:
    QButtonGroup* FButtons;
};

// A date that may be empty (shown blank); Delete empties it. Stores the day at 0:00.
class TDBDateEdit : public QDateEdit, public TFieldLink {
    Q_OBJECT
public:
    explicit TDBDateEdit(QWidget* Parent = nullptr);
    void Bind(TDataSet* DataSet, const QString& Field);
    bool IsNull() const;
    void Clear();

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

// A grid-style look-up: the rows of a look-up dataset in several columns; the first column's
// field is the key that is shown and stored. Usable unbound as a selector.
class TDBLookupCombo : public QComboBox, public TFieldLink {
    Q_OBJECT
public:
    explicit TDBLookupCombo(QWidget* Parent = nullptr);
    // Fills the list from the rows `List` holds now; the first column is the key.
    void SetLookup(TDataSet* List, const QList<TGridColumn>& Columns);
    // The box shows this column of the chosen row (the key by default).
    void SetDisplayColumn(int Column) { setModelColumn(Column); }
    void Reload();
    void Bind(TDataSet* DataSet, const QString& Field);
    QString KeyValue() const;
    void SetKeyValue(const QString& Key);
    void Clear();

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    // The chosen key goes into the record; unbound, the list is read again.
    void Store();
    QPointer<TDataSet> FList;
    QList<TGridColumn> FColumns;
    QStandardItemModel* FItems;
};

// A read-only grid over a dataset, shown through a sorting proxy: the columns it shows in their
// order with their titles, the current row following the dataset's, coded fields and dates as
// the dataset's texts, rows coloured by RowColor, selected rows navy on white.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* Parent = nullptr);
    void SetDataSet(TDataSet* DataSet);
    TDataSet* DataSet() const { return FDataSet; }
    void SetColumns(const QList<TGridColumn>& Columns);
    QList<TGridColumn>& Columns() { return FColumns; }
    // Shows the titles (after a title click changed them).
    void ApplyColumns();
    // A title click on Columns()[Column]: the rows in the order SortByColumn gives.
    void SortBy(int Column);
    // Rows grow to show wrapped text in full.
    void SetWrapRows(bool Wrap);
    // The dataset row shown at a grid row, and back (-1 for none).
    int DataRow(int GridRow) const;
    int GridRow(int DataRow) const;
    // Rows (dataset rows) that are selected, ascending.
    QList<int> SelectedRows() const;
    // Background of a dataset row as 0xRRGGBB.
    std::function<std::optional<quint32>(int Row)> RowColor;

signals:
    // A title click on the column at this position of Columns().
    void TitleClicked(int Column);

private:
    QPointer<TDataSet> FDataSet;
    QSortFilterProxyModel* FRows;
    QList<TGridColumn> FColumns;
    bool FWrapRows = false;
};

// Captioned data-aware controls in rows of `Pairs` caption-control pairs, bound to fields of one
// dataset. The caption is also the control's accessible name.
class TFieldGrid {
public:
    TFieldGrid(QWidget* Parent, TDataSet* DataSet, int Pairs = 4);
    template <class T> T* Add(const char* Caption, T* Control, int Span = 1) {
        AddWidget(QString::fromUtf8(Caption), Control, Span);
        return Control;
    }
    TDBEdit* Edit(const char* Caption, const char* Field, int Span = 1);
    TDBEdit* Number(const char* Caption, const char* Field);
    TDBMemo* Memo(const char* Caption, const char* Field, int Span);
    TDBComboBox* Combo(const char* Caption, const char* Field);
    TDBDateEdit* Date(const char* Caption, const char* Field);
    // A look-up over `List`, whose first column is the key stored in `Field`.
    TDBLookupCombo* Lookup(const char* Caption, const char* Field, TDataSet* List,
                           const QList<TGridColumn>& Columns);
    // A radio group over the two texts of a bit column, or the texts given.
    TDBRadioGroup* Radio(const char* Caption, const char* Field, const QStringList& Items = {});
    // A widget across the whole width, on a row of its own.
    void Wide(QWidget* Widget);
    void NewRow();
    QGridLayout* Layout() const { return FLayout; }
    // The caption label of the control added last.
    QLabel* LastLabel() const { return FLastLabel; }

private:
    void AddWidget(const QString& Caption, QWidget* Control, int Span);

    QWidget* FParent;
    TDataSet* FDataSet;
    QGridLayout* FLayout;
    int FColumns;
    int FRow = 0;
    int FColumn = 0;
    QLabel* FLastLabel = nullptr;
};

// A department look-up's columns: the code (the key) and the name.
const QList<TGridColumn>& DeptLookupColumns();
// A search's department selector "所属部门", hidden until its list is set.
TDBLookupCombo* MakeDeptSelector(QWidget* Parent);

// The read-only goods box and the button beside it that opens the goods picker.
struct TGoodsBox {
    QLineEdit* Edit;
    QPushButton* Button;
    QHBoxLayout* Row; // the two, side by side
};
TGoodsBox MakeGoodsBox(QWidget* Parent);
// The same in a widget of its own (for a field grid).
TGoodsBox MakeGoodsField(QWidget* Parent, QWidget** Field);

// A read-only, right-aligned box showing a number of rows.
QLineEdit* MakeCountBox(QWidget* Parent, const QString& Caption);
// A search's day picker ("yyyy-MM-dd", calendar pop-up), showing today.
QDateEdit* MakeDatePicker(QWidget* Parent, const QString& Caption);

// A push button named by its caption without the leading blanks.
QPushButton* CaptionButton(const char* Caption, QWidget* Parent);
// Buttons at the right end of a row.
QHBoxLayout* ButtonRow(const QList<QPushButton*>& Buttons);
