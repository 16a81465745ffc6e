#include "handlers/uRoomItemJson.h"

#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"

QString RoomItemJson(const TRoomItem& i, bool history) {
    wire::TJsonWriter w;
    w.Add("roomid", i.RoomID).Add("deptid", i.DeptID).Add("fromuser", i.FromUser);
    if (i.Code == protocol::SEND_CMD)
        return w.Add("fromnickname", i.FromNickName)
            .Add("usertype", i.FromUserType)
            .Add("createdate", i.CreateDate)
            .Add("content", i.Content)
            .Add("font", i.Font)
            .Add("hidestr", i.HideStr)
            .Add("Ishistory", history)
            .Text();
    return w.Add("touser", i.ToUser)
        .Add("fromusertype", i.FromUserType)
        .Add("fromuseribteach", i.FromIBTeach)
        .Add("fromnickname", i.FromNickName)
        .Add("tousertype", i.ToUserType)
        .Add("createdate", i.CreateDate)
        .Add("content", i.Content)
        .Add("font", i.Font)
        .Add("imgdata", i.ImgData)
        .Add("isalone", i.IsAlone)
        .Add("kuaixun", i.Kuaixun)
        .Add("goodstype", i.GoodsType)
        .Add("Ishistory", history)
        .Text();
}
