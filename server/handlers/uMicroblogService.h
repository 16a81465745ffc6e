#pragma once

// The microblog service the server talks to on its users' behalf, every request signed with
// OAuth 1.0a (RFC 5849, HMAC-SHA1, in the Authorization header) with the firm's application
// keys. The calls return at once; `Done` runs on the event loop when the service has answered
// (30 s at most). Nothing here logs a key, a token, a secret or a verifier.
//
// Addresses, settings section [Microblog]:
//   Api              base address of the service; empty: no service, every call fails
//   RequestTokenUrl  default Api + "/oauth/request_token"
//   AuthorizeUrl     default Api + "/oauth/authorize"
//   AccessTokenUrl   default Api + "/oauth/access_token"
//   UpdateUrl        default Api + "/statuses/update"
//   UploadUrl        default Api + "/statuses/upload"
// Only https addresses are used, and http ones on this machine (127.0.0.1, ::1, localhost).
//
// Authorisation: temporary credentials from RequestTokenUrl (form answer oauth_token,
// oauth_token_secret, oauth_callback_confirmed=true) for the client's local callback address; the
// user's browser opens AuthorizeUrl?oauth_token=...; the service sends it to the callback with
// oauth_token and oauth_verifier; the token credentials then come from AccessTokenUrl with
// oauth_verifier.
//
// Posting: UpdateUrl with the form field "status"; with a picture, UploadUrl with the multipart
// fields "status" and "pic" (a multipart body is not part of the signature). Any 2xx answer is
// success.

#include "link/uOAuth1.h"

#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
struct TServerSettings;

class TMicroblogService : public QObject {
    Q_OBJECT
public:
    using TPair = QPair<QString, QString>; // token, token secret
    using TOnPair = std::function<void(bool Ok, const TPair& Pair)>;
    using TOnDone = std::function<void(bool Ok)>;
    using TOnBytes = std::function<void(bool Ok, const QByteArray& Bytes)>;

    // The largest picture posted.
    static constexpr qint64 MaxPictureBytes = 10 * 1024 * 1024;

    TMicroblogService(const TServerSettings& Settings, QObject* Parent = nullptr);

    // The settings name a usable service and the firm's application key.
    bool Available() const { return FAvailable; }
    TPair OfficialPair() const { return FOfficial; }
    // The page where the user allows the program, for a temporary token.
    QUrl AuthorizePage(const QString& TemporaryToken) const;

    void RequestToken(const QString& Callback, TOnPair Done);
    void AccessToken(const TPair& Temporary, const QString& Verifier, TOnPair Done);
    // `Picture`: the picture's bytes, named `PictureName`, or empty for none.
    void Post(const TPair& Account, const QString& Text, const QByteArray& Picture,
              const QString& PictureName, TOnDone Done);
    // A picture from a web server (no keys travel): its bytes, at most MaxPictureBytes.
    void FetchPicture(const QUrl& Url, TOnBytes Done);

    // Tokens travel only encrypted, or to this machine.
    static bool Allowed(const QUrl& Url);

private:
    static constexpr qint64 MaxAnswerBytes = 1 << 20;

    QNetworkRequest Signed(const QUrl& Url, const TPair& Token, const oauth1::TParams& Protocol,
                           const oauth1::TParams& Body) const;
    // Collects the answer of `Reply` (at most `MaxBytes`) and hands it on.
    void Finish(QNetworkReply* Reply, TOnBytes Done, qint64 MaxBytes = MaxAnswerBytes);
    void TokenCall(const QUrl& Url, const TPair& Token, const oauth1::TParams& Protocol,
                   bool NeedConfirmed, TOnPair Done);

    QNetworkAccessManager* FNetwork;
    QString FAppKey;
    QString FAppSecret;
    TPair FOfficial;
    QUrl FRequestToken;
    QUrl FAuthorize;
    QUrl FAccessToken;
    QUrl FUpdate;
    QUrl FUpload;
    bool FAvailable = false;
};
