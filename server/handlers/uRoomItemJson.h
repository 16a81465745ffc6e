#pragma once

// The wire form of a relayed room message (10006) or instruction (10007).

#include "uRoomRecords.h"

#include <QString>

QString RoomItemJson(const THistoryItem& item, bool history);
