/*
 * Serves many descriptors through one Qt notifier: the epoll descriptor itself turns readable when
 * a watched one is ready, and that starts Pass. A descriptor must go through Add before Watch,
 * since Watch modifies an existing entry.
 */
#include "net/uPoller.h"

#include <QSocketNotifier>
#include <sys/epoll.h>
#include <unistd.h>

namespace {

// Events taken per pass; the rest stay ready and come in the next pass.
constexpr int EventsPerPass = 512;

// The target's pointer travels in the event, so Pass needs no lookup. Hangups and errors are
// reported even with both flags false.
epoll_event Event(TPollable* target, bool read, bool write) {
    epoll_event e{};
    e.events = (read ? EPOLLIN : 0u) | (write ? EPOLLOUT : 0u);
    e.data.ptr = target;
    return e;
}

} // namespace

TPoller::TPoller(QObject* parent)
    : QObject(parent)
    , FEpoll(epoll_create1(EPOLL_CLOEXEC))
    , FNotifier(new QSocketNotifier(FEpoll, QSocketNotifier::Read, this)) {
    if (FEpoll < 0)
        qFatal("vornex-chatd: epoll_create1 failed");
    connect(FNotifier, &QSocketNotifier::activated, this, &TPoller::Pass);
}

TPoller::~TPoller() {
    ::close(FEpoll);
}

void TPoller::Add(int descriptor, TPollable* target) {
    epoll_event e = Event(target, true, false);
    epoll_ctl(FEpoll, EPOLL_CTL_ADD, descriptor, &e);
}

void TPoller::Watch(int descriptor, TPollable* target, bool read, bool write) {
    epoll_event e = Event(target, read, write);
    epoll_ctl(FEpoll, EPOLL_CTL_MOD, descriptor, &e);
}

void TPoller::Forget(int descriptor) {
    epoll_ctl(FEpoll, EPOLL_CTL_DEL, descriptor, nullptr);
}

void TPoller::Pass() {
    epoll_event events[EventsPerPass];
    // The zero timeout keeps the event loop from blocking here. A failure gives -1, which skips
    // the loop below.
    const int n = epoll_wait(FEpoll, events, EventsPerPass, 0);
    FInPass = true;
    // Targets stay alive through the pass: connections are closed and deleted from the event loop.
    for (int i = 0; i < n; ++i) {
        auto* target = static_cast<TPollable*>(events[i].data.ptr);
        const uint32_t ready = events[i].events;
        // One event can carry several flags; Hangup comes last so that waiting bytes are read
        // first.
        if (ready & EPOLLOUT)
            target->Writable();
        if (ready & EPOLLIN)
            target->Readable();
        if (ready & (EPOLLHUP | EPOLLERR))
            target->Hangup();
    }
    FInPass = false;
    if (OnPassEnd)
        OnPassEnd();
}
