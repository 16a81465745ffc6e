#pragma once

// How the transfer workers reach the window that started them: a TWorkerNotice event carrying
// the notification number, delivered on the window's thread. Workers never touch the window; a
// window that is gone simply receives nothing.

#include <QEvent>
#include <QString>
#include <QThread>

// Notification numbers.
enum TWorkerMessage : int {
    WM_RoomImageStored = 2025,
    WM_DownProgress = 2025, // the download worker's only other number
    WM_ImImageStored = 2026,
    WM_DownFailed = 2027,
    WM_UploadBegin = 2028,
    WM_UploadProgress = 2029,
    WM_ShareFileStored = 2030,
    WM_UploadFailed = 2031,
};

class TWorkerNotice : public QEvent {
public:
    static QEvent::Type EventType();

    TWorkerNotice(int Message, const QString& FileName, qint64 Value, const QString& UserID)
        : QEvent(EventType())
        , Message(Message)
        , FileName(FileName)
        , Value(Value)
        , UserID(UserID) {}

    const int Message;
    const QString FileName; // stored pictures: the saved name; a failed download: the local file
    const qint64 Value;     // progress percent, room id or shared-file id
    const QString UserID;   // private pictures: the addressee
};

// A worker thread that notifies one receiver. Posted notifications are queued; sent ones make
// the worker wait until the receiver has handled them.
class TWorkerThread : public QThread {
    Q_OBJECT
public:
    using QThread::QThread;

    // Binds the receiver; call on the receiver's thread before starting the worker.
    void SetReceiver(QObject* Receiver);

signals:
    void Posted(int Message, const QString& FileName, qint64 Value, const QString& UserID);
    void Sent(int Message, const QString& FileName, qint64 Value, const QString& UserID);

protected:
    void Post(int Message, qint64 Value = 0) { emit Posted(Message, QString(), Value, QString()); }
    void Send(int Message, const QString& FileName, qint64 Value, const QString& UserID) {
        emit Sent(Message, FileName, Value, UserID);
    }
};
