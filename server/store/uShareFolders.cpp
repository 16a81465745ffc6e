/*
 * Maps a user id and a stored name to paths on disk without regard to the id's case. UserFolders
 * compares the id with the directories that exist, listing them anew on each call; RemoveStored
 * and Candidates build their paths from the names it returns.
 */
#include "store/uShareFolders.h"

#include "link/uUserRights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString ShareFiles = QStringLiteral("ShareFiles");

} // namespace

QStringList TShareFolders::UserFolders(const QString& shareRoot, const QString& userId) {
    QStringList folders;
    if (userId.isEmpty())
        return folders;
    // With folders Bob and bob, the id BOB gives bob, then Bob.
    const QString canonical = userId.toLower();
    for (const QString& name : QDir(shareRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!SameId(name, userId))
            continue;
        if (name == canonical)
            folders.prepend(name);
        else
            folders.append(name);
    }
    return folders;
}

void TShareFolders::RemoveStored(const QString& shareRoot, const QString& userId,
                                 const QString& saveName) {
    // A separator or a leading dot, as in "..", would lead out of the user's folder or to a hidden
    // file, so such names remove nothing.
    if (saveName.isEmpty() || saveName.contains(QLatin1Char('/')) ||
        saveName.contains(QLatin1Char('\\')) || saveName.startsWith(QLatin1Char('.')))
        return;
    const QDir root(shareRoot);
    for (const QString& folder : UserFolders(shareRoot, userId)) {
        const QString file = root.filePath(folder + QLatin1Char('/') + saveName);
        if (QFileInfo(file).isFile())
            QFile::remove(file);
    }
}

bool TShareFolders::IsSharedFile(const QString& relativePath, QString* userId, QString* saveName) {
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    // Counted from the end: "pub/ShareFiles/bob/x.txt" has four parts and at is 1, while
    // "ShareFiles/bob" gives -1 and is refused.
    const qsizetype at = parts.size() - 3; // ShareFiles, user, name
    if (at < 0 || parts[at] != ShareFiles || parts[at + 1].isEmpty() || parts[at + 2].isEmpty())
        return false;
    if (userId)
        *userId = parts[at + 1];
    if (saveName)
        *saveName = parts[at + 2];
    return true;
}

QString TShareFolders::LinkSubject(const QString& userId, const QString& saveName) {
    // Lower case on both parts gives Bob/A.TXT and bob/a.txt the same subject.
    return (userId + QLatin1Char('/') + saveName).toLower();
}

QStringList TShareFolders::Candidates(const QString& root, const QString& relativePath) {
    if (!IsSharedFile(relativePath, nullptr, nullptr))
        return {};
    QStringList parts = relativePath.split(QLatin1Char('/'));
    const qsizetype at = parts.size() - 3;
    const QString prefix = QStringList(parts.mid(0, at + 1)).join(QLatin1Char('/'));
    QStringList out;
    // For "pub/ShareFiles/BOB/x.txt" the folders are looked up in root's "pub/ShareFiles", and
    // only the user part is replaced.
    for (const QString& folder : UserFolders(QDir(root).filePath(prefix), parts[at + 1])) {
        parts[at + 1] = folder;
        out << parts.join(QLatin1Char('/'));
    }
    return out;
}
