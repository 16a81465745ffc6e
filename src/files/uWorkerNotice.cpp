#include "files/uWorkerNotice.h"

#include <QCoreApplication>

QEvent::Type TWorkerNotice::EventType() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void TWorkerThread::SetReceiver(QObject* Receiver) {
    disconnect(this, &TWorkerThread::Posted, nullptr, nullptr);
    disconnect(this, &TWorkerThread::Sent, nullptr, nullptr);
    if (!Receiver)
        return;
    auto deliver = [Receiver](int Message, const QString& FileName, qint64 Value,
                              const QString& UserID) {
        TWorkerNotice notice(Message, FileName, Value, UserID);
        QCoreApplication::sendEvent(Receiver, &notice);
    };
    // The receiver as context: once it is destroyed the connections are gone, and a worker
    // blocked on a sent notice is released.
    connect(this, &TWorkerThread::Posted, Receiver, deliver, Qt::QueuedConnection);
    connect(this, &TWorkerThread::Sent, Receiver, deliver, Qt::BlockingQueuedConnection);
}
