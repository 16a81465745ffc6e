// The main window's side of the live rooms: the room list in its tab and its room notices.

#include "link/uKestAppClient.h"
#include "main/ufrmMain.h"
#include "rooms/ufrmChatMain.h"

#include <QAction>

TfrmChatMain* TfrmMain::ChatMain() const {
    return FChatMain;
}

QWidget* TfrmMain::CreateChatMain() {
    auto* rooms = new TfrmChatMain(*FAppClient, *FDataManage);
    TRoomHub& hub = rooms->Hub();
    hub.ShowHintNotice = [this](const QString& Title, const QString& Html) {
        if (ShowHintNotice)
            ShowHintNotice(Title, Html);
    };
    hub.IsRoomSoundOn = [this] { return FOptions.IsOpenRoomSound; };
    hub.ShowCmdStr = [this](const QString& HideString, const QString& From) {
        ShowCmdStr(HideString, From);
    };
    hub.OnInstructionArrived = [this](const TBaseInfoItem& Item, const QString& Html) {
        NotifyRoomItem(TNotifyKind::Instruction, Item.RoomID,
                       FChatMain ? FChatMain->RoomIDToRoomName(Item.RoomID) : QString(), Html);
    };
    FChatMain = rooms;
    AddRoomNotice = [this](int RoomID, const QString& Html, QString& RoomName) {
        if (!FChatMain)
            return false;
        THintInfoItem item;
        item.RoomID = RoomID;
        item.Content = Html;
        FChatMain->ChatRoomAddInfo(IT_Notice, item);
        RoomName = FChatMain->RoomIDToRoomName(RoomID);
        return true;
    };
    return rooms;
}
