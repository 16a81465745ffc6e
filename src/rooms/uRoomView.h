#pragma once

// What the room list needs of an open room window; the window implements it, tests fake it.

#include "link/uKestAppClient.h"

#include <QString>

class TChatRoomState;
class TRoomItem;

class TRoomView {
public:
    virtual ~TRoomView() = default;

    virtual TChatRoomState& State() = 0;
    // The window caption: the room's full name when it was opened.
    virtual QString Caption() const = 0;
    virtual void EnableAllControl(bool ABool) = 0;
    virtual void UpdateControl(int AUserType, const QString& ACreateUser) = 0;
    // The list row's record; may start the room's course client.
    virtual void SetRoomItem(const TRoomItem& RoomItem) = 0;
    virtual void WriteStrToWeb(TInfoType InfoType, const QString& Str) = 0;
    virtual void LoadCustomImage(const QString& vMd5FileName) = 0;
    virtual void SaveRoomConfig() = 0;
    // "关联交易模型" is ticked.
    virtual bool TradeModelLinked() const = 0;
};
