/*
 * Shares the running slots among client addresses in turn. Push counts a check and queues it under
 * its address, StartNext starts checks while slots are free, and Finished and Cancel give places
 * back through Release. FTurns holds an address once, for as long as FQueued has checks for it.
 * There is no lock, so the calls must not overlap between threads.
 */
#include "handlers/uLoginQueue.h"

#include "net/uChatSession.h"

#include <algorithm>

TLoginQueue::TLoginQueue(int running, int perAddress, int total)
    : FMaxRunning(qMax(1, running))
    , FPerAddress(qMax(1, perAddress))
    , FMaxTotal(qMax(1, total)) {}

bool TLoginQueue::Push(TChatSession* session, std::function<void()> start) {
    // operator[] creates a zero entry for a new address; the refusal below removes it, so refused
    // addresses do not fill the table.
    int& count = FCount[session->Peer];
    if (count >= FPerAddress || FTotal >= FMaxTotal) {
        if (count == 0)
            FCount.remove(session->Peer);
        return false;
    }
    ++count;
    ++FTotal;
    std::deque<TEntry>& queue = FQueued[session->Peer];
    if (queue.empty())
        FTurns.push_back(session->Peer);
    queue.push_back({session, std::move(start)});
    StartNext();
    return true;
}

void TLoginQueue::Finished(const TPeerAddress& from) {
    --FRunning;
    Release(from);
    StartNext();
}

// Finds only a waiting check; a started one keeps its place until Finished.
void TLoginQueue::Cancel(TChatSession* session) {
    const auto it = FQueued.find(session->Peer);
    if (it == FQueued.end())
        return;
    std::deque<TEntry>& queue = *it;
    const auto entry = std::find_if(queue.begin(), queue.end(),
                                    [session](const TEntry& e) { return e.Session == session; });
    if (entry == queue.end())
        return;
    queue.erase(entry);
    if (queue.empty()) {
        FQueued.erase(it);
        FTurns.erase(std::find(FTurns.begin(), FTurns.end(), session->Peer));
    }
    Release(session->Peer);
}

void TLoginQueue::Release(const TPeerAddress& from) {
    --FTotal;
    const auto it = FCount.find(from);
    if (it != FCount.end() && --*it <= 0)
        FCount.erase(it);
}

void TLoginQueue::StartNext() {
    while (FRunning < FMaxRunning && !FTurns.empty()) {
        // With one slot, three checks waiting from A and one from B start in the order A, B, A, A.
        const TPeerAddress from = FTurns.front();
        FTurns.pop_front();
        const auto it = FQueued.find(from);
        TEntry entry = std::move(it->front());
        it->pop_front();
        if (it->empty())
            FQueued.erase(it);
        else
            FTurns.push_back(from); // the next check of this address waits for the others
        if (entry.Session->IsClosing()) {
            Release(from); // its connection is going: nothing to check
            continue;
        }
        ++FRunning;
        entry.Start();
    }
}
