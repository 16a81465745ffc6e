/*
 * Answers login requests in two halves. Handle runs on the event loop, looks the account up and
 * sends the slow password check to the hash pool; the result is queued back to the server's
 * thread, where Complete refuses the login or admits the session. While the check runs,
 * `LoginPending` marks the session, and packets held meanwhile are released after the outcome.
 * Success and refusal use the same packet and differ in `errorid`.
 */
#include "uLoginHandler.h"

#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "uChatServer.h"
#include "uChatSession.h"
#include "uContactHandler.h"
#include "uDeptNoticeStore.h"
#include "uPasswordHash.h"

void TLoginHandler::Handle(TChatSession* session, const QJsonObject& request, int version) {
    // A second login sent during the check is ignored without an answer; the first one's result
    // stands.
    if (session->LoginPending)
        return;
    if (version < FServer.Settings().MinClientVersion) {
        Refuse(session, VersionTooLow);
        return;
    }
    const QString userId = wire::Str(request, QLatin1String("userid")).trimmed();
    const QString password = wire::Str(request, QLatin1String("userpwd"));
    const std::optional<TAccount> account = FServer.Accounts().Find(userId);
    session->LoginPending = true;
    // The session may be deleted while the pool works. The guard is only carried through the pool
    // job and is first looked at back on the server's thread.
    const QPointer<TChatSession> guard(session);
    // An unknown account is checked against a hash of its own, so the answer takes as long as
    // for a known one and does not tell which accounts exist.
    const QString stored = account ? account->Password : UnknownAccountHash();
    const int iterations = FServer.Settings().PasswordIterations;
    TChatServer* server = &FServer;
    const std::optional<TAccount> found = account;
    // Key derivation takes long enough to stall every other client; it runs on the pool.
    FServer.HashPool().start([this, server, guard, found, stored, password, iterations] {
        const bool verified = passwordhash::Verify(password, stored) && found.has_value();
        // A stored password that is not yet a hash is replaced after a successful check, the one
        // moment when the entered password is known to be right.
        const QString upgraded = verified && !passwordhash::IsHash(stored)
                                     ? passwordhash::Hash(password, iterations)
                                     : QString();
        QMetaObject::invokeMethod(
            server,
            [this, guard, found, verified, upgraded] {
                if (!guard || guard->IsClosing())
                    return;
                guard->LoginPending = false;
                Complete(guard, found.value_or(TAccount()), verified, upgraded);
                // Complete may have led to the session being closed or deleted, so the guard is
                // tested again. Held packets are released after a refusal as well.
                if (guard && !guard->IsClosing())
                    FServer.ReleaseHeld(guard);
            },
            Qt::QueuedConnection);
    });
}

// Made once, on the first unknown account, and kept. It uses the configured iteration count, so
// that checking against it costs as much as checking a hash made with the same setting.
QString TLoginHandler::UnknownAccountHash() {
    if (FUnknownAccountHash.isEmpty())
        FUnknownAccountHash = passwordhash::Hash(QString(), FServer.Settings().PasswordIterations);
    return FUnknownAccountHash;
}

void TLoginHandler::Complete(QPointer<TChatSession> session, const TAccount& account, bool verified,
                             const QString& upgradedHash) {
    // The password is judged before anything else, so only someone who knows it learns that an
    // account is restricted or already online.
    if (!verified) {
        Refuse(session, BadCredentials);
        return;
    }
    if (!upgradedHash.isEmpty())
        FServer.Accounts().SetPassword(account.OperID, upgradedHash);
    if (!account.UseFlag) {
        Refuse(session, Restricted);
        return;
    }
    const QString key = account.OperID.toLower();
    // A logged-in connection keeps its identity: asking for another account is refused, not
    // switched.
    if (session->LoggedIn) {
        // A repeated login on the same connection gets the answer again.
        if (session->Key == key)
            Answer(session);
        else
            Refuse(session, AlreadyOnline);
        return;
    }
    if (TChatSession* other = FServer.Online(key)) {
        // Silence decides whether the older session still counts as alive. With a window of 60000
        // ms, one heard 59999 ms ago blocks the new login, and one silent for 60000 ms is evicted.
        if (other->SilentMs() < FServer.Settings().LiveWindowMs) {
            Refuse(session, AlreadyOnline);
            return;
        }
        FServer.Evict(other, false); // a connection lost without a goodbye
    }
    // The order matters: Answer reads the session's account and fills its `Contacts`, and the
    // admission hooks then use those contacts to tell others about the user.
    FServer.Admit(session, account);
    Answer(session);
    for (const TSessionHook& hook : FServer.OnAdmitted)
        hook(session);
}

// Sends the error only; the connection stays open, so the client can try again on it.
void TLoginHandler::Refuse(TChatSession* session, int errorId) {
    FServer.Send(session, protocol::LOGIN, wire::TJsonWriter().Add("errorid", errorId).Text());
}

// Also run for a repeated login, so everything is read afresh, and building the contact list
// renews the session's `Contacts` as a side effect.
void TLoginHandler::Answer(TChatSession* session) {
    const TAccount& a = session->Account;
    const TServerSettings& s = FServer.Settings();
    const auto token = FServer.Accounts().Token(a.OperID);
    const QString contacts = FServer.Contacts().ContactListText(session);
    // If the account can no longer be found, the balance copied at admission is sent.
    const int balance =
        FServer.Accounts().Find(a.OperID).value_or(a).SmsNum; // credit changes while online
    const QString deptNotice = TDeptNoticeStore(FServer.Database()).Latest(a.DeptID, s.DeptNotice);
    FServer.Send(session, protocol::LOGIN,
                 wire::TJsonWriter()
                     .Add("deptid", a.DeptID)
                     .Add("usertype", a.Type)
                     .Add("fromuseribteach", a.IBTeach)
                     .Add("iboperid", a.IBOperID)
                     .Add("vipsdate", a.VipSDate)
                     .Add("vipedate", a.VipEDate)
                     .Add("sex", a.WireSex())
                     .Add("nickname", a.OperName)
                     .Add("deptname", a.DeptName)
                     .Add("enummodule", a.EnumModule)
                     .Add("phonenum", a.Mobile)
                     .Add("userlist", contacts)
                     .Add("phonemescount", balance)
                     .Add("oauth_token", token.first)
                     .Add("oauth_token_secret", token.second)
                     .Add("systemappkey", s.SystemAppKey)
                     .Add("systemappsecret", s.SystemAppSecret)
                     .Add("systemoauth_token", s.SystemOauthToken)
                     .Add("systemoauth_token_secret", s.SystemOauthTokenSecret)
                     .Add("systemnotice", s.SystemNotice)
                     .Add("deptnotice", deptNotice)
                     .Add("fnotice", s.Notice)
                     .Add("ftphost", s.FtpHost)
                     .Add("ftpport", s.FtpPort)
                     .Add("ftpuser", s.FtpUser)
                     .Add("ftppwd", s.FtpPassword)
                     .Add("ftprootdir", s.FtpRootDir)
                     .Add("imagewebroot", FServer.ImageWebRoot())
                     .Add("filewebroot", FServer.FileWebRoot())
                     .Add("friendlistwebroot", s.FriendListWebRoot)
                     .Add("errorid", Ok)
                     .Text());
}
