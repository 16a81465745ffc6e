/*
 * Restores a minimised window before showing, raising and activating it.
 */
#include "platform/uWindowFront.h"

#include <QWidget>

void BringToFront(QWidget* Window) {
    if (!Window)
        return;
    // Only the minimised bit is cleared, so a maximised flag survives.
    if (Window->isMinimized())
        Window->setWindowState(Window->windowState() & ~Qt::WindowMinimized);
    Window->show();
    Window->raise();
    Window->activateWindow();
}
