/*
 * Gathers the TWorkerNotice events Qt delivers to it into a list that a test can read, then calls
 * an optional hook with the entry just stored.
 */
#pragma once

// A receiver of the transfer workers' notifications that keeps what arrived, in order.

#include "files/uWorkerNotice.h"

#include <QList>
#include <QObject>
#include <functional>

struct TRecordedNotice {
    int Message;
    QString FileName;
    qint64 Value;
    QString UserID;
};

class TWorkerRecorder : public QObject {
public:
    QList<TRecordedNotice> Got;
    std::function<void(const TRecordedNotice&)> OnNotice;

    QList<int> Messages() const {
        QList<int> out;
        for (const auto& n : Got)
            out << n.Message;
        return out;
    }
    int Count(int Message) const { return int(Messages().count(Message)); }

protected:
    void customEvent(QEvent* Event) override {
        // This check is what makes the downcast below valid; other custom events are dropped.
        if (Event->type() != TWorkerNotice::EventType())
            return;
        const auto* n = static_cast<TWorkerNotice*>(Event);
        // Copied field by field, since Qt deletes a posted event after delivery.
        Got << TRecordedNotice{n->Message, n->FileName, n->Value, n->UserID};
        if (OnNotice)
            OnNotice(Got.last());
    }
};
