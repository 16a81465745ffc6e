#include "rooms/ufrmRoomTools.h"

#include "microblog/ufrmSendWeibo.h"
#include "platform/uFontChooser.h"
#include "render/uClientFuns.h"
#include "rooms/uRoomHub.h"
#include "rooms/ufrmChat.h"
#include "tools/ufrmCreateZhiLin.h"
#include "tools/ufrmMusic.h"

#include <QComboBox>
#include <QDateTime>
#include <QPlainTextEdit>

namespace {

// The instruction as the send button would send it from the room's memo, shown as the
// customers' instruction pane shows what the server relays (it adds the time).
QString ZhiLinAsReceived(TfrmChat& Room, const QString& ZhiLin, const QString& HeYue) {
    TOrderItem item;
    if (!Room.State().BuildOrder(ZhiLin, EditFont(Room.MmoZhiLin), HeYue, item))
        return QString();
    item.CreateDate = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    item.Content = RenderReceivedContent(item.Content);
    return ZhiLinBlockHtml(item);
}

} // namespace

void RegisterRoomToolFeatures() {
    TfrmChat::TFeatures& f = TfrmChat::Features();
    f.CreateZhiLin = [](TfrmChat& Room, QString& Text, QString& HeyueStr) {
        const TCreateZhiLinResult result =
            ShowCreateZhiLin(&Room, [&Room](const QString& ZhiLin, const QString& HeYue) {
                return ZhiLinAsReceived(Room, ZhiLin, HeYue);
            });
        if (result.IsOk) {
            Text = result.ZhiLin;
            HeyueStr = result.HeYue;
        }
        return result.IsOk;
    };
    f.Music = [](TfrmChat& Room) { ShowMusicForm(Room.Client(), Room.State().RoomID, &Room); };
}

void InstallRoomMicroblog(TKestAppClient& Client) {
    InstallWeibo(Client);
    TfrmChat::Features().Microblog = [](TfrmChat& Room, bool Instruction, const QString& Text) {
        PostFromRoom(Room.Client(), Room.cmbItem->currentText(), Instruction, Text);
    };
}
