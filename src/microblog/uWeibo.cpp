/*
 * Keeps the application keys and token pairs in memory and passes authorisation and posts to the
 * hooks. SetupFromLogin rebuilds the list by position, and Send picks its pair by that index, so
 * the order of the entries matters. Authorization replaces the personal pair and also hands it to
 * the client.
 */
#include "microblog/uWeibo.h"

#include "link/uKestAppClient.h"

TWeibo::TWeibo(TKestAppClient& Client)
    : QObject(&Client)
    , FClient(Client)
    , FAlive(&Client) {
    FClient.Weibo = this;
}

// Clears the client's pointer just when it still refers to this object, so a wrapper registered
// later keeps its place.
TWeibo::~TWeibo() {
    // While the client itself is being destroyed the guard is already empty.
    if (FAlive && FClient.Weibo == this)
        FClient.Weibo = nullptr;
}

void TWeibo::AddUser(const QString& oauth_token, const QString& oauth_token_secret) {
    FUserList.append({oauth_token, oauth_token_secret});
}

void TWeibo::SetupFromLogin() {
    SetAppKey(FClient.systemappkey);
    SetAppSecret(FClient.systemappsecret);
    // Clearing first keeps the official pair at index 0 when this runs again; that pair is added
    // even if blank.
    ClearUser();
    AddUser(FClient.systemoauth_token, FClient.systemoauth_token_secret);
    const TMeInfo& me = FClient.MeInfo;
    if (!me.oauth_token.trimmed().isEmpty() && !me.oauth_token_secret.trimmed().isEmpty())
        AddUser(me.oauth_token, me.oauth_token_secret);
}

bool TWeibo::Authorization() {
    QString token;
    QString secret;
    if (!GetUserToken || !GetUserToken(FAppKey, FAppSecret, token, secret)) {
        Show(QStringLiteral("很遗憾，授权不成功！"), true);
        return false;
    }
    // The personal pair is entry 1, after the official one (kept empty when there is none).
    while (FUserList.size() < 2)
        FUserList.append(TTokenPair());
    FUserList[1] = {token, secret};
    FClient.Updateoauth_token(token, secret);
    return true;
}

bool TWeibo::SendToOfficial(const QString& Content, const QString& ImageFile) {
    return Send(0, Content, ImageFile, "官方");
}

bool TWeibo::SendToTeacher(const QString& Content, const QString& ImageFile) {
    return Send(1, Content, ImageFile, "个人");
}

bool TWeibo::Send(int Index, const QString& Content, const QString& ImageFile,
                  const char* Account) {
    // Without a pair at this index the call fails with no message; an unset SendWeibo hook or a
    // failed post does report failure.
    if (FUserList.size() <= Index)
        return false;
    const TTokenPair& pair = FUserList[Index];
    const bool ok =
        SendWeibo && SendWeibo(FAppKey, FAppSecret, pair.first, pair.second, Content, ImageFile);
    Show(QStringLiteral("发送微博到") + QString::fromUtf8(Account) +
             (ok ? QStringLiteral("微博成功！") : QStringLiteral("微博失败！")),
         !ok);
    return ok;
}

void TWeibo::Show(const QString& Text, bool IsError) {
    if (ShowMessage)
        ShowMessage(Text, IsError);
}
