#pragma once

// A room's user list, the `data` of 10011, kept as the bytes that go on the wire: one part per
// member in order of entry. An entry appends one part and a departure cuts one out, so handing
// the list to a newcomer costs a copy, not a rebuild. In a cluster it lists the members on every
// node, so it also answers who is in the room.

#include "store/uAccount.h"

#include <QByteArray>
#include <vector>

class TRoomUserList {
public:
    // Appends the member's part; a member already listed moves to the end with the new part.
    void Add(const TAccount& member);
    // Removes the member's part (ids compare without regard to case); false when not listed.
    bool Remove(const QString& userId);
    // The member as listed (id, name, type and sex), or nullptr.
    const TAccount* Find(const QString& userId) const;
    bool Contains(const QString& userId) const { return Find(userId) != nullptr; }
    size_t Size() const { return FEntries.size(); }
    // The complete 10011 answer for the room, terminator included.
    QByteArray Packet(int roomId) const;

private:
    struct TEntry {
        qsizetype Length;
        TAccount Member;
    };
    qsizetype IndexOf(const QString& userId) const;

    QByteArray FParts; // every part followed by a comma
    std::vector<TEntry> FEntries;
};
