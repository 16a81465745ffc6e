#pragma once

// Data-aware controls of the back-office windows. Each shows one field of a dataset's current
// record and, while the dataset is being edited, writes what the user changes into the record
// buffer; coded fields go through their mapping. A control's "Tag" property set to 1 makes it a
// required field for CheckRequiredFields, its tool tip naming it.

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
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;

// What every data-aware control shares: the dataset and field it shows.
class TFieldLink {
public:
    TDataSet* DataSet() const { return FDataSet; }
    const QString& DataField() const { return FField; }
    // Shows the field's value again.
    void Reload();

protected:
    // Connects `Owner` to the dataset so that `Load` runs whenever the record changes.
    void Link(QObject* Owner, TDataSet* DataSet, const QString& Field, std::function<void()> Load);
    bool CanWrite() const;

    QPointer<TDataSet> FDataSet;
    QString FField;
    std::function<void()> FLoad;
    bool FLoading = false;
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
