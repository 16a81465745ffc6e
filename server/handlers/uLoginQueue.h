#pragma once

// Password checks waiting for a worker. Each address takes its turn, so a flood from one address
// delays the others by at most one check per turn; waiting checks are bounded per address and in
// total, and a check whose connection has closed is dropped before it costs anything.

#include "net/uPeerAddress.h"

#include <QHash>
#include <deque>
#include <functional>

class TChatSession;

class TLoginQueue {
public:
    // At most `running` checks at a time; `perAddress` and `total` bound checks waiting or
    // running.
    TLoginQueue(int running, int perAddress, int total);

    // Queues the check that `start` begins; false (nothing queued) when the address or the queue
    // is full.
    bool Push(TChatSession* session, std::function<void()> start);
    // A started check of `from` has ended.
    void Finished(const TPeerAddress& from);
    // The session's connection has closed: its waiting check goes.
    void Cancel(TChatSession* session);

    int Waiting() const { return FTotal - FRunning; }
    int Running() const { return FRunning; }

private:
    struct TEntry {
        TChatSession* Session;
        std::function<void()> Start;
    };
    void Release(const TPeerAddress& from);
    void StartNext();

    const int FMaxRunning;
    const int FPerAddress;
    const int FMaxTotal;
    int FTotal = 0;
    int FRunning = 0;
    QHash<TPeerAddress, int> FCount; // waiting and running, per address
    QHash<TPeerAddress, std::deque<TEntry>> FQueued;
    std::deque<TPeerAddress> FTurns; // addresses with checks waiting, in turn order
};
