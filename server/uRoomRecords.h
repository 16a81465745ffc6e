#pragma once

// A live room as the server keeps it, and one relayed room item (message or instruction).

#include "uRoomUserList.h"

#include <QString>
#include <vector>

class TChatSession;

struct TRoom {
    int RoomID = 0;
    QString RoomName;
    QString CreateUser;
    QString CreateNick;
    QString CreateTime;
    QString DeptID;
    QString RoomPwd;
    QString Mark;
    QString Notice;
    QString AssistantList;
    QString BackList;
    QString WorkUser;
    qint64 ZelBegin = 0;
    qint64 ZelEnd = 0;
    std::vector<TChatSession*> Members; // in order of entry; not owned
    TRoomUserList Users;                // the members' list as sent, in the same order
    bool CreatorIn = false;             // the creating expert is one of the members
};

// Member names follow the client's TMessageItem and TOrderItem: both are written by the same
// declarations in link/uWireRecords.h.
struct THistoryItem {
    qint64 Seq = 0; // the history's order
    int Code = 0;   // 10006 message, 10007 instruction, 10017 picture uploaded (Content: its name)
    int RoomID = 0;
    QString Deptid;
    QString FromUser;
    int FromUserType = 0;
    QString FromNickName;
    bool FromUserIBTeach = false;
    QString CreateDate;
    QString Content;
    QString FontString;
    QString ImgData;
    QString HideString;
    QString Kuaixun;
    QString GoodsType;
    QString ToUser;
    int TouserType = 0;
    bool IsAlone = false;
    bool IsHistory = false; // only as replayed
};
