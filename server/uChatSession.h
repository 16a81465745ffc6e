#pragma once

// One client connection: framing of its stream, its identity once logged in, and its capped send
// queue. Closing is always deferred to the event loop, so a broadcast that drops a member never
// changes the member list it walks.

#include "uAccount.h"
#include "uPacketFramer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <functional>
#include <vector>

class QTcpSocket;

class TChatSession : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 MaxQueuedBytes = 1024 * 1024;

    explicit TChatSession(QTcpSocket* socket, QObject* parent = nullptr);
    ~TChatSession() override;

    // Queues one encoded packet (terminator included). A member whose queue would pass
    // MaxQueuedBytes is dropped instead.
    void Send(const QByteArray& packet);
    // Closes after what is queued has been written.
    void CloseGracefully();
    // Closes at once (from the event loop).
    void Drop();
    bool IsClosing() const { return FClosing; }
    qint64 SilentMs() const { return FHeard.elapsed(); }
    qint64 AgeMs() const { return FAge.elapsed(); }

    std::function<void(TChatSession*, const QString&)> OnPacket;
    std::function<void(TChatSession*)> OnClosed;

    // Identity, set by a successful login.
    bool LoggedIn = false;
    bool LoginPending = false;
    TAccount Account;
    QString Key; // lower-case account id
    QDateTime LoginTime;
    QSet<QString> Contacts; // lower-case ids of the accounts in this user's contact list
    std::vector<int> Rooms;
    int Malformed = 0;

private:
    void ReadAvailable();
    void Finish();

    QTcpSocket* FSocket;
    TPacketFramer FFramer;
    QElapsedTimer FHeard;
    QElapsedTimer FAge;
    bool FClosing = false;
    bool FFinished = false;
};
