#include "net/uLogLimiter.h"

TLogLimiter::TLogLimiter(int perAddress, int total, qint64 windowMs)
    : FPerAddress(perAddress)
    , FTotal(total)
    , FWindowMs(windowMs) {
    FWindow.start();
}

bool TLogLimiter::Allow(const TPeerAddress& from, int* skipped) {
    if (FWindow.elapsed() >= FWindowMs) {
        FWindow.restart();
        FCounts.clear();
        FWritten = 0;
    }
    // The total is checked first, so the table never holds more addresses than entries written.
    int* count = FWritten < FTotal ? &FCounts[from] : nullptr;
    if (!count || *count >= FPerAddress) {
        ++FSkipped;
        return false;
    }
    ++*count;
    ++FWritten;
    if (skipped)
        *skipped = FSkipped;
    FSkipped = 0;
    return true;
}
