/*
 * Appends time-stamped entries to the log file and maps user type codes to display names. WriteLog
 * formats and encodes an entry before taking its lock; under the lock it moves a file that would
 * grow too large aside and then appends, so entries from several threads do not mix.
 */
#include "shell/KestLogUnit.h"

#include "shell/uGbk.h"
#include "shell/uPathInfo.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <atomic>

namespace {

// Zero means no limit. It is atomic because it is set without the lock that WriteLog holds.
std::atomic<qint64> LogSizeLimit{0};

} // namespace

void SetLogSizeLimit(qint64 bytes) {
    LogSizeLimit = bytes;
}

void WriteLog(const QString& Source, const QString& Message) {
    static QMutex lock;
    const QString entry =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
        QString(30, QLatin1Char('-')) + QLatin1String("\r\n[") + Source + QLatin1String("]:") +
        Message + QLatin1String("\r\n");
    const QByteArray bytes = gbk::Encode(entry);
    QMutexLocker guard(&lock);
    // Appending is what rewriting the whole file with one more entry amounts to, without its cost.
    QFile file(PathInfo().LogFile());
    const qint64 limit = LogSizeLimit;
    // With a limit of 1000, a file of 950 bytes and an entry of 60, the sum 1010 triggers the
    // move. An empty file is not moved, so an entry larger than the limit is still written whole.
    if (limit > 0 && file.size() > 0 && file.size() + bytes.size() > limit) {
        const QString older = file.fileName() + QStringLiteral(".1");
        // QFile::rename does not overwrite an existing file, so the older copy has to go first.
        QFile::remove(older);
        file.rename(older);
        // After a successful rename the QFile refers to the new name; without this the entry would
        // be appended to the older file.
        file.setFileName(PathInfo().LogFile());
    }
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(bytes);
}

void GetUserTypeName(int Code, QString& Name) {
    switch (Code) {
    case 1:
        Name = QStringLiteral("客户");
        break;
    case 2:
        Name = QStringLiteral("专家");
        break;
    case 3:
        Name = QStringLiteral("Vornex客服");
        break;
    case 4:
        Name = QStringLiteral("财富顾问");
        break;
    case 99:
        Name = QStringLiteral("超级管理员");
        break;
    default:
        break;
    }
}
