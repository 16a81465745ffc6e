// The flood limiter on the server's hot path: one check per relayed request, on the real clock,
// over the states of many senders (so that they are not all in the cache), and the bytes each
// session keeps for it.

#include "net/uFloodLimiter.h"

#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

constexpr int Senders = 10000;
constexpr int Checks = 10000000;

} // namespace

int main() {
    TFloodLimiter limiter{TFloodLimits()};
    std::vector<TFloodState> states(Senders);
    int passed = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Checks; ++i) {
        const int sender = int((quint64(i) * 7919) % Senders);
        const auto kind = i % 4 ? TFloodLimiter::TKind::Room : TFloodLimiter::TKind::Private;
        passed += limiter.Check(states[size_t(sender)], 1 + (sender % 3 == 0), kind,
                                300 + i % 700) == TFloodLimiter::TVerdict::Pass;
    }
    const double ns = double(clock.nsecsElapsed()) / Checks;
    std::printf("figure: flood_check_ns %.1f ns\n", ns);
    std::printf("figure: flood_state_bytes %zu bytes\n", sizeof(TFloodState));
    std::printf("(%d of %d passed)\n", passed, Checks);
    return 0;
}
