/*
 * Answers the requests on shared-file records, taking the acting user from the session and the
 * rights from the stored record, not from the request. A password is hashed when a record is added
 * or edited and compared again only when someone asks for a link. For a protected file that link
 * carries a token signed with FLinkKey and valid for a limited time. PublisherGuard gives the HTTP
 * publisher the same key, with a check that tells which files are protected. Deleting a record
 * also removes the stored content once no other record of that owner uses it.
 */
#include "handlers/uFileShareHandler.h"

#include "handlers/uWireViews.h"
#include "link/uProtocolConstant.h"
#include "link/uUserRights.h"
#include "link/uWireJson.h"
#include "link/uWireRecords.h"
#include "net/uChatSession.h"
#include "shell/uPasswordHash.h"
#include "store/uDbWorkers.h"
#include "store/uShareFolders.h"
#include "uChatServer.h"
#include "uSignedToken.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <future>

using namespace protocol;

namespace {

// A file as others may see it: whether it has a password, never the password.
// A file's password is kept as a salted hash. Fewer rounds than an account's: it is checked on
// the event loop, and it guards one file, not an account.
constexpr int FilePasswordIterations = 2000;

// An empty password stays empty instead of being hashed: an empty Pwd is how Link recognises a
// file without protection.
QString StoredPassword(const QString& pwd) {
    return pwd.isEmpty() ? QString() : passwordhash::Hash(pwd, FilePasswordIterations);
}

} // namespace

// Without a configured key a random one is made for each run, so links to protected files given
// before a restart no longer match the key after it.
TFileShareHandler::TFileShareHandler(TChatServer& server)
    : FServer(server)
    , FLinkKey(server.Settings().LinkKey.isEmpty() ? signedtoken::RandomKey()
                                                   : server.Settings().LinkKey.toUtf8()) {
    auto on = [this](int code, void (TFileShareHandler::*f)(TChatSession*, const QJsonObject&)) {
        FServer.Register(code,
                         [this, f](TChatSession* s, const QJsonObject& r) { (this->*f)(s, r); });
    };
    on(ADD_FILE_SHARE, &TFileShareHandler::Add);
    on(EDIT_FILE_SHARE, &TFileShareHandler::Edit);
    on(DEL_FILE_SHARE, &TFileShareHandler::Delete);
    on(FILE_UP_END, &TFileShareHandler::UploadDone);
    on(SHARE_FILE_LIST, &TFileShareHandler::List);
    on(SHARE_FILE_LINK, &TFileShareHandler::Link);
}

// 32 lower-case hex digits alone pass, and so do they with ".jpg" added; a slash, an upper-case
// hex digit or an extension of eleven characters fails.
bool TFileShareHandler::IsSaveName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-f]{32}(\\.[A-Za-z0-9]{1,10})?$"));
    return pattern.match(name).hasMatch();
}

// Contacts holds lower-case ids, hence the lowering here. Customer service may see the files of
// every department, while MayChange keeps it to its own.
bool TFileShareHandler::MaySee(const TChatSession* s, const QString& userId) const {
    return SameId(userId, s->Account.OperID) || IsStaffAdmin(s->Account.Type) ||
           s->Contacts.contains(userId.toLower());
}

bool TFileShareHandler::MayChange(const TChatSession* s, const TSharedFile& file) {
    const TAccount& a = s->Account;
    if (a.Type == usertype::Admin || SameId(file.UserID, a.OperID))
        return true;
    if (a.Type != usertype::Service)
        return false;
    // The owner's account is looked up only for customer service, the one case that needs its
    // department. If the owner cannot be found, the change is refused.
    const auto owner = FServer.Accounts().Find(file.UserID);
    return owner && SameId(owner->DeptID, a.DeptID);
}

void TFileShareHandler::Add(TChatSession* s, const QJsonObject& r) {
    TFileItem asked;
    wire::Read<wire::TAddSharedFile>(r, asked);
    TSharedFile f;
    f.UserID = s->Account.OperID; // the owner is the session, whatever the request says
    f.FileName = asked.FileName.trimmed();
    f.FileSize = asked.FileSize;
    f.SaveName = asked.SaveName;
    f.Pwd = StoredPassword(asked.Pwd);
    f.Mark = asked.Mark;
    f.Date = asked.Date;
    // The checks run left to right, so a record with an empty name, a negative size or a bad
    // stored name never reaches the store. A size of 0 is accepted. A failure is answered with
    // fileid 0.
    const bool ok = !f.FileName.isEmpty() && f.FileSize >= 0 && IsSaveName(f.SaveName) &&
                    FServer.FileShares().Add(f);
    FServer.Send(s, ADD_FILE_SHARE,
                 wire::TJsonWriter().Add("fileid", ok ? f.ID : 0).Add("ok", ok).Text());
}

