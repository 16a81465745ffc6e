#include "platform/uAccessibility.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QRegularExpression>

namespace {

// A plain widget is a window while it has no parent; embedded in a tab it is a client again.
class TAccessibleWindow : public QAccessibleWidget {
public:
    explicit TAccessibleWindow(QWidget* Widget)
        : QAccessibleWidget(Widget, QAccessible::Window) {}
    QAccessible::Role role() const override {
        return widget()->isWindow() ? QAccessible::Window : QAccessible::Client;
    }
};

QAccessibleInterface* WindowFactory(const QString& ClassName, QObject* Object) {
    auto* widget = qobject_cast<QWidget*>(Object);
    // Answered once, for the object's own class: its ancestors' interfaces are not asked for.
    if (!widget || ClassName != QLatin1String(Object->metaObject()->className()))
        return nullptr;
    const Qt::WindowType type = widget->windowType();
    // Tool windows too: the sliding notice popup is one.
    if ((type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) ||
        qobject_cast<QDialog*>(widget) || qobject_cast<QMainWindow*>(widget))
        return nullptr;
    // Only plain widgets: the toolkit's own classes below QWidget have interfaces of their own.
    const QMetaObject* meta = widget->metaObject();
    while (meta && QByteArray(meta->className()).startsWith('T'))
        meta = meta->superClass();
    if (meta != &QWidget::staticMetaObject)
        return nullptr;
    return new TAccessibleWindow(widget);
}

QString Caption(QString Text) {
    Text.remove(QLatin1Char('&'));
    Text = Text.trimmed();
    // The colon after a label's caption, also the full-width one of Chinese labels.
    while (Text.endsWith(QLatin1Char(':')) || Text.endsWith(QChar(0xFF1A)))
        Text.chop(1);
    // Blanks that space out Chinese captions ("账    号") are not read.
    static const QRegularExpression spacing(
        QStringLiteral("(?<=[^\\x{0}-\\x{7F}])\\s+(?=[^\\x{0}-\\x{7F}])"));
    return Text.remove(spacing).trimmed();
}

QString LabelText(QWidget* Widget) {
    const auto* label = qobject_cast<QLabel*>(Widget);
    return label ? Caption(label->text()) : QString();
}

// The label in front of Widget in its parent's layout.
QString LayoutLabel(QWidget* Widget) {
    QWidget* parent = Widget->parentWidget();
    QLayout* layout = parent ? parent->layout() : nullptr;
    if (!layout)
        return {};
    if (auto* form = qobject_cast<QFormLayout*>(layout))
        if (QWidget* label = form->labelForField(Widget))
            return LabelText(label);
    // Box and grid layouts nest; the label stands just before the control in its own layout.
    QList<QLayout*> layouts{layout};
    for (int n = 0; n < layouts.size(); ++n) {
        QLayout* l = layouts[n];
        for (int i = 0; i < l->count(); ++i) {
            QLayoutItem* item = l->itemAt(i);
            if (item->layout())
                layouts << item->layout();
            if (item->widget() == Widget && i > 0 && l->itemAt(i - 1)->widget())
                return LabelText(l->itemAt(i - 1)->widget());
        }
    }
    return {};
}

QString BuddyLabel(QWidget* Widget) {
    for (QLabel* label : Widget->window()->findChildren<QLabel*>())
        if (label->buddy() == Widget)
            return Caption(label->text());
    return {};
}

bool IsControl(const QWidget* Widget) {
    return qobject_cast<const QAbstractButton*>(Widget) || qobject_cast<const QLineEdit*>(Widget) ||
           qobject_cast<const QAbstractSpinBox*>(Widget) ||
           qobject_cast<const QComboBox*>(Widget) ||
           qobject_cast<const QAbstractScrollArea*>(Widget) ||
           qobject_cast<const QAbstractSlider*>(Widget);
}

QString CaptionFor(QWidget* Widget) {
    for (const QString& text : {BuddyLabel(Widget), LayoutLabel(Widget)})
        if (!text.isEmpty())
            return text;
    if (auto* edit = qobject_cast<QLineEdit*>(Widget); edit && !edit->placeholderText().isEmpty())
        return edit->placeholderText();
    if (!Widget->toolTip().isEmpty())
        return Caption(Widget->toolTip());
    for (QWidget* up = Widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
        if (auto* box = qobject_cast<QGroupBox*>(up); box && !box->title().isEmpty())
            return Caption(box->title());
    return {};
}

void NameControl(QWidget* Widget) {
    if (!IsControl(Widget) || !Widget->accessibleName().isEmpty())
        return;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(Widget);
    if (!face || !face->text(QAccessible::Name).isEmpty())
        return;
    const QString caption = CaptionFor(Widget);
    if (!caption.isEmpty())
        Widget->setAccessibleName(caption);
}

class TNamingFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Show && Watched->isWidgetType())
            NameControl(static_cast<QWidget*>(Watched));
        return false;
    }
};

} // namespace

void InstallAccessibleWindows() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(WindowFactory);
    qApp->installEventFilter(new TNamingFilter(qApp));
}

void NameUnnamedControls(QWidget* Root) {
    for (QWidget* widget : Root->findChildren<QWidget*>())
        NameControl(widget);
}

void Announce(QWidget* Pane, const QString& Text) {
    if (!Pane || Text.isEmpty())
        return;
    Pane->setAccessibleDescription(Text);
    QAccessibleEvent event(Pane, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}
