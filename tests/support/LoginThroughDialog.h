#pragma once

// Runs the main window's login with its real, modal login dialog: the user id and password are
// typed into it once it is up, and the dialog is closed if no answer ever lets it go.

#include "main/ufrmMain.h"
#include "shell/ufrmLogin.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

// WhileOpen runs first, with the dialog up and nothing typed yet.
inline void LoginThroughDialog(TfrmMain& Main, const QString& UserId, const QString& Password,
                               const std::function<void()>& WhileOpen = {}) {
    QTimer::singleShot(0, [&Main, UserId, Password, WhileOpen] {
        TfrmLogin* dialog = Main.LoginForm();
        QVERIFY(dialog);
        if (WhileOpen)
            WhileOpen();
        dialog->edUserName->setText(UserId);
        dialog->edPassword->setText(Password);
        QTest::mouseClick(dialog->BtnLogin, Qt::LeftButton);
        QTimer::singleShot(20000, &Main, [&Main] {
            if (TfrmLogin* waiting = Main.LoginForm())
                waiting->reject();
        });
    });
    Main.RunLogin();
}
