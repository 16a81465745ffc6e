#pragma once

// Progress of one transfer as the workers report it: the byte count announced when the transfer
// begins, and for each amount done the percent rounded up. Nothing is reported while the announced
// count is 0 or before any byte moved, and a percent is reported once however often the transfer
// notifies.

#include <QtGlobal>

class TTransferProgress {
public:
    void Begin(qint64 Max) {
        FMax = Max;
        FLast = -1;
    }

    // The percent to report for `Done` bytes, or -1 when there is nothing new to report.
    int Work(qint64 Done) {
        if (FMax <= 0 || Done <= 0)
            return -1;
        const qint64 percent = std::min<qint64>(100, (Done * 100 + FMax - 1) / FMax);
        if (percent == FLast)
            return -1;
        FLast = int(percent);
        return FLast;
    }

    qint64 Max() const { return FMax; }

private:
    qint64 FMax = 0;
    int FLast = -1;
};
