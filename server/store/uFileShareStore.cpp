/*
 * Reads and writes the records of shared files, each call being one statement on the store's
 * connection. Add fills in the generated ID, by which Find, Update and Remove then address the
 * record, while ListOf and IsProtected search by owner. Find and ListOf turn rows into TSharedFile
 * through Columns and Read, which have to agree on the order of the fields.
 */
#include "store/uFileShareStore.h"

#include "store/uServerDatabase.h"

#include <QSqlQuery>

namespace {

// Read takes the values by position, so a column added or moved here has to change there too.
const QLatin1String
    Columns("SELECT ID, UserID, FileName, FileSize, SaveName, Pwd, Mark, IsOk, Date "
            "FROM vx_file_share ");

TSharedFile Read(const QSqlQuery& q) {
    TSharedFile f;
    f.ID = q.value(0).toInt();
    f.UserID = q.value(1).toString();
    f.FileName = q.value(2).toString();
    f.FileSize = q.value(3).toLongLong();
    f.SaveName = q.value(4).toString();
    f.Pwd = q.value(5).toString();
    f.Mark = q.value(6).toString();
    f.IsOk = q.value(7).toInt() != 0;
    f.Date = q.value(8).toString();
    return f;
}

} // namespace

bool TFileShareStore::Add(TSharedFile& file) {
    const QVariant id =
        FDb.Insert(QStringLiteral("vx_file_share"),
                   {QStringLiteral("UserID"), QStringLiteral("FileName"),
                    QStringLiteral("FileSize"), QStringLiteral("SaveName"), QStringLiteral("Pwd"),
                    QStringLiteral("Mark"), QStringLiteral("IsOk"), QStringLiteral("Date")},
                   {file.UserID, file.FileName, file.FileSize, file.SaveName, file.Pwd, file.Mark,
                    file.IsOk, file.Date},
                   QStringLiteral("ID"));
    // A failed insert sets ID to 0, overwriting what the caller had there.
    file.ID = id.toInt();
    return id.isValid();
}

// None stands for an unknown id and for a database error alike.
std::optional<TSharedFile> TFileShareStore::Find(int id) {
    QSqlQuery q(FDb.Db());
    if (!FDb.Exec(q, Columns + QLatin1String("WHERE ID = ?"), {id}) || !q.next())
        return std::nullopt;
    return Read(q);
}

// Changes only the name, password, mark and finished flag; owner, size and stored name stay as Add
// wrote them.
bool TFileShareStore::Update(const TSharedFile& file) {
    QSqlQuery q(FDb.Db());
    return FDb.Exec(q,
                    QStringLiteral("UPDATE vx_file_share SET FileName = ?, Pwd = ?, Mark = ?, "
                                   "IsOk = ? WHERE ID = ?"),
                    {file.FileName, file.Pwd, file.Mark, file.IsOk ? 1 : 0, file.ID});
}

bool TFileShareStore::Remove(int id) {
    QSqlQuery q(FDb.Db());
    return FDb.Exec(q, QStringLiteral("DELETE FROM vx_file_share WHERE ID = ?"), {id});
}

// In the order the records were added; a database error gives the same empty list as a user
// without files.
QList<TSharedFile> TFileShareStore::ListOf(const QString& userId, bool finishedOnly) {
    QSqlQuery q(FDb.Db());
    QList<TSharedFile> out;
    const QString sql = Columns + QLatin1String("WHERE UserID = ?") +
                        (finishedOnly ? QLatin1String(" AND IsOk = 1") : QLatin1String()) +
                        QLatin1String(" ORDER BY ID");
    if (!FDb.Exec(q, sql, {userId}))
        return out;
    while (q.next())
        out.append(Read(q));
    return out;
}

std::optional<bool> TFileShareStore::IsProtected(const QString& userId, const QString& saveName) {
    QSqlQuery q(FDb.Db());
    if (!FDb.Exec(q,
                  QStringLiteral("SELECT Pwd, IsOk FROM vx_file_share "
                                 "WHERE LOWER(UserID) = ? AND LOWER(SaveName) = ?"),
                  {userId.toLower(), saveName.toLower()}))
        return std::nullopt;
    bool withPwd = false;
    while (q.next()) {
        const bool hasPwd = !q.value(0).toString().isEmpty();
        // The same content shared openly is open anyway.
        if (!hasPwd && q.value(1).toInt() != 0)
            return false;
        // An unfinished record without a password decides nothing: beside one with a password the
        // answer is still true, alone it is false, as it is when no record matches.
        withPwd = withPwd || hasPwd;
    }
    return withPwd;
}
