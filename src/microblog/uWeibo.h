#pragma once

// The microblog wrapper of the application client: posts to the firm's official account and the
// user's personal one, and the user's authorisation, all made by the chat server (codes 10039 and
// 10040), which keeps the application keys and the token pairs; the client never sees them. Every
// call returns at once and its result comes later to the callback it was given.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class TKestAppClient;

class TWeibo : public QObject {
    Q_OBJECT
public:
    using TOnDone = std::function<void(bool IsOk)>;
    // Shows the service's page for the temporary token and calls Answer with the verifier the
    // local callback received, or with nothing when the user gave up.
    using TAskUser = std::function<void(const QUrl& Page, const QString& Token,
                                        std::function<void(const QString& Verifier)> Answer)>;

    // Becomes the client's wrapper, a child of the client, until it is destroyed.
    explicit TWeibo(TKestAppClient& Client);
    ~TWeibo() override;
    // The client's wrapper (the newest), or null in programs without one.
    static TWeibo* Of(TKestAppClient& Client);

    // What the login answer said: a service for this user, and a personal pair on the server.
    bool HasService() const;
    bool HasPersonal() const;

    // Whenever the login values are applied: requests of an earlier session, whose answers will
    // never come, are answered as failed.
    void SetupFromLogin();

    // The personal authorisation with its callback on `Callback` (http://127.0.0.1:PORT/...).
    void Authorization(const QString& Callback, TAskUser AskUser, TOnDone OnDone);
    // False, and OnDone is never called, when there is nothing to post to (no service, or no
    // personal pair); `Picture` is the saved name of a picture uploaded to images/, or empty.
    bool SendToOfficial(const QString& Content, const QString& Picture, TOnDone OnDone);
    bool SendToTeacher(const QString& Content, const QString& Picture, TOnDone OnDone);
    // Posts asked for and not answered yet.
    int Pending() const { return int(FPending.size()); }

private:
    bool Send(const QString& Account, const QString& Content, const QString& Picture,
              TOnDone OnDone);
    void Answered(int RequestID, bool IsOk);
    void AuthAnswered(const QString& Step, bool IsOk, const QString& Page, const QString& Token);
    void FinishAuthorization(bool IsOk);

    TKestAppClient& FClient;
    QPointer<QObject> FAlive; // the client, until its destruction begins
    struct TPending {
        TOnDone OnDone;
        int Login = 0; // the client's login answers when it was asked
    };
    QHash<int, TPending> FPending;
    int FLastID = 0;
    TAskUser FAskUser;
    TOnDone FAuthDone;
    int FAuthLogin = 0;
};

// "发送微博到官方微博成功！", "发送微博到个人微博失败！" and the other two.
QString WeiboResultText(bool Official, bool IsOk);
