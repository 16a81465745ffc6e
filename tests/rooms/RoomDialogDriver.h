#pragma once

// Driving modal dialogs by their captions: the opener runs exec(), the test acts from a timer of
// that event loop.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>

// The button of Window whose caption is Caption, or null.
inline QAbstractButton* ButtonCaptioned(QWidget* Window, const QString& Caption) {
    for (QAbstractButton* button : Window->findChildren<QAbstractButton*>())
        if (button->text() == Caption)
            return button;
    return nullptr;
}

// Runs Drive on the active modal dialog of type D once it is shown. A dialog still open ten
// seconds later is rejected, so a failing check cannot leave the test waiting.
template <typename D> void WhenModal(std::function<void(D*)> Drive) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, Drive] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        QPointer<D> guard = dialog;
        QTimer::singleShot(10000, [guard] {
            if (guard && guard->isVisible())
                guard->reject();
        });
        Drive(dialog);
    });
    timer->start();
}
