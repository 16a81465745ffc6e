#pragma once

// A live room as the server keeps it, and one relayed room item (message or instruction).

#include "link/DataUnit.h"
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

// One room item as kept for the replay: the client's message record (an instruction's hidden
// part too), so that the packet declarations of link/uWireRecords.h write it as they read it.
struct THistoryItem : TMessageItem {
    qint64 Seq = 0; // the history's order
    int Code = 0;   // 10006 message, 10007 instruction, 10017 picture uploaded (Content: its name)
    QString HideString; // instructions only
};
