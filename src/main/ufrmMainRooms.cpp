// The main window's side of the live rooms: the room list in its tab, and room notices.

#include "link/uKestAppClient.h"
#include "main/ufrmMain.h"
#include "render/uClientFuns.h"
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
    hub.IsRoomSoundOn = [this] { return Action(QStringLiteral("mnOpenRoomSound"))->isChecked(); };
    FChatMain = rooms;
    return rooms;
}

void TfrmMain::DoRoomNotice(int RoomID, const QString& Content) {
    // Before the room list was ever opened a room notice goes nowhere.
    if (!FChatMain)
        return;
    THintInfoItem item;
    item.RoomID = RoomID;
    item.Content = Content;
    FChatMain->ChatRoomAddInfo(IT_Notice, item);
    if (ShowHintNotice)
        ShowHintNotice(QStringLiteral("直播间【") + FChatMain->RoomIDToRoomName(RoomID) +
                           QStringLiteral("】公告"),
                       RenderReceivedContent(Content));
}
