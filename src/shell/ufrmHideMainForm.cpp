/*
 * Keeps an invisible main window whose closing ends the program.
 */
#include "shell/ufrmHideMainForm.h"

#include "shell/uAppConfig.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

TfrmHideMainForm* frmHideMainForm = nullptr;

TfrmHideMainForm::TfrmHideMainForm(QWidget* Parent)
    : QWidget(Parent, Qt::Tool) {
    setWindowTitle(QString::fromLatin1(ApplicationTitle));
    setAttribute(Qt::WA_DontShowOnScreen);
    frmHideMainForm = this;
}

TfrmHideMainForm::~TfrmHideMainForm() {
    // A newer form may have taken over the pointer.
    if (frmHideMainForm == this)
        frmHideMainForm = nullptr;
}

void TfrmHideMainForm::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    // The zero timer hides the window only after showing has finished and the event loop runs
    // again.
    QTimer::singleShot(0, this, &QWidget::hide);
}

void TfrmHideMainForm::closeEvent(QCloseEvent* Event) {
    Event->accept();
    QCoreApplication::quit();
}
