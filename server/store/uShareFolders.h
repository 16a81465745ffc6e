#pragma once

// Shared files on the file server: "ShareFiles/" + the owner's folder + the stored name. User ids
// compare without regard to case, so a user has one folder, named in lower case, whatever case
// was typed at login; a folder that a file server made with another case is still found.

#include <QString>
#include <QStringList>

class TShareFolders {
public:
    // The folders of `userId` under `shareRoot` (the "ShareFiles" folder), the lower-case one
    // first. Only existing folders are named; the id itself never becomes a path.
    static QStringList UserFolders(const QString& shareRoot, const QString& userId);
    // Removes the stored file `saveName` (a plain file name) from every folder of the user.
    static void RemoveStored(const QString& shareRoot, const QString& userId,
                             const QString& saveName);
    // For a path ".../ShareFiles/USER/NAME" under a published folder: the same path in each of
    // the user's folders, the lower-case one first. Empty for any other path.
    static QStringList Candidates(const QString& root, const QString& relativePath);
    // Whether a path ".../ShareFiles/USER/NAME" names a shared file, and whose and which.
    static bool IsSharedFile(const QString& relativePath, QString* userId, QString* saveName);
    // What a download link of a protected file is signed for: its owner and stored name.
    static QString LinkSubject(const QString& userId, const QString& saveName);
};
