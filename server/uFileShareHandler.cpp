/*
 * Serves the requests about shared files: each code has a method that reads its fields, checks who
 * is asking, works on the stored records and answers under the same code. A share begins with Add,
 * and UploadDone marks the record once the client reports the upload finished. Edit and Delete ask
 * MayChange, UploadDone accepts the owner alone, and List opens a user's files to staff and to
 * sessions that have the user as a contact. A refused UploadDone stays silent, while the other
 * methods answer with `ok` false.
 */
#include "uFileShareHandler.h"

#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "uChatServer.h"
#include "uChatSession.h"
#include "uShareFolders.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

using namespace protocol;

TFileShareHandler::TFileShareHandler(TChatServer& server)
    : FServer(server) {
    // The inner lambda copies `f` and `this`, since it is called long after this helper is gone.
    auto on = [this](int code, void (TFileShareHandler::*f)(TChatSession*, const QJsonObject&)) {
        FServer.Register(code,
                         [this, f](TChatSession* s, const QJsonObject& r) { (this->*f)(s, r); });
    };
    on(ADD_FILE_SHARE, &TFileShareHandler::Add);
    on(EDIT_FILE_SHARE, &TFileShareHandler::Edit);
    on(DEL_FILE_SHARE, &TFileShareHandler::Delete);
    on(FILE_UP_END, &TFileShareHandler::UploadDone);
    on(SHARE_FILE_LIST, &TFileShareHandler::List);
}

bool TFileShareHandler::IsSaveName(const QString& name) {
    // Lower-case hex digits, then at most one extension: 32 digits with ".pdf" pass, with
    // ".tar.gz" they do not. No slash can match, so the name stays a single path part.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-f]{32}(\\.[A-Za-z0-9]{1,10})?$"));
    return pattern.match(name).hasMatch();
}

bool TFileShareHandler::MayChange(const TChatSession* s, const TSharedFile& file) {
    const TAccount& a = s->Account;
    if (a.Type == 99 || file.UserID.compare(a.OperID, Qt::CaseInsensitive) == 0)
        return true;
    // Beyond the owner and type 99 only type 3 is left, and just for files of its own department.
    if (a.Type != 3)
        return false;
    // The file record names only its owner, so the department comes from the account; an owner no
    // longer found means no.
    const auto owner = FServer.Accounts().Find(file.UserID);
    return owner && owner->DeptID.compare(a.DeptID, Qt::CaseInsensitive) == 0;
}

void TFileShareHandler::Add(TChatSession* s, const QJsonObject& r) {
    TSharedFile f;
    // The owner comes from the session, not from the request.
    f.UserID = s->Account.OperID;
    f.FileName = wire::Str(r, QLatin1String("filename")).trimmed();
    f.FileSize = wire::Int64(r, QLatin1String("filesize"));
    f.SaveName = wire::Str(r, QLatin1String("savename"));
    f.Pwd = wire::Str(r, QLatin1String("pwd"));
    f.Mark = wire::Str(r, QLatin1String("mark"));
    f.Date = wire::Str(r, QLatin1String("date"));
    // The store is asked last, so a request with a bad field creates no record. A size of 0 is
    // accepted.
    const bool ok = !f.FileName.isEmpty() && f.FileSize >= 0 && IsSaveName(f.SaveName) &&
                    FServer.FileShares().Add(f);
    FServer.Send(s, ADD_FILE_SHARE,
                 wire::TJsonWriter().Add("fileid", ok ? f.ID : 0).Add("ok", ok).Text());
}

void TFileShareHandler::Edit(TChatSession* s, const QJsonObject& r) {
    auto file = FServer.FileShares().Find(wire::Int(r, QLatin1String("fileid")));
    const QString name = wire::Str(r, QLatin1String("filename")).trimmed();
    bool ok = file && MayChange(s, *file) && !name.isEmpty();
    // From here `file` holds the new values even if Update fails, which is why a refusal reads the
    // record again below.
    if (ok) {
        file->FileName = name;
        file->Pwd = wire::Str(r, QLatin1String("pwd"));
        file->Mark = wire::Str(r, QLatin1String("mark"));
        ok = FServer.FileShares().Update(*file);
    }
    // The window applies the file info without looking at ok, so a refusal carries the record
    // as it stands.
    const auto shown = ok ? file : FServer.FileShares().Find(wire::Int(r, QLatin1String("fileid")));
    wire::TJsonWriter info;
    // An unknown id leaves the file info empty.
    if (shown)
        info.Add("fileid", shown->ID)
            .Add("filename", shown->FileName)
            .Add("pwd", shown->Pwd)
            .Add("mark", shown->Mark);
    FServer.Send(s, EDIT_FILE_SHARE,
                 wire::TJsonWriter().Add("fileinfo", info.Text()).Add("ok", ok).Text());
}