void TFileShareHandler::Edit(TChatSession* s, const QJsonObject& r) {
    TFileItem asked;
    wire::Read<wire::TEditSharedFile>(r, asked);
    const int id = asked.ID;
    auto file = FServer.FileShares().Find(id);
    const QString name = asked.FileName.trimmed();
    bool ok = file && MayChange(s, *file) && !name.isEmpty();
    if (ok) {
        file->FileName = name;
        // An empty password keeps the old one; only an explicit clear removes it.
        if (wire::Bool(r, QLatin1String("clearpwd")))
            file->Pwd.clear();
        else if (!asked.Pwd.isEmpty())
            file->Pwd = StoredPassword(asked.Pwd);
        // Unlike the password, the mark is replaced on every edit, also by an empty one.
        file->Mark = asked.Mark;
        ok = FServer.FileShares().Update(*file);
    }
    // A refusal tells nothing of the file, only which request it answers.
    const QString info = ok ? wire::Write<wire::TSharedFileInfo>(WireFile(*file))
                            : wire::TJsonWriter().Add("fileid", id).Text();
    FServer.Send(s, EDIT_FILE_SHARE,
                 wire::TJsonWriter().Add("fileinfo", info).Add("ok", ok).Text());
}

void TFileShareHandler::Delete(TChatSession* s, const QJsonObject& r) {
    const int id = wire::Int(r, QLatin1String("fileid"));
    const auto file = FServer.FileShares().Find(id);
    const bool ok = file && MayChange(s, *file) && FServer.FileShares().Remove(id);
    // The record must be gone before StillShared looks, or it would find itself and the content
    // would never be removed. The stored name is checked again because it goes into the path to
    // delete.
    if (ok && IsSaveName(file->SaveName) && !StillShared(*file))
        TShareFolders::RemoveStored(ShareRoot(), file->UserID, file->SaveName);
    FServer.Send(s, DEL_FILE_SHARE, wire::TJsonWriter().Add("fileid", id).Add("ok", ok).Text());
}

// The same content shared twice is stored once, under one name.
bool TFileShareHandler::StillShared(const TSharedFile& file) {
    // Only this owner's records count, since stored files are addressed by owner and name
    // together. `false` asks for the list as List does for the owner's own files.
    const QList<TSharedFile> left = FServer.FileShares().ListOf(file.UserID, false);
    return std::any_of(left.begin(), left.end(),
                       [&](const TSharedFile& f) { return f.SaveName == file.SaveName; });
}

// Where the file server keeps shared files: "ShareFiles/" under the FTP root the clients are
// given, on this machine.
QString TFileShareHandler::ShareRoot() const {
    // cleanPath removes doubled slashes: "/srv" and "ftp/" give "/srv/ftp//ShareFiles", which
    // becomes "/srv/ftp/ShareFiles".
    const TServerSettings& s = FServer.Settings();
    return QDir::cleanPath(s.PublishRoot + QLatin1Char('/') + s.FtpRootDir +
                           QStringLiteral("/ShareFiles"));
}

// Only the owner may report the upload as finished; otherwise the request gets no answer. Until
// IsOk is set, Link refuses the file to everyone else.
void TFileShareHandler::UploadDone(TChatSession* s, const QJsonObject& r) {
    auto file = FServer.FileShares().Find(wire::Int(r, QLatin1String("fileid")));
    if (!file || !SameId(file->UserID, s->Account.OperID))
        return;
    file->IsOk = true;
    if (FServer.FileShares().Update(*file))
        FServer.Send(s, FILE_UP_END, wire::TJsonWriter().Add("fileid", file->ID).Text());
}

// An empty user id means the session's own files. A refused request still gets an answer, with an
// empty list and ok=false.
void TFileShareHandler::List(TChatSession* s, const QJsonObject& r) {
    QString userId = wire::Str(r, QLatin1String("userid")).trimmed();
    if (userId.isEmpty())
        userId = s->Account.OperID;
    const bool own = SameId(userId, s->Account.OperID);
    const bool allowed = MaySee(s, userId);
    wire::TJsonArrayWriter list;
    if (allowed)
        for (const TSharedFile& f : FServer.FileShares().ListOf(userId, !own))
            list.AddRaw(wire::Write<wire::TSharedFileEntry>(WireFile(f)));
    FServer.Send(s, SHARE_FILE_LIST,
                 wire::TJsonWriter().Add("filelist", list.Text()).Add("ok", allowed).Text());
}

