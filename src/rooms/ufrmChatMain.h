#pragma once

// "交易互动平台": the room list inside the main window's "专家直播间" tab. Its first tab lists
// the rooms the server announces; every entered room gets a tab with its room window. The
// room events and their rules are TRoomHub's; this window binds the list, the tabs and the
// menus to it.

#include "rooms/uRoomHub.h"

#include <QWidget>

class QAction;
class QMenu;
class QTabWidget;
class QTableView;
class TDataManage;
class TfrmChat;

class TfrmChatMain : public QWidget {
    Q_OBJECT
public:
    // Creates the lists, wires the room events and sends Connect.
    TfrmChatMain(TKestAppClient& Client, TDataManage& Store, QWidget* Parent = nullptr);
    ~TfrmChatMain() override;

    TRoomHub& Hub() { return FHub; }

    // Calls of the main window.
    void ChatRoomAddInfo(TInfoType InfoType, const TBaseInfoItem& InfoItem) {
        FHub.ChatRoomAddInfo(InfoType, InfoItem);
    }
    void DoAddRoomItem(std::unique_ptr<TRoomItem> RoomItem) {
        FHub.DoAddRoomItem(std::move(RoomItem));
    }
    void DoEventOnFree() { FHub.DoEventOnFree(); }
    void DoEventOnDisConnect() { FHub.DoEventOnDisConnect(); }
    QString RoomIDToRoomName(int RoomID) const { return FHub.RoomIDToRoomName(RoomID); }

    TfrmChat* FindRoomForm(int RoomID) const;
    int FindRoomTab(int RoomID) const;
    // The row's room entered as a double-click does.
    void EnterRow(int Row);

    QTabWidget* PageControlChat;
    QWidget* TsSystem;
    QTableView* ListViewChatList;
    QMenu* PpMenuRoomList;
    QAction* mnEnterRoom;
    QAction* mnEditRoom;
    QAction* mnDelRoom;
    QAction* mnCreateRoom;

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void BuildControls();
    void BuildMenu();
    void WireHub();
    int SelectedRow() const;
    void ShowListMenu(const QPoint& At);
    void EditSelectedRoom();
    void CloseRoomTab(int Index);
    void UpdateTabCloseButtons();
    TRoomView* CreateRoomView(const TRoomItem& RoomItem);
    void DestroyRoomView(TRoomView* View);
    void FlashRoomTab(TRoomView* View);

    TRoomHub FHub;
    TDataManage& FStore;
};
