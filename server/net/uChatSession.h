#pragma once

// One client connection: framing of its stream, its identity once logged in, and its capped send
// queue. Sending only queues (a packet shared by many members is not copied); the server writes
// each queue out once per event-loop pass, or at once when it grows large. An idle connection
// keeps no buffers. Closing is always deferred to the event loop, so a broadcast that drops a
// member never changes the member list it walks.

#include "link/uPacketCutter.h"
#include "net/uFloodLimiter.h"
#include "net/uPeerAddress.h"
#include "net/uPoller.h"
#include "net/uSessionFraming.h"
#include "store/uAccount.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

struct TLoginStay;

class TChatSession : public QObject, public TPollable {
    Q_OBJECT
public:
    static constexpr qint64 MaxQueuedBytes = 1024 * 1024;
    // A peer that sends more than this without a zero byte is dropped; before its login a few
    // kilobytes are all a client ever needs.
    static constexpr qsizetype MaxPacketBytes = 4 * 1024 * 1024;
    static constexpr qsizetype MaxLoginPacketBytes = 16 * 1024;
    // Read from the socket per event-loop pass.
    static constexpr qsizetype ReadBudgetBytes = 256 * 1024;
    // A queue this long is written without waiting for the end of the pass.
    static constexpr qint64 WriteThresholdBytes = 128 * 1024;
    static constexpr int GracefulCloseMs = 5000;

    // Takes over a connected, non-blocking socket; without a framing the stream carries packets
    // cut at zero bytes.
    TChatSession(int descriptor, TPoller& poller, QObject* parent = nullptr,
                 std::unique_ptr<TSessionFraming> framing = {});
    ~TChatSession() override;

    // Queues one encoded packet (terminator included). A member whose queue would pass
    // MaxQueuedBytes even after the kernel took what it could is dropped instead. A packet that
    // `mayWait` is written with what comes in the next few milliseconds (one write for a burst of
    // notices); anything sent after it takes it along.
    void Send(const QByteArray& packet, bool mayWait = false);
    // Writes what the kernel takes now; the rest goes when the socket is writable again.
    void Flush();
    // Closes after what is queued has been written.
    void CloseGracefully();
    // Closes at once (from the event loop).
    void Drop();
    // After a login: the packet limit of a logged-in client.
    void AllowLargePackets();
    // Handles bytes of the peer that arrived by other means (behind an upgrade's headers).
    void Receive(QByteArrayView bytes);
    bool IsClosing() const { return FClosing; }
    qint64 SilentMs() const { return FHeard.elapsed(); }
    qint64 AgeMs() const { return FAge.elapsed(); }
    qint64 QueuedBytes() const { return FQueued; }
    qint64 ReceivedBytes() const { return FReceived; }

    std::function<void(TChatSession*, const QString&)> OnPacket;
    std::function<void(TChatSession*)> OnClosed;
    // The queue has something to write at the end of the pass (OnPending), or only packets
    // that may wait (OnWaiting, when the queue has just become non-empty).
    std::function<void(TChatSession*)> OnPending;
    std::function<void(TChatSession*)> OnWaiting;

    TPeerAddress Peer;
    // Identity, set by a successful login.
    bool LoggedIn = false;
    // Login checks or database reads running for this session; what it sends meanwhile is held
    // and replayed in order once none is left.
    int Waiting = 0;
    QStringList Held;
    qsizetype HeldChars = 0;
    TAccount Account;
    QString Key; // lower-case account id
    QDateTime LoginTime;
    std::shared_ptr<TLoginStay> Stay; // the login-log row of this stay
    QSet<QString> Contacts;           // lower-case ids of the accounts in this user's contact list
    std::vector<int> Rooms;
    int Malformed = 0;
    TFloodState Flood;
    bool PendingListed = false; // in the server's list of queues to write
    bool WaitingListed = false; // in its list of queues that may wait

private:
    void Readable() override;
    void Writable() override;
    void Hangup() override;
    void Watch();
    void Finish();
    void Queue(const QByteArray& bytes, bool mayWait = false);
    bool Take(QByteArrayView bytes);

    int FFd;
    TPoller& FPoller;
    std::vector<QByteArray> FOut;
    size_t FOutHead = 0;      // first packet not completely written
    qsizetype FOutOffset = 0; // bytes of it already written
    qint64 FQueued = 0;
    qint64 FReceived = 0;
    TPacketCutter FCutter{MaxLoginPacketBytes};
    std::unique_ptr<TSessionFraming> FFraming;
    QElapsedTimer FHeard;
    QElapsedTimer FAge;
    bool FClosing = false;
    bool FDraining = false;
    bool FFinished = false;
    bool FWantWrite = false;
};
