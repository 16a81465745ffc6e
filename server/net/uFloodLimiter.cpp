/*
 * Meters each sender's messages and bytes with two token buckets per kind of traffic. KindOf maps
 * a request code to a kind; Check picks the rate for that kind and user type and tries both
 * buckets against one clock reading. The buckets and the spell of refusals live in the caller's
 * TFloodState, so the limiter itself holds just the limits and the clock.
 */
#include "net/uFloodLimiter.h"

#include "link/uProtocolConstant.h"
#include "store/uAccount.h"

#include <QStringList>
#include <algorithm>
#include <chrono>

namespace {

// Larger values would overflow the nanosecond arithmetic and mean nothing anyway.
constexpr int MaxValue = 1000000;

qint64 SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The nanoseconds in which `units` flow back at `perSecond`: 192 KB at 32 KB per second is 196608
// * 1e9 / 32768, or 6 s. The product is taken in double because it could pass the range of qint64.
qint64 Span(qint64 units, qint64 perSecond) {
    return qint64(double(units) * 1e9 / double(perSecond));
}

// One bucket as the moment it is full again: a message fits when the bucket is full (however
// large the message) or when its cost leaves the bucket at most `burst` behind. `next` is the
// stamp after charging it.
bool Fits(qint64 full, qint64 cost, qint64 perSecond, qint64 burst, qint64 now, qint64& next) {
    if (perSecond <= 0) {
        next = full;
        return true;
    }
    next = std::max(full, now) + Span(cost, perSecond);
    // At 3 messages per second with a burst of 10, each costs 333 ms and the allowance is 3.33 s:
    // ten at one moment pass, the eleventh would put the stamp 3.67 s ahead and is refused.
    return full <= now || next - now <= Span(burst, perSecond);
}

} // namespace

TFloodRate TFloodRate::Parse(const QString& text, const TFloodRate& def) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return def;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || values[i] < 0 || values[i] > MaxValue)
            return def;
    }
    return {values[0], values[1], values[2], values[3]};
}

TFloodLimiter::TFloodLimiter(const TFloodLimits& limits, TClock clock)
    : FLimits(limits)
    , FClock(clock ? std::move(clock) : TClock(SteadyNs)) {}

std::optional<TFloodLimiter::TKind> TFloodLimiter::KindOf(int code) {
    using namespace protocol;
    switch (code) {
    case SEND_MES:
    case SEND_CMD:
    case SEND_NOTICE:
    case IMAGE_UPLOAD_END:
    case PLAY_MUSIC:
    case MUSIC_POSITION:
    case SET_ASSISTANT:
    case KICK_USER:
    case CHANGE_BACK_LIST:
    case CHANGE_ASSISTANT:
        return TKind::Room;
    case IM_MESSAGE:
    case IM_IMAGE_UPLOAD_END:
        return TKind::Private;
    default:
        return std::nullopt;
    }
}

const TFloodRate& TFloodLimiter::Rate(int userType, TKind kind) const {
    const bool staff = userType == usertype::Expert || userType == usertype::Service ||
                       userType == usertype::Adviser || userType == usertype::Admin;
    if (kind == TKind::Room)
        return staff ? FLimits.RoomStaff : FLimits.RoomCustomer;
    return staff ? FLimits.PrivateStaff : FLimits.PrivateCustomer;
}

TFloodLimiter::TVerdict TFloodLimiter::Check(TFloodState& state, int userType, TKind kind,
                                             qint64 bytes) {
    const TFloodRate& rate = Rate(userType, kind);
    const qint64 now = FClock();
    qint64* full = state.Full[kind == TKind::Room ? 0 : 1];
    qint64 messages = 0, volume = 0;
    if (Fits(full[0], 1, rate.Messages, rate.Burst, now, messages) &&
        Fits(full[1], bytes, qint64(rate.KBps) * 1024, qint64(rate.BurstKB) * 1024, now, volume)) {
        // Stored only when both buckets fit, so a message refused for its bytes does not use up
        // the message bucket.
        full[0] = messages;
        full[1] = volume;
        return TVerdict::Pass;
    }
    // Over is not cleared here; a gap of more than QuietNs since the last refusal starts a new
    // spell, with its own Tell and a fresh OverSince.
    const bool newSpell = !state.Over || now - state.LastRefused > QuietNs;
    state.LastRefused = now;
    if (newSpell) {
        state.Over = true;
        state.OverSince = now;
        return TVerdict::Tell;
    }
    if (FLimits.DisconnectSec > 0 && now - state.OverSince >= Span(FLimits.DisconnectSec, 1))
        return TVerdict::Disconnect;
    return TVerdict::Refuse;
}
