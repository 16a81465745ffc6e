#pragma once

// A window as assistive technology sees it, walked in process over the accessibility interfaces:
// the window must report the window (or dialog) role with its title, and every visible control a
// name. Web pages are the browser's own tree and are not entered; lists, tables and trees are
// named as a whole, their cells carry their data. Tab reaches every field and button.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

inline bool IsNamedControlRole(QAccessible::Role Role) {
    switch (Role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::PageTab:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::MenuItem:
        return true;
    default:
        return false;
    }
}

inline QString DescribeAccessible(QAccessibleInterface* Face) {
    QObject* object = Face->object();
    QString text = object ? QString::fromLatin1(object->metaObject()->className()) : QString("?");
    if (object && !object->objectName().isEmpty())
        text += QLatin1Char('#') + object->objectName();
    return text + QStringLiteral(" role ") + QString::number(int(Face->role()), 16);
}

inline void WalkAccessible(QAccessibleInterface* Face, const QString& Window, QStringList& Out,
                           int Depth = 0) {
    if (!Face || !Face->isValid() || Face->state().invisible || Depth > 40)
        return;
    const QAccessible::Role role = Face->role();
    if (IsNamedControlRole(role) && Face->text(QAccessible::Name).trimmed().isEmpty())
        Out << Window + QStringLiteral(": unnamed ") + DescribeAccessible(Face);
    QObject* object = Face->object();
    if (role == QAccessible::List || role == QAccessible::Table || role == QAccessible::Tree ||
        role == QAccessible::ComboBox || (object && object->inherits("QWebEngineView")))
        return;
    for (int i = 0; i < Face->childCount(); ++i)
        WalkAccessible(Face->child(i), Window, Out, Depth + 1);
}

// Problems of one top-level window, each "title: what"; empty when it is all named.
inline QStringList AccessibilityProblems(QWidget* Window) {
    QStringList out;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(Window);
    const QString title = Window->windowTitle();
    if (!face)
        return {title + QStringLiteral(": no accessible interface")};
    const QAccessible::Role role = face->role();
    if (role != QAccessible::Window && role != QAccessible::Dialog)
        out << title + QStringLiteral(": role ") + QString::number(int(role), 16) +
                   QStringLiteral(", not a window (") + DescribeAccessible(face) + ')';
    if (face->text(QAccessible::Name).trimmed().isEmpty())
        out << DescribeAccessible(face) + QStringLiteral(": window without a name");
    for (int i = 0; i < face->childCount(); ++i)
        WalkAccessible(face->child(i), title, out);
    return out;
}

// Controls of the window that Tab never reaches: every visible, enabled field and button (tool
// buttons aside, which tool bars and menus back) takes the focus by Tab.
inline QStringList TabUnreachable(QWidget* Window) {
    QStringList out;
    for (QWidget* w : Window->findChildren<QWidget*>()) {
        const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                           qobject_cast<QComboBox*>(w) || qobject_cast<QTextEdit*>(w) ||
                           qobject_cast<QPlainTextEdit*>(w) ||
                           (qobject_cast<QAbstractButton*>(w) && !qobject_cast<QToolButton*>(w));
        // Parts of other controls (a combo box's own line edit, a tab's close button, a table's
        // corner) are reached through them.
        QWidget* up = w->parentWidget();
        if (!field || !w->isVisibleTo(Window) || !w->isEnabled() || w->focusProxy() ||
            qobject_cast<QComboBox*>(up) || qobject_cast<QAbstractSpinBox*>(up) ||
            qobject_cast<QTabBar*>(up) || qobject_cast<QAbstractItemView*>(up))
            continue;
        if (!(w->focusPolicy() & Qt::TabFocus))
            out << Window->windowTitle() + QStringLiteral(": Tab skips ") +
                       QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') +
                       w->objectName() + QLatin1Char(' ') + w->accessibleName();
    }
    return out;
}