void TFileShareHandler::Link(TChatSession* s, const QJsonObject& r) {
    const int id = wire::Int(r, QLatin1String("fileid"));
    const auto file = FServer.FileShares().Find(id);
    const bool own = file && SameId(file->UserID, s->Account.OperID);
    const bool protectedFile = file && !file->Pwd.isEmpty();
    const QString root = FServer.FileWebRoot();
    // The first check that fails sets the text, and an empty text means all have passed. The code
    // after the early return relies on that when it uses `file` without testing it again.
    QString error;
    // Whether a file exists is nobody's business who may not see it.
    if (!file || !(own || (file->IsOk && MaySee(s, file->UserID))))
        error = QStringLiteral("该文件不存在或您无权下载！");
    else if (!own && protectedFile && !MayTryPassword(s->Account.OperID))
        error = QStringLiteral("密码错误次数太多，请稍后再试！");
    else if (!own && protectedFile &&
             !passwordhash::Verify(wire::Str(r, QLatin1String("pwd")), file->Pwd)) {
        // Only a password that was really compared is recorded. Requests refused for too many
        // tries skip the comparison, so they do not prolong the wait, but a right password is
        // refused as well during it.
        FWrongPasswords[s->Account.OperID.toLower()].append(QDateTime::currentSecsSinceEpoch());
        error = QStringLiteral("密码不正确，您无权下载该文件！");
    } else if (root.isEmpty() || !IsSaveName(file->SaveName))
        error = QStringLiteral("文件服务器未设置，无法下载该文件！");
    wire::TJsonWriter answer;
    answer.Add("fileid", id).Add("ok", error.isEmpty());
    if (!error.isEmpty()) {
        FServer.Send(s, SHARE_FILE_LINK, answer.Add("errorinfo", error).Text());
        return;
    }
    // The user id is percent-encoded because it may hold characters with a meaning in a URL; the
    // stored name has passed IsSaveName and needs no encoding. Nothing is put between the root and
    // the id, so the root must already end in its separator.
    QString url = root + QString::fromUtf8(QUrl::toPercentEncoding(file->UserID)) +
                  QLatin1Char('/') + file->SaveName;
    // The token covers this owner and stored name and expires after LinkLifetimeSec: made at
    // second 1000, it ends at 1300. The owner's link carries one too, since the URL itself does
    // not show who asked.
    if (protectedFile)
        url += QStringLiteral("?token=") +
               signedtoken::Make(FLinkKey, QLatin1String(THttpPublisher::LinkPurpose),
                                 TShareFolders::LinkSubject(file->UserID, file->SaveName),
                                 QDateTime::currentSecsSinceEpoch() + LinkLifetimeSec);
    FServer.Send(s, SHARE_FILE_LINK, answer.Add("url", url).Text());
}

bool TFileShareHandler::MayTryPassword(const QString& userId) {
    const qint64 since = QDateTime::currentSecsSinceEpoch() - WrongPasswordWindowSec;
    auto it = FWrongPasswords.find(userId.toLower());
    if (it == FWrongPasswords.end())
        return true;
    // At second 1000 with a window of 60, `since` is 940: an entry at 940 is dropped and one at
    // 941 still counts. An account with no entries left is erased, so the table keeps no idle
    // ones.
    it->removeIf([since](qint64 at) { return at <= since; });
    if (it->isEmpty()) {
        FWrongPasswords.erase(it);
        return true;
    }
    // With a limit of 5, four recent mistakes still allow a fifth try; after five the account
    // waits until the oldest leaves the window.
    return it->size() < MaxWrongPasswords;
}

// The returned check blocks its caller until a worker answers, so it must not run on a database
// worker, which could end up waiting for itself, nor on the event loop, which would stand still
// meanwhile. It keeps a pointer to the workers, so they must outlive it.
THttpPublisher::TShareGuard TFileShareHandler::PublisherGuard() {
    TDbWorkers* workers = &FServer.Workers();
    auto isProtected = [workers](const QString& userId,
                                 const QString& saveName) -> std::optional<bool> {
        // The promise is shared with the posted job because the caller may give up first; the
        // worker then still has a live promise to fill.
        auto answer = std::make_shared<std::promise<std::optional<bool>>>();
        std::future<std::optional<bool>> future = answer->get_future();
        workers->Post([answer, userId, saveName](TServerDatabase& db, bool ok) {
            answer->set_value(ok ? TFileShareStore(db).IsProtected(userId, saveName)
                                 : std::nullopt);
        });
        // No value means "not known", after a timeout or when the database was not available. The
        // caller has to tell it apart from false, which means the file is not protected.
        if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            return std::nullopt;
        return future.get();
    };
    return {FLinkKey, isProtected};
}
