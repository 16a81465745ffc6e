#pragma once

// A room's user list, the `data` of 10011, kept as the bytes that go on the wire: one part per
// member in order of entry. An entry appends one part and a departure cuts one out, so handing
// the list to a newcomer costs a copy, not a rebuild.

#include "uAccount.h"

#include <QByteArray>
#include <vector>

class TRoomUserList {
public:
    void Add(const TAccount& member);
    // Removes the part of the member at `index` (in order of entry).
    void Remove(size_t index);
    size_t Size() const { return FLengths.size(); }
    // The complete 10011 answer for the room, terminator included.
    QByteArray Packet(int roomId) const;

private:
    QByteArray FParts; // every part followed by a comma
    std::vector<qsizetype> FLengths;
};
