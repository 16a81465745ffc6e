#pragma once

// Every connection of the server in one epoll set, which the Qt event loop watches through a
// single notifier. A pass handles what is ready on any connection and then runs OnPassEnd, where
// the server writes out what the pass queued. An idle connection costs the loop nothing.

#include <QObject>
#include <functional>

class QSocketNotifier;

// A connection as the poller sees it.
class TPollable {
public:
    virtual void Readable() = 0;
    virtual void Writable() = 0;
    // The peer is gone or the socket failed (after what could still be read was read).
    virtual void Hangup() = 0;

protected:
    ~TPollable() = default;
};

class TPoller : public QObject {
    Q_OBJECT
public:
    explicit TPoller(QObject* parent = nullptr);
    ~TPoller() override;

    // Starts watching `descriptor`, or changes what is watched.
    void Watch(int descriptor, TPollable* target, bool read, bool write);
    void Add(int descriptor, TPollable* target);
    void Forget(int descriptor);
    bool InPass() const { return FInPass; }

    std::function<void()> OnPassEnd;

private:
    void Pass();

    int FEpoll;
    QSocketNotifier* FNotifier;
    bool FInPass = false;
};
