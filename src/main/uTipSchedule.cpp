/*
 * Compares each clock tick with a fixed table of times and returns at most one tip, remembering
 * per slot the day it was shown.
 */
#include "main/uTipSchedule.h"

namespace {

struct TSlot {
    QTime Time;
    const char* Title;
    int PType;
};

const TSlot Slots[] = {
    {QTime(10, 20), "投资技巧", 3},
    {QTime(11, 15), "温馨提醒", 1},
    {QTime(13, 15), "投资技巧", 3},
    {QTime(14, 45), "温馨提醒", 2},
};

} // namespace

std::optional<TTimedTip> TTipSchedule::Due(const QDateTime& Now) {
    const QTime now = Now.time();
    for (size_t i = 0; i < std::size(Slots); ++i) {
        // At 10:20:59 the first slot is 59 seconds late and still due; at 10:21:00 it is skipped.
        const int late = Slots[i].Time.secsTo(now);
        if (late < 0 || late >= GraceSeconds || FShownOn[i] == Now.date())
            continue;
        FShownOn[i] = Now.date();
        return TTimedTip{QString::fromUtf8(Slots[i].Title), Slots[i].PType};
    }
    return std::nullopt;
}
