#pragma once

// The server's records seen as the wire records of link/DataUnit.h, so that the packet
// declarations of link/uWireRecords.h write them. Values the wire derives (a password's presence,
// the member count, the wire's sex) are derived here.

#include "link/DataUnit.h"
#include "store/uAccount.h"
#include "store/uFileShareStore.h"
#include "uRoomRecords.h"

// The room's password only `withPassword`.
TRoomItem WireRoom(const TRoom& room, bool withPassword);
TMeInfo WireUser(const TAccount& account);
TMeInfo WireContact(const TContact& contact, bool online);
TFileItem WireFile(const TSharedFile& file);
