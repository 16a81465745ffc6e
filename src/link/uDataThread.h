#pragma once

// The send worker. Once started it raises OnThreadEvent over and over until it is stopped; an
// error raised by the handler is swallowed and followed by a pause of 50 ms. The handler waits
// for work with WaitForWake and paces itself with Pause, both of which end early on Stop.

#include <QMutex>
#include <QObject>
#include <QThread>
#include <QWaitCondition>
#include <functional>

using TNotifyEvent = std::function<void(QObject* Sender)>;

class TDataThread : public QThread {
    Q_OBJECT
public:
    explicit TDataThread(QObject* parent = nullptr);
    ~TDataThread() override; // stops and waits

    // Read by the worker: set it before start().
    TNotifyEvent OnThreadEvent;

    // Asks the loop to end and waits until it has.
    void Stop();
    // Ends the current or the next WaitForWake.
    void Wake();

    // On the worker thread only.
    void WaitForWake();
    void Pause(int ms);
    bool Stopping() const;

protected:
    void run() override;

private:
    mutable QMutex FLock;
    QWaitCondition FCondition;
    bool FWoken = false;
    bool FStopping = false;
};
