#pragma once

// One run of the command-line client. stdin lines become requests, events become stdout lines.
// Lines wait for the login answer (at most LoginWaitMs); "Friends" also waits for the contact
// list. At the end of stdin: the waiting lines run, the send queue drains, a heartbeat that the
// server answers after everything sent before it comes back (each step bounded), then the link
// is closed and the program ends: exit code 0 when logged in to the end, 1 when the login failed
// or the link went away. A failed login or a lost link ends the program at once unless the
// session stays (--stay), then lines keep running.

#include "uCliRequestTable.h"

#include <QByteArrayList>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <thread>

class TKestAppClient;

class TCliSession : public QObject {
    Q_OBJECT
public:
    static constexpr int LoginWaitMs = 10000;
    static constexpr int FriendListWaitMs = 10000;
    static constexpr int DrainLimitMs = 5000;
    static constexpr int AnswerWaitMs = 5000;
    // The answers to the last requests come in a burst; this long without a packet ends it.
    static constexpr int QuietMs = 150;

    TCliSession(TKestAppClient& Client, cli::TEmit Emit, bool Stay, QObject* parent = nullptr);
    ~TCliSession() override;

    // Watches the client's events (bind the printing handlers first), logs in and starts reading
    // stdin on a worker thread; lines are handled on this object's thread.
    void Start();

private:
    enum class TEnd { Running, Draining, AwaitingAnswers, Closing };

    void HandleLine(const QByteArray& Line);
    void EndOfInput();
    void LoginAnswered(int ErrorId);
    void LoginTimedOut();
    void LinkLost();
    void Pump();
    void EndStep();
    void Exit(int Code);

    TKestAppClient& FClient;
    cli::TEmit FEmit;
    bool FStay;
    std::thread FReader;
    std::atomic<bool> FReaderDone{false};
    QByteArrayList FLines;
    bool FLoginAnswered = false;
    bool FLoggedIn = false;
    bool FFriendsReady = false;
    bool FEndOfInput = false;
    bool FExiting = false;
    TEnd FEnd = TEnd::Running;
    int FAnswerMark = 0;
    QTimer FLoginTimer;
    QTimer FFriendsTimer;
    QTimer FEndTimer;
    QElapsedTimer FEndClock;
};
