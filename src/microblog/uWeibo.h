#pragma once

// The microblog wrapper of the application client: the application key and secret and the
// access-token pairs of the login answer, the user's authorisation and the posts to the firm's
// official account (pair 0) and the user's personal account (pair 1). Everything lives in memory
// only; the library calls (platform/uMicroblogLib.h in the desktop program) are hooks, and without
// them every call fails.

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <functional>

class TKestAppClient;

class TWeibo : public QObject {
    Q_OBJECT
public:
    using TTokenPair = QPair<QString, QString>; // token, token secret
    using TGetUserToken = std::function<bool(const QString& AppKey, const QString& AppSecret,
                                             QString& Token, QString& TokenSecret)>;
    using TSendWeibo = std::function<bool(const QString& AppKey, const QString& AppSecret,
                                          const QString& Token, const QString& TokenSecret,
                                          const QString& Text, const QString& ImageFile)>;
    // A message box: an error icon when IsError, else an information icon.
    using TShowMessage = std::function<void(const QString& Text, bool IsError)>;

    // Becomes the client's Weibo, a child of the client, until it is destroyed.
    explicit TWeibo(TKestAppClient& Client);
    ~TWeibo() override;

    void SetAppKey(const QString& Value) { FAppKey = Value; }
    void SetAppSecret(const QString& Value) { FAppSecret = Value; }
    void ClearUser() { FUserList.clear(); }
    void AddUser(const QString& oauth_token, const QString& oauth_token_secret);
    int UserCount() const { return FUserList.size(); }
    TTokenPair User(int Index) const { return FUserList.value(Index); }

    // The keys of the login answer: application key and secret, the official pair, and the
    // user's own pair when both its parts are not blank.
    void SetupFromLogin();

    // Obtains the user's personal pair, which replaces the one in use and goes to the server.
    bool Authorization();
    bool SendToOfficial(const QString& Content, const QString& ImageFile);
    bool SendToTeacher(const QString& Content, const QString& ImageFile);

    TGetUserToken GetUserToken;
    TSendWeibo SendWeibo;
    TShowMessage ShowMessage;

private:
    bool Send(int Index, const QString& Content, const QString& ImageFile, const char* Account);
    void Show(const QString& Text, bool IsError);

    TKestAppClient& FClient;
    QPointer<QObject> FAlive; // the client, until its destruction begins
    QList<TTokenPair> FUserList;
    QString FAppSecret;
    QString FAppKey;
};
