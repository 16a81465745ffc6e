#pragma once

// The HTTP publisher's connections, each with a clock on its request: a client that has not sent
// its request (headers and body) in time is cut off (its socket shut down, so the server closes
// it), even one that keeps sending a byte now and then. The server's threads report what happens;
// one thread of this class watches the clocks.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>

class THttpConnections {
public:
    struct TEntry;

    explicit THttpConnections(std::chrono::milliseconds headerTime);
    ~THttpConnections();

    // A connection on `fd` opened; its request is on the clock.
    TEntry* Opened(int fd);
    // Before its socket is closed.
    void Closed(TEntry* entry);
    // Its request is all in.
    void RequestIn(TEntry* entry);
    // Its request is answered; the next request is on the clock.
    void Answered(TEntry* entry);
    // Another protocol has the socket now: never cut it off.
    void Upgraded(TEntry* entry);

private:
    void Watch();

    const std::chrono::milliseconds FHeaderTime;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStopping = false;
    std::unordered_set<TEntry*> FEntries;
    std::thread FThread;
};
