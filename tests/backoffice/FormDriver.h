#pragma once

// Driving back-office windows in tests: a modal window acted on once the event loop shows it,
// choosing a look-up row by its shown text, typing as an input method does.

#include "backoffice/fDbControls.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <functional>

// Runs `Action` on the modal window of type T once the event loop shows it; a window the action
// leaves open (a failed check returns early) is closed, so the test goes on.
template <class T> void WhenModal(std::function<void(T*)> Action) {
    QTimer::singleShot(0, [Action] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window) {
            qWarning("no modal %s", T::staticMetaObject.className());
            return;
        }
        const QPointer<T> open = window;
        Action(window);
        if (open && open->isVisible())
            open->close();
    });
}

// Chooses the row whose shown text is `Text`, as a click in the list does.
inline void ChooseKey(TDBLookupCombo* Combo, const QString& Text) {
    for (int row = 0; row < Combo->count(); ++row)
        if (Combo->itemText(row) == Text) {
            Combo->setCurrentIndex(row);
            emit Combo->activated(row);
            return;
        }
    qWarning("no row %s", qPrintable(Text));
}

// Typing through the input method, as Chinese text arrives; replaces what the box holds.
inline void Type(QLineEdit* Edit, const QString& Text) {
    Edit->setFocus();
    Edit->selectAll();
    QInputMethodEvent input;
    input.setCommitString(Text);
    QApplication::sendEvent(Edit, &input);
}
