#pragma once

// Per-sender flood limits: what one user makes the server relay (to a room, or privately to one
// user) is metered in messages and bytes per second, each a token bucket with a burst, customers
// tighter than staff and experts. A bucket is one time stamp (the moment it would be full
// again), so a session keeps a few dozen bytes and no heap, and a check is a few additions.

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

// One class's budget: a rate of 0 leaves that measure unlimited.
struct TFloodRate {
    int Messages = 0; // per second
    int Burst = 0;    // messages at once, from a full bucket
    int KBps = 0;     // KB (1,024 bytes) per second
    int BurstKB = 0;

    // "MESSAGES,BURST,KBPS,BURSTKB"; anything else gives `def`.
    static TFloodRate Parse(const QString& text, const TFloodRate& def);
};

struct TFloodLimits {
    // Room traffic: messages, instructions, notices, pictures, music, the room's lists and kicks.
    TFloodRate RoomCustomer{3, 10, 32, 192};
    TFloodRate RoomStaff{20, 60, 256, 512};
    // Private messages and their pictures.
    TFloodRate PrivateCustomer{5, 20, 64, 256};
    TFloodRate PrivateStaff{20, 60, 256, 512};
    // A sender refused again and again for this long is disconnected; 0: never.
    int DisconnectSec = 10;
};

// A session's buckets and its current spell over the limit.
struct TFloodState {
    qint64 Full[2][2] = {}; // per kind: when the message and the byte bucket are full again (ns)
    qint64 OverSince = 0;   // first refusal of the spell (ns)
    qint64 LastRefused = 0;
    bool Over = false; // in a spell
};

class TFloodLimiter {
public:
    enum class TKind { Room, Private };
    enum class TVerdict {
        Pass,
        Tell,      // refused, and the first refusal of a spell: the sender is told
        Refuse,    // refused, already told
        Disconnect // refused for DisconnectSec: the sender goes
    };
    // Monotonic nanoseconds.
    using TClock = std::function<qint64()>;

    // A spell over the limit ends when the sender has not been refused for this long.
    static constexpr qint64 QuietNs = 3'000'000'000;

    explicit TFloodLimiter(const TFloodLimits& limits, TClock clock = {});

    // The budget a request code draws on; none for what is not relayed to others.
    static std::optional<TKind> KindOf(int code);
    // Customers (and unknown types) get the customer budget, every other type the staff one.
    const TFloodRate& Rate(int userType, TKind kind) const;
    // Charges one message of `bytes` to the sender; refused traffic costs nothing.
    TVerdict Check(TFloodState& state, int userType, TKind kind, qint64 bytes);

private:
    TFloodLimits FLimits;
    TClock FClock;
};
