#pragma once

// One client connection: framing of its stream, its identity once logged in, and its capped send
// queue. The descriptor is read and written directly (an idle connection keeps no buffers);
// closing is always deferred to the event loop, so a broadcast that drops a member never changes
// the member list it walks.

#include "link/uPacketCutter.h"
#include "uAccount.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <vector>

class QSocketNotifier;

class TChatSession : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 MaxQueuedBytes = 1024 * 1024;
    // A peer that sends more than this without a zero byte is dropped.
    static constexpr qsizetype MaxPacketBytes = 4 * 1024 * 1024;
    // Read from the socket per event-loop pass.
    static constexpr qsizetype ReadBudgetBytes = 256 * 1024;
    static constexpr int GracefulCloseMs = 5000;

    // Takes over a connected, non-blocking socket.
    explicit TChatSession(int descriptor, QObject* parent = nullptr);
    ~TChatSession() override;

    // Sends one encoded packet (terminator included). What the kernel cannot take yet is queued;
    // a member whose queue would pass MaxQueuedBytes is dropped instead.
    void Send(const QByteArray& packet);
    // Closes after what is queued has been written.
    void CloseGracefully();
    // Closes at once (from the event loop).
    void Drop();
    bool IsClosing() const { return FClosing; }
    qint64 SilentMs() const { return FHeard.elapsed(); }
    qint64 AgeMs() const { return FAge.elapsed(); }
    qint64 QueuedBytes() const { return FOut.size() - FOutSent; }
    qint64 ReceivedBytes() const { return FReceived; }

    std::function<void(TChatSession*, const QString&)> OnPacket;
    std::function<void(TChatSession*)> OnClosed;

    // Identity, set by a successful login.
    bool LoggedIn = false;
    bool LoginPending = false;
    // Packets that arrived while the password was being checked, replayed in order after it.
    QStringList Held;
    TAccount Account;
    QString Key; // lower-case account id
    QDateTime LoginTime;
    QSet<QString> Contacts; // lower-case ids of the accounts in this user's contact list
    std::vector<int> Rooms;
    int Malformed = 0;

private:
    void Readable();
    void Writable();
    void Finish();

    int FFd;
    QSocketNotifier* FRead;
    QSocketNotifier* FWrite;
    QByteArray FOut;
    qsizetype FOutSent = 0;
    qint64 FReceived = 0;
    TPacketCutter FCutter{MaxPacketBytes};
    QElapsedTimer FHeard;
    QElapsedTimer FAge;
    bool FClosing = false;
    bool FDraining = false;
    bool FFinished = false;
};
