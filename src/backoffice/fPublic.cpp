#include "backoffice/fPublic.h"

#include "backoffice/fDbControls.h"
#include "backoffice/fGoods.h"
#include "backoffice/fdmMain.h"
#include "backoffice/uDbQuery.h"
#include "platform/uMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QWheelEvent>

bool ConnectDatabase(QWidget* Parent) {
    if (dmMain && dmMain->Open())
        return true;
    ShowMessageBox(Parent, QStringLiteral("请检查网络是否连接正常！"), QStringLiteral("警告"),
                   TMsgIcon::Warning);
    return false;
}

void ShowDatabaseError(QWidget* Parent, const QString& Error) {
    ShowMessageBox(Parent, Error, QStringLiteral("错误"), TMsgIcon::Error);
}

bool OpenDataSet(QWidget* Parent, TDataSet& DataSet) {
    if (DataSet.Open())
        return true;
    ShowDatabaseError(Parent, DataSet.LastError());
    return false;
}

namespace {

bool Shown(QWidget* Parent, bool Done, const QString& Error) {
    if (!Done)
        ShowDatabaseError(Parent, Error);
    return Done;
}

} // namespace

bool OpenQuery(QWidget* Parent, QSqlQuery& Query, const TSqlText& Statement) {
    QString error;
    return Shown(Parent, RunQuery(Query, dmMain->adcVXdb(), Statement, &error), error);
}

bool ExecStatement(QWidget* Parent, const TSqlText& Statement, int* Rows) {
    QString error;
    return Shown(Parent, ExecSql(dmMain->adcVXdb(), Statement, &error, Rows), error);
}

bool ExecStatements(QWidget* Parent, const QList<TSqlText>& Statements) {
    QString error;
    return Shown(Parent, ExecAllSql(dmMain->adcVXdb(), Statements, &error), error);
}

// Searches nested children too and stops at the first empty control. A control without the
// property reads as 0 and is passed over.
bool CheckRequiredFields(QWidget* Panel) {
    for (QWidget* control : Panel->findChildren<QWidget*>()) {
        if (control->property("Tag").toInt() != 1)
            continue;
        bool empty = false;
        // Spaces alone count as empty in an edit, whereas a look-up is judged by its key and not
        // by the text shown.
        if (auto* edit = qobject_cast<TDBEdit*>(control))
            empty = edit->text().trimmed().isEmpty();
        else if (auto* lookup = qobject_cast<TDBLookupCombo*>(control))
            empty = lookup->KeyValue().isEmpty();
        else
            continue;
        if (empty) {
            ShowMessageBox(Panel, control->toolTip() + QStringLiteral("不能为空！"),
                           QStringLiteral("提示"), TMsgIcon::Information);
            control->setFocus();
            return false;
        }
    }
    return true;
}

void SetPanelEditable(QWidget* Panel, bool Editable) {
    // Takes direct children only: a composite control is switched as a whole and its inner parts
    // keep their own state and palette.
    for (QWidget* control : Panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QLabel*>(control))
            continue;
        control->setEnabled(Editable);
        if (qobject_cast<TDBRadioGroup*>(control))
            continue;
        QPalette p = control->palette();
        p.setColor(QPalette::Base, Editable ? QColor(Qt::white) : QColor(192, 192, 192));
        // The current record stays legible on silver.
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(64, 64, 64));
        control->setPalette(p);
    }
}

// Create is called only when there is no window yet. One that is already open is just brought
// forward and keeps its size, whatever Maximized says.
void ShowSingleWindow(QWidget* Existing, const std::function<QWidget*()>& Create, bool Maximized) {
    QWidget* window = Existing;
    if (!window) {
        window = Create();
        window->setAttribute(Qt::WA_DeleteOnClose);
        dmMain->KeepOpen(window);
        if (Maximized)
            window->showMaximized();
    }
    window->show();
    window->raise();
    window->activateWindow();
}

// The text is read back however the form was closed, so leaving without a choice gives whatever
// its box then holds.
QString PickGoods(const QString& Codes, QWidget* Parent) {
    TfrmGoods form(Parent);
    form.edCodes->setText(Codes);
    form.exec();
    return form.edCodes->text();
}

void PickSearchGoods(QLineEdit* Box, QWidget* Parent) {
    const QString codes = PickGoods(Box->text(), Parent);
    Box->setText(codes);
    Box->setToolTip(codes.isEmpty() ? QString() : GoodsCodesToNames(codes));
}

// The box shows names while the field keeps codes, so its text must not be written back to the
// field.
void ShowGoodsNames(const TDataSet& DataSet, QLineEdit* Box) {
    const QString codes = DataSet.FieldValue(QStringLiteral("TradeGoods")).toString();
    Box->setText(codes.isEmpty() ? QString() : GoodsCodesToNames(codes));
}

void PickTradeGoods(TDataSet& DataSet, QLineEdit* Box, QWidget* Parent) {
    const QString codes =
        PickGoods(DataSet.FieldValue(QStringLiteral("TradeGoods")).toString(), Parent);
    DataSet.SetFieldValue(QStringLiteral("TradeGoods"), codes);
    ShowGoodsNames(DataSet, Box);
}

// Returns true when the event has been replaced and must go no further.
bool TMessageHandler::AppMessage(QObject* Receiver, QEvent* Event) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !Receiver->isWidgetType())
        return false;
    if (Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        // A key event the focused control ignores is passed on to its parents and comes through
        // here again; comparing with the focus makes Enter count once.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || Receiver != focus)
            return false;
        const bool takesEnter = qobject_cast<QLineEdit*>(focus) ||
                                qobject_cast<QComboBox*>(focus) ||
                                qobject_cast<QCheckBox*>(focus) ||
                                qobject_cast<QRadioButton*>(focus) || qobject_cast<TDBMemo*>(focus);
        if (!takesEnter)
            return false;
        // The Tab sent here passes this filter too, but it is not Enter and so goes straight
        // through, without a loop.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(focus, &tab);
        return true;
    }
    if (Event->type() == QEvent::Wheel) {
        auto* grid = qobject_cast<TDBGrid*>(focus);
        if (!grid)
            return false;
        const int delta = static_cast<QWheelEvent*>(Event)->angleDelta().y();
        // The sign of the vertical delta picks the key: 120 sends Up, -120 sends Down.
        QKeyEvent arrow(QEvent::KeyPress, delta <= 0 ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        QApplication::sendEvent(grid, &arrow);
        // The wheel event is consumed, so the control under the mouse does not scroll as well.
        return true;
    }
    return false;
}

bool TMessageHandler::eventFilter(QObject* Watched, QEvent* Event) {
    return AppMessage(Watched, Event) || QObject::eventFilter(Watched, Event);
}

void InstallMessageHandler() {
    static TMessageHandler* handler = nullptr;
    // A call before the application object exists does nothing and leaves a later call free to
    // install the hook.
    if (handler || !qApp)
        return;
    handler = new TMessageHandler(qApp);
    qApp->installEventFilter(handler);
}
