/*
 * Fills two entries of the TfrmChat feature table with lambdas that open the instruction dialog
 * and the music window for the calling room.
 */
#include "rooms/ufrmRoomTools.h"

#include "rooms/ufrmChat.h"
#include "tools/ufrmCreateZhiLin.h"
#include "tools/ufrmMusic.h"

void RegisterRoomToolFeatures() {
    TfrmChat::TFeatures& f = TfrmChat::Features();
    f.CreateZhiLin = [](TfrmChat& Room, QString& Text, QString& HeyueStr) {
        const TCreateZhiLinResult result = ShowCreateZhiLin(&Room);
        // A cancelled dialog leaves Text and HeyueStr as they were.
        if (result.IsOk) {
            Text = result.ZhiLin;
            HeyueStr = result.HeYue;
        }
        return result.IsOk;
    };
    f.Music = [](TfrmChat& Room) { ShowMusicForm(Room.Client(), Room.State().RoomID, &Room); };
}
