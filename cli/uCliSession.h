#pragma once

// One run of the command-line client: stdin lines become requests, events become stdout lines;
// at the end of stdin the send queue is drained (for a bounded time), the link closed and the
// event loop left with exit code 0.

#include "uCliRequestTable.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <thread>

class TKestAppClient;

class TCliSession : public QObject {
    Q_OBJECT
public:
    static constexpr int DrainLimitMs = 5000;

    TCliSession(TKestAppClient& Client, cli::TEmit Emit, QObject* parent = nullptr);
    ~TCliSession() override;

    // Starts reading stdin on a worker thread; lines are handled on this object's thread.
    void Start();

private:
    void HandleLine(const QByteArray& Line);
    void EndOfInput();
    void DrainStep();

    TKestAppClient& FClient;
    cli::TEmit FEmit;
    std::thread FReader;
    QTimer FDrainTimer;
    QElapsedTimer FDrainClock;
};
