/*
 * Cuts off connections whose request is overdue. The server's threads move each entry's deadline
 * through Opened, RequestIn, Answered and Upgraded, while Watch scans the set on its own thread
 * and shuts down late sockets. FMutex guards the set and the entries' fields. Closed must be
 * called before the socket is closed, or Watch could shut down a reused descriptor.
 */
#include "net/uHttpConnections.h"

#include <sys/socket.h>

struct THttpConnections::TEntry {
    int Fd = -1;
    // When its request falls due, or none when it is in or the socket is another protocol's.
    std::optional<std::chrono::steady_clock::time_point> Due;
};

THttpConnections::THttpConnections(std::chrono::milliseconds headerTime)
    : FHeaderTime(headerTime)
    , FThread([this] { Watch(); }) {}

THttpConnections::~THttpConnections() {
    {
        // Set under the lock, or the watcher could test the flag, miss the wake-up and sleep on
        // for a whole tick.
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    FThread.join();
    for (TEntry* entry : FEntries)
        delete entry;
}

THttpConnections::TEntry* THttpConnections::Opened(int fd) {
    auto* entry = new TEntry{fd, std::chrono::steady_clock::now() + FHeaderTime};
    std::lock_guard lock(FMutex);
    FEntries.insert(entry);
    return entry;
}

void THttpConnections::Closed(TEntry* entry) {
    if (!entry)
        return;
    {
        std::lock_guard lock(FMutex);
        FEntries.erase(entry);
    }
    delete entry;
}

void THttpConnections::RequestIn(TEntry* entry) {
    std::lock_guard lock(FMutex);
    entry->Due.reset();
}

void THttpConnections::Answered(TEntry* entry) {
    std::lock_guard lock(FMutex);
    // An upgraded entry has Fd -1 and gets no new deadline.
    if (entry->Fd >= 0)
        entry->Due = std::chrono::steady_clock::now() + FHeaderTime;
}

void THttpConnections::Upgraded(TEntry* entry) {
    std::lock_guard lock(FMutex);
    entry->Due.reset();
    entry->Fd = -1;
}

void THttpConnections::Watch() {
    // A quarter of the header time, at most 1 s: 2 s gives 501 ms, 20 s gives 1 s. The added
    // millisecond keeps the wait above zero.
    const auto tick = std::min<std::chrono::milliseconds>(
        FHeaderTime / 4 + std::chrono::milliseconds(1), std::chrono::seconds(1));
    std::unique_lock lock(FMutex);
    while (!FWake.wait_for(lock, tick, [this] { return FStopping; })) {
        const auto now = std::chrono::steady_clock::now();
        // The socket is still the connection's: the server closes it only after Closed, which
        // waits for this lock.
        for (TEntry* entry : FEntries)
            if (entry->Due && *entry->Due <= now) {
                ::shutdown(entry->Fd, SHUT_RDWR);
                entry->Due.reset();
            }
    }
}