void TFileShareHandler::Delete(TChatSession* s, const QJsonObject& r) {
    const int id = wire::Int(r, QLatin1String("fileid"));
    // Read before the removal, because the owner and the stored name are needed after it.
    const auto file = FServer.FileShares().Find(id);
    const bool ok = file && MayChange(s, *file) && FServer.FileShares().Remove(id);
    // Asked after Remove, so the deleted record no longer counts: of two records with one
    // SaveName, the first deletion keeps the stored file and the second removes it.
    if (ok && IsSaveName(file->SaveName) && !StillShared(*file))
        TShareFolders::RemoveStored(ShareRoot(), file->UserID, file->SaveName);
    FServer.Send(s, DEL_FILE_SHARE, wire::TJsonWriter().Add("fileid", id).Add("ok", ok).Text());
}

// The same content shared twice is stored once, under one name.
bool TFileShareHandler::StillShared(const TSharedFile& file) {
    // Only the same owner's records matter, since stored files are addressed by user id and name
    // together.
    const QList<TSharedFile> left = FServer.FileShares().ListOf(file.UserID, false);
    return std::any_of(left.begin(), left.end(),
                       [&](const TSharedFile& f) { return f.SaveName == file.SaveName; });
}

// Where the file server keeps shared files: "ShareFiles/" under the FTP root the clients are
// given, on this machine.
QString TFileShareHandler::ShareRoot() const {
    const TServerSettings& s = FServer.Settings();
    // cleanPath folds doubled slashes: "/srv/" and "ftp" give "/srv/ftp/ShareFiles", and an empty
    // FtpRootDir gives "/srv/ShareFiles".
    return QDir::cleanPath(s.PublishRoot + QLatin1Char('/') + s.FtpRootDir +
                           QStringLiteral("/ShareFiles"));
}

void TFileShareHandler::UploadDone(TChatSession* s, const QJsonObject& r) {
    auto file = FServer.FileShares().Find(wire::Int(r, QLatin1String("fileid")));
    // Even an administrator cannot report an upload for someone else.
    if (!file || file->UserID.compare(s->Account.OperID, Qt::CaseInsensitive) != 0)
        return;
    file->IsOk = true;
    if (FServer.FileShares().Update(*file))
        FServer.Send(s, FILE_UP_END, wire::TJsonWriter().Add("fileid", file->ID).Text());
}

void TFileShareHandler::List(TChatSession* s, const QJsonObject& r) {
    QString userId = wire::Str(r, QLatin1String("userid")).trimmed();
    // A request without a user id means the asker's own files.
    if (userId.isEmpty())
        userId = s->Account.OperID;
    const bool own = userId.compare(s->Account.OperID, Qt::CaseInsensitive) == 0;
    // Contacts holds lower-case ids, so the requested id is lowered before the lookup.
    const bool allowed = own || s->Account.IsStaffAdmin() || s->Contacts.contains(userId.toLower());
    wire::TJsonArrayWriter list;
    // A refusal still sends a list, an empty one, with `ok` false.
    if (allowed)
        for (const TSharedFile& f : FServer.FileShares().ListOf(userId, !own))
            list.AddRaw(wire::TJsonWriter()
                            .Add("id", f.ID)
                            .Add("userid", f.UserID)
                            .Add("filename", f.FileName)
                            .Add("filesize", f.FileSize)
                            .Add("savename", f.SaveName)
                            .Add("date", f.Date)
                            .Add("pwd", f.Pwd)
                            .Add("mark", f.Mark)
                            .Add("isok", f.IsOk)
                            .Text());
    FServer.Send(s, SHARE_FILE_LIST,
                 wire::TJsonWriter().Add("filelist", list.Text()).Add("ok", allowed).Text());
}
