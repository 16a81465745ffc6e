#pragma once

// Driving the desktop program's room windows in a test against a real chat server: the main
// window logged in through its dialog, and rooms entered from a room list as a user does.

#include "main/ufrmMain.h"
#include "rooms/ufrmChat.h"
#include "rooms/ufrmChatMain.h"
#include "shell/ufrmLogin.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

// Runs the main window's login with the dialog filled in; false when it did not connect.
inline bool LogInThroughDialog(TfrmMain& Main, const QString& UserID, const QString& Password) {
    QTimer::singleShot(0, [UserID, Password] {
        if (!frmLogin)
            return;
        frmLogin->edUserName->setText(UserID);
        frmLogin->edPassword->setText(Password);
        QTest::mouseClick(frmLogin->BtnLogin, Qt::LeftButton);
    });
    QTimer::singleShot(20000, [] {
        if (frmLogin)
            frmLogin->reject();
    });
    Main.RunLogin();
    return Main.AppClient().Connected();
}

inline int RowOf(TfrmChatMain& List, const QString& Name) {
    QAbstractItemModel* model = List.ListViewChatList->model();
    for (int i = 0; i < model->rowCount(); ++i)
        if (model->index(i, 2).data().toString() == Name)
            return i;
    return -1;
}

// Enters the room by a double-click on its row, as a user does.
inline void EnterByList(TfrmChatMain& List, const QString& Name) {
    QTRY_VERIFY_WITH_TIMEOUT(RowOf(List, Name) >= 0, 10000);
    QTableView* view = List.ListViewChatList;
    const QRect cell = view->visualRect(view->model()->index(RowOf(List, Name), 2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

// The room's window once the room has been entered.
inline TfrmChat* EnteredRoom(TfrmChatMain& List, int RoomID) {
    TfrmChat* room = List.FindRoomForm(RoomID);
    return room && !room->PlWait->isVisible() ? room : nullptr;
}
