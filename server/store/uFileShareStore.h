#pragma once

// Shared-file records (vx_file_share).

#include <QList>
#include <QString>
#include <optional>

class TServerDatabase;

struct TSharedFile {
    int ID = 0;
    QString UserID;
    QString FileName;
    qint64 FileSize = 0;
    QString SaveName;
    QString Pwd;
    QString Mark;
    bool IsOk = false;
    QString Date;
};

class TFileShareStore {
public:
    explicit TFileShareStore(TServerDatabase& db)
        : FDb(db) {}

    // Inserts and fills ID; false on a database error.
    bool Add(TSharedFile& file);
    std::optional<TSharedFile> Find(int id);
    bool Update(const TSharedFile& file);
    bool Remove(int id);
    QList<TSharedFile> ListOf(const QString& userId, bool finishedOnly);
    // Whether `userId`'s stored file `saveName` (both without regard to case) is downloaded only
    // with a link: some record of it has a password and no finished one is without. None on a
    // database error.
    std::optional<bool> IsProtected(const QString& userId, const QString& saveName);

private:
    TServerDatabase& FDb;
};
