/*
 * Turns the client's two answer hooks into one callback per request. Send numbers a post and keeps
 * its callback in FPending until Answered takes it out. An authorisation runs in two steps,
 * "start" and "verify", with the user's verifier between them, and only one is open at a time.
 * Both kinds record the client's login count, by which SetupFromLogin finds those of an earlier
 * session.
 */
#include "microblog/uWeibo.h"

#include "link/uKestAppClient.h"

namespace {
const QString Official = QStringLiteral("official");
const QString Personal = QStringLiteral("personal");
} // namespace

TWeibo::TWeibo(TKestAppClient& Client)
    : QObject(&Client)
    , FClient(Client)
    , FAlive(&Client) {
    // A newer wrapper overwrites these hooks and gets all later answers.
    FClient.OnWeiboPost = [this](QObject*, int RequestID, const QString&, bool IsOk) {
        Answered(RequestID, IsOk);
    };
    FClient.OnWeiboAuth = [this](QObject*, const QString& Step, bool IsOk, const QString& Page,
                                 const QString& Token) { AuthAnswered(Step, IsOk, Page, Token); };
}

TWeibo::~TWeibo() {
    // While the client itself is being destroyed the guard is already empty.
    if (FAlive && Of(FClient) == this) {
        // The hooks hold a bare pointer to this object. An older wrapper leaves them alone,
        // because they belong to the newest.
        FClient.OnWeiboPost = nullptr;
        FClient.OnWeiboAuth = nullptr;
    }
}

TWeibo* TWeibo::Of(TKestAppClient& Client) {
    const QList<TWeibo*> all = Client.findChildren<TWeibo*>(QString(), Qt::FindDirectChildrenOnly);
    // Children are listed in the order they were added, so the last is the newest.
    return all.isEmpty() ? nullptr : all.last();
}

bool TWeibo::HasService() const {
    return FClient.WeiboService;
}

bool TWeibo::HasPersonal() const {
    return FClient.WeiboService && FClient.MeInfo.HasWeiboToken;
}

void TWeibo::SetupFromLogin() {
    const int login = FClient.LoginAnswers();
    // The keys are copied because Answered removes entries and its callback may add new ones.
    const QList<int> ids = FPending.keys();
    for (int id : ids)
        if (FPending.value(id).Login != login)
            Answered(id, false);
    if (FAuthDone && FAuthLogin != login)
        FinishAuthorization(false);
}

void TWeibo::Authorization(const QString& Callback, TAskUser AskUser, TOnDone OnDone) {
    FinishAuthorization(false); // one at a time
    if (!HasService()) {
        if (OnDone)
            OnDone(false);
        return;
    }
    FAskUser = std::move(AskUser);
    FAuthDone = std::move(OnDone);
    FAuthLogin = FClient.LoginAnswers();
    FClient.WeiboAuthorize(Callback);
}

void TWeibo::AuthAnswered(const QString& Step, bool IsOk, const QString& Page,
                          const QString& Token) {
    if (!FAuthDone)
        return;
    // Only a successful "start" with the asker still waiting goes on to the user. Everything else
    // ends the authorisation, and only a successful "verify" ends it well.
    if (Step != QLatin1String("start") || !IsOk || !FAskUser) {
        FinishAuthorization(IsOk && Step == QLatin1String("verify"));
        return;
    }
    const TAskUser ask = std::exchange(FAskUser, nullptr);
    const QPointer<TWeibo> alive(this);
    ask(QUrl(Page), Token, [this, alive, Token](const QString& Verifier) {
        // The user may answer after the wrapper is gone or after a new login has ended the
        // authorisation.
        if (!alive || !FAuthDone)
            return;
        if (Verifier.isEmpty())
            FinishAuthorization(false);
        else
            FClient.WeiboVerify(Token, Verifier);
    });
}

void TWeibo::FinishAuthorization(bool IsOk) {
    FAskUser = nullptr;
    // Emptied before the call, so the callback runs once and may start another authorisation
    // itself.
    if (const TOnDone done = std::exchange(FAuthDone, nullptr))
        done(IsOk);
}

bool TWeibo::SendToOfficial(const QString& Content, const QString& Picture, TOnDone OnDone) {
    return HasService() && Send(Official, Content, Picture, std::move(OnDone));
}

bool TWeibo::SendToTeacher(const QString& Content, const QString& Picture, TOnDone OnDone) {
    return HasPersonal() && Send(Personal, Content, Picture, std::move(OnDone));
}

bool TWeibo::Send(const QString& Account, const QString& Content, const QString& Picture,
                  TOnDone OnDone) {
    const int id = ++FLastID;
    // Stored before the request goes out, so that an immediate answer finds it.
    FPending.insert(id, {std::move(OnDone), FClient.LoginAnswers()});
    FClient.WeiboPost(id, Account, Content, Picture);
    return true;
}

void TWeibo::Answered(int RequestID, bool IsOk) {
    // An unknown or repeated id yields an empty callback and does nothing.
    const TOnDone done = FPending.take(RequestID).OnDone;
    if (done)
        done(IsOk);
}

QString WeiboResultText(bool Official, bool IsOk) {
    return QStringLiteral("发送微博到") +
           (Official ? QStringLiteral("官方") : QStringLiteral("个人")) +
           (IsOk ? QStringLiteral("微博成功！") : QStringLiteral("微博失败！"));
}
