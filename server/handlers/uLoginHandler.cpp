/*
 * Takes a login from request to answer: Handle checks the client version and queues the password
 * check, Start runs it on a database worker, and the result returns to the server's thread, where
 * Complete decides on it. A login that may go on is claimed through the broadcast; then Settle
 * deals with a session already online, admits the new one and answers. The session's Waiting count
 * is raised for each of the two waits, the check and the claim, and lowered before the next step.
 * Because a session can vanish during either wait, a QPointer carries it across and is tested on
 * return.
 */
#include "handlers/uLoginHandler.h"

#include "handlers/uContactHandler.h"
#include "handlers/uMicroblogHandler.h"
#include "handlers/uWireViews.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "link/uWireRecords.h"
#include "net/uChatSession.h"
#include "shell/uPasswordHash.h"
#include "store/uAccountStore.h"
#include "store/uDbWorkers.h"
#include "store/uDeptNoticeStore.h"
#include "uBroadcast.h"
#include "uChatServer.h"
#include "uUploadAccount.h"

#include <QDateTime>

// As many checks may run at once as there are database workers; the rest wait in FQueue, where
// addresses take turns.
TLoginHandler::TLoginHandler(TChatServer& server)
    : FServer(server)
    , FQueue(server.Workers().Size(), server.Settings().MaxPendingLoginsPerAddress,
             server.Settings().MaxPendingLogins) {}

void TLoginHandler::Handle(TChatSession* session, const QJsonObject& request, int version) {
    if (version < FServer.Settings().MinClientVersion) {
        Refuse(session, VersionTooLow);
        return;
    }
    const QString userId = wire::Str(request, QLatin1String("userid")).trimmed();
    // Unlike the user id, the password is not trimmed, so its outer spaces count.
    const QString password = wire::Str(request, QLatin1String("userpwd"));
    const QPointer<TChatSession> guard(session);
    // Raised before Push, which may start the check at once; a refused Push starts nothing, so the
    // count is lowered again here.
    ++session->Waiting;
    if (!FQueue.Push(session,
                     [this, guard, userId, password] { Start(guard, userId, password); })) {
        --session->Waiting;
        Refuse(session, ServerError); // busy: the client tries again later
    }
}

void TLoginHandler::Start(const QPointer<TChatSession>& session, const QString& userId,
                          const QString& password) {
    // A copy of the address, because the queue must get its place back even when the session is
    // gone by then.
    const TPeerAddress from = session->Peer;
    FServer.Workers().Post([this, session, from, userId, password](TServerDatabase& db, bool ok) {
        TCheck check;
        if (ok)
            check = Check(db, userId, password);
        // Posted to the server's thread, so that the queue and the session are read and changed
        // there and not on the worker.
        QMetaObject::invokeMethod(
            &FServer,
            [this, session, from, check] {
                // Comes before the session test: returning early without it would keep the slot
                // taken, and enough closed sessions would stop all logins.
                FQueue.Finished(from);
                if (!session || session->IsClosing())
                    return;
                // Lowered before Complete, which raises it again when it starts a claim. The
                // pointer is tested once more afterwards, in case Complete ended the session.
                --session->Waiting;
                Complete(session, check);
                if (session)
                    FServer.ReleaseHeld(session);
            },
            Qt::QueuedConnection);
    });
}

// On a worker thread.
TLoginHandler::TCheck TLoginHandler::Check(TServerDatabase& db, const QString& userId,
                                           const QString& password) {
    TAccountStore accounts(db);
    TCheck check;
    check.DbOk = true;
    const std::optional<TAccount> account = accounts.Find(userId);
    // An unknown account is checked against a hash of its own, so the answer takes as long as
    // for a known one and does not tell which accounts exist.
    const QString& stored = account ? account->Password : UnknownAccountHash();
    // Verify has to stay left of the account test: the other way round, an unknown user id would
    // skip the hashing and be answered faster. Without an account the result is false whatever
    // Verify says.
    check.Verified = passwordhash::Verify(password, stored) && account;
    if (!check.Verified)
        return check;
    check.Account = *account;
    check.Account.Password.clear(); // a session has no use for it
    // Once the password has matched, a stored value that is not a hash is replaced by one, so
    // later logins verify against the hash.
    if (!passwordhash::IsHash(stored))
        accounts.SetPassword(account->OperID,
                             passwordhash::Hash(password, FServer.Settings().PasswordIterations));
    // A restricted account leaves with Verified set but without these reads; Complete refuses it
    // before anything could use them.
    if (account->UseFlag) {
        check.Contacts = accounts.Contacts(*account);
        check.Token = accounts.Token(account->OperID);
        check.DeptNotice =
            TDeptNoticeStore(db).Latest(account->DeptID, FServer.Settings().DeptNotice);
    }
    return check;
}

