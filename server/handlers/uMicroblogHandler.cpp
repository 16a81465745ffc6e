/*
 * Answers two requests: a post to the official or the user's own microblog account, and the
 * two-step authorisation that gains the user's token pair. Each is checked here and then passed to
 * FService, whose callbacks may come within the call or much later, so the session travels in a
 * QPointer. FTemporary keeps a session's credentials between the steps start and verify, and
 * FUnderway counts its posts not yet answered; both are keyed by the session pointer and cleared
 * when the session leaves. A picture is loaded before its post is sent.
 */
#include "handlers/uMicroblogHandler.h"

#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "net/uChatSession.h"
#include "shell/KestLogUnit.h"
#include "uChatServer.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>

namespace {

const QLatin1String Official("official");
const QLatin1String Personal("personal");

// Half a pair is no use for signing, so a blank half counts as no pair at all.
bool Paired(const TMicroblogService::TPair& pair) {
    return !pair.first.trimmed().isEmpty() && !pair.second.trimmed().isEmpty();
}

// Those the client offers the microblog to: everybody but customers.
bool IsStaff(const TAccount& account) {
    return account.Type == usertype::Expert || account.Type == usertype::Service ||
           account.Type == usertype::Adviser || account.Type == usertype::Admin;
}

} // namespace

TMicroblogHandler::TMicroblogHandler(TChatServer& server)
    : FServer(server)
    , FService(server.Settings()) {
    FServer.Register(protocol::MICROBLOG_POST,
                     [this](TChatSession* s, const QJsonObject& r) { Post(s, r); });
    FServer.Register(protocol::MICROBLOG_AUTH,
                     [this](TChatSession* s, const QJsonObject& r) { Authorize(s, r); });
    FServer.OnLeaving.push_back([this](TChatSession* s) {
        FTemporary.remove(s);
        FUnderway.remove(s);
    });
}

bool TMicroblogHandler::OfferedTo(const TAccount& account) const {
    return FService.Available() && IsStaff(account);
}

bool TMicroblogHandler::MayPost(const TAccount& account, const QString& text) {
    // size() counts UTF-16 units, so an emoji usually takes two or more; 700 units pass, 701 do
    // not.
    return IsStaff(account) && !text.trimmed().isEmpty() && text.size() <= MaxPostChars;
}

bool TMicroblogHandler::IsLocalCallback(const QString& address) {
    // StrictMode rejects malformed text instead of repairing it. port() is -1 when the address
    // names none, so a callback without an explicit port is refused; so is localhost by name,
    // since only the two numeric hosts compare equal.
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("http") && url.userInfo().isEmpty() &&
           (url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("::1")) &&
           url.port() > 0 && url.path().startsWith(QLatin1Char('/'));
}

void TMicroblogHandler::Picture(const QString& name, TMicroblogService::TOnBytes done) {
    // Thirty-two lower-case hex digits, one dot and a short extension: a name with a slash or a
    // second dot does not match, so the path built below stays inside images/.
    static const QRegularExpression saved(QStringLiteral("^[0-9a-f]{32}\\.[A-Za-z0-9]{1,10}$"));
    if (!saved.match(name).hasMatch()) {
        done(false, {});
        return;
    }
    const TServerSettings& s = FServer.Settings();
    QFile file(QDir::cleanPath(s.PublishRoot + QLatin1Char('/') + s.FtpRootDir +
                               QStringLiteral("/images/") + name));
    if (file.open(QIODevice::ReadOnly)) {
        // Asks for one byte more than the limit, so a file that is too large shows itself without
        // being read whole. An empty file counts as a failure too.
        const QByteArray bytes = file.read(TMicroblogService::MaxPictureBytes + 1);
        done(!bytes.isEmpty() && bytes.size() <= TMicroblogService::MaxPictureBytes, bytes);
        return;
    }
    // Nodes of a cluster share one web server for the pictures, not their disks.
    if (s.ImageWebRoot.isEmpty()) {
        done(false, {});
        return;
    }
    // Reached only when the file did not open; one that was empty or too large has already failed
    // above.
    const QString root =
        s.ImageWebRoot.endsWith(QLatin1Char('/')) ? s.ImageWebRoot : s.ImageWebRoot + '/';
    FService.FetchPicture(QUrl(root + name), std::move(done));
}

