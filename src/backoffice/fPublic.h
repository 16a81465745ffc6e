#pragma once

// The helpers every back-office window shares: opening the connection for a command, required
// fields, enabling a panel, the goods picker and the application-wide key hook (Enter moves to
// the next control, one wheel notch moves a grid by one row).

#include "backoffice/uPublicFuns.h"

#include <QObject>
#include <QString>
#include <functional>

class QLineEdit;
class QSqlQuery;
class QWidget;
class TDataSet;
struct TSqlText;

// Opens the back-office connection unless it is open; a failure shows the warning and returns
// false, and the calling command opens nothing.
bool ConnectDatabase(QWidget* Parent = nullptr);
// A statement the database refused: its message, as the database gave it.
void ShowDatabaseError(QWidget* Parent, const QString& Error);
// Opens `DataSet` on its statement; a failure shows the database's message and returns false.
bool OpenDataSet(QWidget* Parent, TDataSet& DataSet);
// Runs a statement on a query of its own on the back-office connection: `Query` then reads its
// rows. A failure shows the database's message and returns false.
bool OpenQuery(QWidget* Parent, QSqlQuery& Query, const TSqlText& Statement);
// … a statement that returns no rows; `Rows` gets the number of rows it changed.
bool ExecStatement(QWidget* Parent, const TSqlText& Statement, int* Rows = nullptr);
// … statements in one transaction, all or none.
bool ExecStatements(QWidget* Parent, const QList<TSqlText>& Statements);

// Every control of `Panel` tagged 1 (property "Tag") must have a value: a data-aware edit a
// trimmed text, a look-up a key. The first that has none is named (its tool tip) in a message,
// gets the focus, and the result is false.
bool CheckRequiredFields(QWidget* Panel);
// Enables or disables the panel's own controls except labels, white when enabled and silver
// when not (radio groups keep their colour).
void SetPanelEditable(QWidget* Panel, bool Editable);

// Shows a single-instance top-level window: `Existing`, or the one `Create` builds (deleted on
// close, keeping the connection open while it exists; maximized when asked); then brings it to
// the front.
void ShowSingleWindow(QWidget* Existing, const std::function<QWidget*()>& Create, bool Maximized);

// The goods picker: returns the codes chosen, or `Codes` unchanged when the user leaves.
QString PickGoods(const QString& Codes, QWidget* Parent = nullptr);
// A search's goods box: the picker's codes go into `Box`, its tool tip naming the goods.
void PickSearchGoods(QLineEdit* Box, QWidget* Parent);
// The field "TradeGoods" of the record `DataSet` edits: `Box` shows the names of its goods, and
// PickTradeGoods changes it through the picker.
void ShowGoodsNames(const TDataSet& DataSet, QLineEdit* Box);
void PickTradeGoods(TDataSet& DataSet, QLineEdit* Box, QWidget* Parent);

// The application-wide message hook: Enter in an edit, combo box, check box, radio button or
// data-aware control becomes Tab; the mouse wheel over any control while a data grid has the
// focus moves the grid's current row by one per notch.
class TMessageHandler : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool AppMessage(QObject* Receiver, QEvent* Event);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};
// Installs the hook once; it stays until the program ends.
void InstallMessageHandler();