const QString& TLoginHandler::UnknownAccountHash() {
    // Several workers may need this hash at the same moment; call_once lets one compute it while
    // the others wait. The iteration count is the one used for new account hashes, which keeps the
    // timings alike.
    std::call_once(FUnknownOnce, [this] {
        FUnknownAccountHash = passwordhash::Hash(QString(), FServer.Settings().PasswordIterations);
    });
    return FUnknownAccountHash;
}

// The order of the tests matters: an account is reported as restricted only to someone who gave
// its password.
void TLoginHandler::Complete(TChatSession* session, const TCheck& check) {
    if (!check.DbOk) {
        Refuse(session, ServerError);
        return;
    }
    if (!check.Verified) {
        Refuse(session, BadCredentials);
        return;
    }
    const TAccount& account = check.Account;
    if (!account.UseFlag) {
        Refuse(session, Restricted);
        return;
    }
    const QString key = account.OperID.toLower();
    // A session already logged in must not reach Settle, where it could meet itself as the
    // account's online session.
    if (session->LoggedIn) {
        // A repeated login on the same connection gets the answer again.
        if (session->Key == key)
            Answer(session, check);
        else
            Refuse(session, AlreadyOnline);
        return;
    }
    // Another node may hold the account: it is asked first, and the session waits for it.
    ++session->Waiting;
    const QPointer<TChatSession> guard(session);
    // The callback may run within this call, as with TLocalBroadcast, or later; so Waiting is
    // raised beforehand and the check is captured by copy.
    FServer.Broadcast().Claim(session, account, [this, guard, check](bool mayAdmit) {
        if (!guard || guard->IsClosing())
            return;
        --guard->Waiting;
        if (mayAdmit)
            Settle(guard, check);
        else
            Refuse(guard, AlreadyOnline);
        if (guard)
            FServer.ReleaseHeld(guard);
    });
}

void TLoginHandler::Settle(TChatSession* session, const TCheck& check) {
    const TAccount& account = check.Account;
    // With a window of 60000 ms, an old session silent for 59999 ms keeps the account and the
    // login is refused; at 60000 ms it is evicted and the new session takes over.
    if (TChatSession* other = FServer.Online(account.OperID)) {
        if (other->SilentMs() < FServer.Settings().LiveWindowMs) {
            Refuse(session, AlreadyOnline);
            return;
        }
        FServer.Evict(other, false); // a connection lost without a goodbye
    }
    // Admit goes before Answer, which takes the profile from session->Account. The hooks go last,
    // so whatever they send follows the login answer.
    FServer.Admit(session, account);
    Answer(session, check);
    for (const TSessionHook& hook : FServer.OnAdmitted)
        hook(session);
}

void TLoginHandler::Refuse(TChatSession* session, int errorId) {
    FServer.Send(session, protocol::LOGIN, wire::TJsonWriter().Add("errorid", errorId).Text());
}

void TLoginHandler::Answer(TChatSession* session, const TCheck& check) {
    const TAccount& a = session->Account;
    const TServerSettings& s = FServer.Settings();
    // Made with the current time for each answer, a repeated login's included.
    const TUploadAccount upload = UploadAccountFor(s, a.OperID, QDateTime::currentSecsSinceEpoch());
    TMeInfo user = WireUser(a);
    user.UserList = FServer.Contacts().ContactListText(session, check.Contacts);
    user.PhoneMesCount = check.Account.SmsNum; // read now: credit changes while online
    wire::TJsonWriter answer;
    FServer.Send(session, protocol::LOGIN,
                 wire::WriteFields<wire::TLoginUser>(answer, user)
                     // The microblog keys and pairs stay here: the client learns what it may offer.
                     .Add("weiboservice", FServer.Microblog().OfferedTo(a))
                     .Add("weibotoken", !check.Token.first.trimmed().isEmpty() &&
                                            !check.Token.second.trimmed().isEmpty())
                     .Add("systemnotice", s.SystemNotice)
                     .Add("deptnotice", check.DeptNotice)
                     .Add("fnotice", s.Notice)
                     .Add("ftphost", s.FtpHost)
                     .Add("ftpport", s.FtpPort)
                     .Add("ftpuser", upload.User)
                     .Add("ftppwd", upload.Password)
                     .Add("ftprootdir", s.FtpRootDir)
                     .Add("imagewebroot", FServer.ImageWebRoot())
                     .Add("filewebroot", FServer.FileWebRoot())
                     .Add("friendlistwebroot", s.FriendListWebRoot)
                     .Add("errorid", Ok)
                     .Text());
}