void TMicroblogHandler::Post(TChatSession* s, const QJsonObject& r) {
    const int requestId = wire::Int(r, QLatin1String("requestid"));
    const QString account = wire::Str(r, QLatin1String("account"));
    const QString text = wire::Str(r, QLatin1String("text"));
    const QString picture = wire::Str(r, QLatin1String("picture"));
    const QPointer<TChatSession> guard(s);
    // The request id and account go back as they came, so the client can match answers that arrive
    // out of order.
    const auto answer = [this, guard, requestId, account](bool ok) {
        if (guard && !guard->IsClosing())
            FServer.Send(guard, protocol::MICROBLOG_POST,
                         wire::TJsonWriter()
                             .Add("requestid", requestId)
                             .Add("account", account)
                             .Add("ok", ok)
                             .Text());
    };
    // Any other account name leaves the pair empty, and the Paired test below refuses it.
    TMicroblogService::TPair pair;
    if (account == Official)
        pair = FService.OfficialPair();
    else if (account == Personal)
        pair = FServer.Accounts().Token(s->Account.OperID);
    // value() gives 0 for a session without an entry and creates none. With seven posts underway
    // an eighth is taken; with eight the next is refused.
    if (!MayPost(s->Account, text) || !Paired(pair) || FUnderway.value(s) >= MaxPostsUnderway) {
        answer(false);
        return;
    }
    // Raised before the picture is loaded or the post sent, since both can fail within the call
    // and then lower the count through finished.
    ++FUnderway[s];
    // Counted by the session it was made for, even when that session is gone by the answer.
    const auto finished = [this, key = s, user = s->Account.OperID, account, answer](bool ok) {
        if (--FUnderway[key] <= 0)
            FUnderway.remove(key);
        if (!ok)
            WriteLog(QStringLiteral("TMicroblogHandler"),
                     QStringLiteral("a post of %1 to the %2 account failed").arg(user, account));
        answer(ok);
    };
    if (picture.isEmpty()) {
        FService.Post(pair, text, {}, {}, finished);
        return;
    }
    // When the picture cannot be had, the post fails as a whole; it is not sent as bare text.
    Picture(picture, [this, pair, text, picture, finished](bool ok, const QByteArray& bytes) {
        if (ok)
            FService.Post(pair, text, bytes, picture, finished);
        else
            finished(false);
    });
}

void TMicroblogHandler::Authorize(TChatSession* s, const QJsonObject& r) {
    const QString step = wire::Str(r, QLatin1String("step"));
    const QPointer<TChatSession> guard(s);
    // Only the start step's answer carries authorize and token, both empty on failure; other steps
    // report no more than ok.
    const auto answer = [this, guard, step](bool ok, const QString& token = {}) {
        if (!guard || guard->IsClosing())
            return;
        wire::TJsonWriter out;
        out.Add("step", step).Add("ok", ok);
        if (step == QLatin1String("start"))
            out.Add("authorize",
                    ok ? QString::fromLatin1(FService.AuthorizePage(token).toEncoded()) : QString())
                .Add("token", token);
        FServer.Send(guard, protocol::MICROBLOG_AUTH, out.Text());
    };
    if (!OfferedTo(s->Account)) {
        answer(false);
        return;
    }
    if (step == QLatin1String("start")) {
        const QString callback = wire::Str(r, QLatin1String("callback"));
        // A new start ends the session's earlier attempt, even if its callback is then refused.
        FTemporary.remove(s);
        if (!IsLocalCallback(callback)) {
            answer(false);
            return;
        }
        FService.RequestToken(callback,
                              [this, guard, answer](bool ok, const TMicroblogService::TPair& temp) {
                                  // Stored before the answer goes out, so the verify that follows
                                  // it finds the credentials.
                                  if (guard && ok)
                                      FTemporary.insert(guard, temp);
                                  answer(ok, temp.first);
                              });
        return;
    }
    if (step != QLatin1String("verify")) {
        answer(false);
        return;
    }
    // The temporary credentials serve one exchange, for the session that asked for them.
    const TMicroblogService::TPair temp = FTemporary.take(s);
    const QString verifier = wire::Str(r, QLatin1String("verifier"));
    // The credentials have left the table by now, so a wrong token or an empty verifier uses up
    // the attempt and the user has to start again.
    if (temp.first.isEmpty() || wire::Str(r, QLatin1String("token")) != temp.first ||
        verifier.isEmpty()) {
        answer(false);
        return;
    }
    FService.AccessToken(
        temp, verifier, [this, guard, answer](bool ok, const TMicroblogService::TPair& pair) {
            // If the session has gone meanwhile, the new pair is dropped. Otherwise it is saved
            // under the session's account, and the client hears only whether it worked.
            if (guard && ok)
                FServer.Accounts().SetToken(guard->Account.OperID, pair.first, pair.second);
            answer(ok && guard);
        });
}
