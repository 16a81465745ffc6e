#include "shell/KestLogUnit.h"

#include "link/uUserRights.h"
#include "shell/uGbk.h"
#include "shell/uPathInfo.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <atomic>
#include <cstdio>

namespace {

// Zero means no limit. It is atomic because it is set without the lock that WriteLog holds.
std::atomic<qint64> LogSizeLimit{0};

// Entries the file did not take, and how many more were left out past the bound; under the lock.
QByteArray Held;
qint64 HeldLeftOut = 0;
constexpr qsizetype MaxHeldBytes = 256 * 1024;

// Appends all of `bytes` or, cutting back what went in, nothing.
bool Append(QFile& file, const QByteArray& bytes) {
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const qint64 before = file.size();
    if (file.write(bytes) == bytes.size() && file.flush())
        return true;
    file.resize(before);
    return false;
}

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
    if (limit > 0 && file.size() > 0 && file.size() + bytes.size() > limit) {
        const QString older = file.fileName() + QStringLiteral(".1");
        QFile::remove(older);
        file.rename(older);
        file.setFileName(PathInfo().LogFile());
    }
    QByteArray out = Held;
    if (HeldLeftOut > 0)
        out += gbk::Encode(QStringLiteral("[WriteLog]:%1 entries left out\r\n").arg(HeldLeftOut));
    out += bytes;
    if (Append(file, out)) {
        Held.clear();
        HeldLeftOut = 0;
        return;
    }
    if (Held.isEmpty())
        std::fprintf(stderr, "%s cannot be written: its entries are kept in memory until it can\n",
                     qPrintable(file.fileName()));
    if (Held.size() + bytes.size() <= MaxHeldBytes)
        Held += bytes;
    else
        ++HeldLeftOut;
}

void WriteAlert(const QString& Source, const QString& Message) {
    std::fprintf(stderr, "[%s] %s\n", qPrintable(Source), Message.toLocal8Bit().constData());
    WriteLog(Source, Message);
}

void GetUserTypeName(int Code, QString& Name) {
    switch (Code) {
    case usertype::Customer:
        Name = QStringLiteral("客户");
        break;
    case usertype::Expert:
        Name = QStringLiteral("专家");
        break;
    case usertype::Service:
        Name = QStringLiteral("Vornex客服");
        break;
    case usertype::Adviser:
        Name = QStringLiteral("财富顾问");
        break;
    case usertype::Admin:
        Name = QStringLiteral("超级管理员");
        break;
    default:
        break;
    }
}
