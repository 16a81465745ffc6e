#pragma once

// Driving the desktop program's room windows in a test against a real chat server: the main
// window logged in through its dialog, and rooms entered from a room list as a user does.

#include "link/uKestAppClient.h"
#include "main/ufrmMain.h"
#include "render/uDataManage.h"
#include "rooms/ufrmChat.h"
#include "rooms/ufrmChatMain.h"
#include "support/LoginThroughDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>

// Runs the main window's login with the dialog filled in; false when it did not connect.
inline bool LogInThroughDialog(TfrmMain& Main, const QString& UserID, const QString& Password) {
    LoginThroughDialog(Main, UserID, Password);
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

// Enters the room from the list; its window once entered, nullptr when that took too long.
inline TfrmChat* EnterRoom(TfrmChatMain& List, const QString& Name) {
    EnterByList(List, Name);
    const int roomId = List.ListViewChatList->model()->index(RowOf(List, Name), 0).data().toInt();
    (void)QTest::qWaitFor([&] { return EnteredRoom(List, roomId) != nullptr; }, 10000);
    return EnteredRoom(List, roomId);
}

// The main window logged in through its dialog, shown, with its room list open; nullptr when
// the login did not connect.
inline TfrmChatMain* OpenRoomListInMain(TfrmMain& Main, const QString& UserID,
                                        const QString& Password) {
    Main.Terminate = [] {};
    if (!LogInThroughDialog(Main, UserID, Password))
        return nullptr;
    Main.setWindowState(Qt::WindowNoState);
    Main.resize(1280, 960);
    Main.show();
    Main.Action(QStringLiteral("mnChatRoom"))->trigger();
    return Main.ChatMain();
}

// A second user beside the main window: a client of its own and a room list on it.
class TRoomListUser {
public:
    TKestAppClient Client;
    TDataManage Store;
    std::unique_ptr<TfrmChatMain> List;

    // False when the server did not accept the login in time.
    bool LogIn(const QString& UserID, const QString& Password) {
        Client.MeInfo.UserId = UserID;
        Client.MeInfo.UserPwd = Password;
        Client.OnLogin = [this](QObject*, int ErrorID) { FLoginError = ErrorID; };
        Client.Login();
        if (!QTest::qWaitFor([this] { return FLoginError >= 0; }, 10000) || FLoginError != 0)
            return false;
        Store.SetUserID(UserID);
        List = std::make_unique<TfrmChatMain>(Client, Store);
        List->resize(1100, 700);
        List->show();
        return true;
    }

private:
    int FLoginError = -1;
};
