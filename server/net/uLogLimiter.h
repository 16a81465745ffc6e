#pragma once

// Log entries about bad input from outside: a few per address and a bounded number overall in
// each window of time, so that a peer reconnecting over and over cannot fill the disk. Entries
// left out are counted, and the next entry written says how many.

#include "net/uPeerAddress.h"

#include <QElapsedTimer>
#include <QHash>

class TLogLimiter {
public:
    TLogLimiter(int perAddress, int total, qint64 windowMs);

    // Whether an entry about `from` may be written now. When it may, `skipped` gets the number of
    // entries left out since the last one written.
    bool Allow(const TPeerAddress& from, int* skipped);

private:
    const int FPerAddress;
    const int FTotal;
    const qint64 FWindowMs;
    QElapsedTimer FWindow;
    QHash<TPeerAddress, int> FCounts;
    int FWritten = 0;
    int FSkipped = 0;
};
