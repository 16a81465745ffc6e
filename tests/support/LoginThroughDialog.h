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
    QTimer::singleShot(0, [UserId, Password, WhileOpen] {
        QVERIFY(frmLogin);
        if (WhileOpen)
            WhileOpen();
        frmLogin->edUserName->setText(UserId);
        frmLogin->edPassword->setText(Password);
        QTest::mouseClick(frmLogin->BtnLogin, Qt::LeftButton);
        QTimer::singleShot(20000, [] {
            if (frmLogin)
                frmLogin->reject();
        });
    });
    Main.RunLogin();
}
