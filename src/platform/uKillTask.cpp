/*
 * Walks the numeric directories of /proc, resolves the exe link of each process and sends SIGKILL
 * where the name or path matches. The process list is a snapshot, so a process may be gone when
 * its turn comes; its link then cannot be read and it is passed over. Only signals that kill()
 * accepted are counted.
 */
#include "platform/uKillTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <csignal>
#include <unistd.h>

namespace {

// The executable of a process; empty when it is gone, a zombie or not ours to read.
QString ExecutableOf(const QString& Pid) {
    char target[PATH_MAX];
    const QByteArray link =
        QFile::encodeName(QStringLiteral("/proc/") + Pid + QStringLiteral("/exe"));
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    // readlink cuts a long target silently, so a result that fills the buffer may be incomplete
    // and counts as unreadable.
    if (length <= 0 || length >= ssize_t(sizeof target))
        return {};
    QString path = QFile::decodeName(QByteArray(target, int(length)));
    // A running program whose file was replaced or removed.
    const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

} // namespace

int KillTask(const QString& ExeName) {
    if (ExeName.trimmed().isEmpty())
        return 0;
    QStringList wanted{ExeName};
    const QString canonical = QFileInfo(ExeName).canonicalFilePath();
    // Only a name with a slash is resolved, since a bare name would be looked up in the current
    // directory. /proc names the real file, so a symbolic link matches only through its canonical
    // path.
    if (ExeName.contains(QLatin1Char('/')) && !canonical.isEmpty())
        wanted.append(canonical);
    const QString ownPid = QString::number(::getpid());
    int ended = 0;
    const QStringList pids =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool numeric = false;
        const int number = pid.toInt(&numeric);
        if (!numeric || pid == ownPid)
            continue;
        const QString exe = ExecutableOf(pid);
        if (exe.isEmpty())
            continue;
        const QString fileName = QFileInfo(exe).fileName();
        const bool match = std::any_of(wanted.cbegin(), wanted.cend(), [&](const QString& w) {
            return w.compare(fileName, Qt::CaseInsensitive) == 0 ||
                   w.compare(exe, Qt::CaseInsensitive) == 0;
        });
        if (match && ::kill(number, SIGKILL) == 0)
            ++ended;
    }
    return ended;
}
