#pragma once

// The microblog library: this program's authorisation for a user's account and posting, over
// HTTPS to the microblog service, every request signed with OAuth 1.0a (RFC 5849, HMAC-SHA1, in
// the Authorization header). Both calls block until the service has answered (30 s at most).
//
// Addresses, VXOption.ini section [Microblog]:
//   Api              base address of the service; empty: no service, every call fails
//   RequestTokenUrl  default Api + "/oauth/request_token"
//   AuthorizeUrl     default Api + "/oauth/authorize"
//   AccessTokenUrl   default Api + "/oauth/access_token"
//   UpdateUrl        default Api + "/statuses/update"
//   UploadUrl        default Api + "/statuses/upload"
// Only https addresses are used, and http ones on this machine (127.0.0.1, ::1, localhost).
//
// Authorisation (GetUserToken): temporary credentials from RequestTokenUrl (form answer
// oauth_token, oauth_token_secret, oauth_callback_confirmed=true) with oauth_callback set to
// http://127.0.0.1:<port>/callback, which this program serves while the authorisation window is
// open; the window shows AuthorizeUrl?oauth_token=...; the service sends the browser to the
// callback with oauth_token and oauth_verifier (no verifier: refused); the token credentials
// then come from AccessTokenUrl with oauth_verifier. Closing the window gives up.
//
// Posting (SendWeibo): UpdateUrl with the form field "status"; with a picture, UploadUrl with the
// multipart fields "status" and "pic" (a multipart body is not part of the signature). Any 2xx
// answer is success.
//
// Neither call logs, shows or stores a key, a token, a secret or a verifier.

#include <QString>
#include <QUrl>

class QWidget;

struct TMicroblogService {
    QUrl RequestToken;
    QUrl Authorize;
    QUrl AccessToken;
    QUrl Update;
    QUrl Upload;
};

// The service of the settings; false when none is configured or an address is not allowed.
bool MicroblogService(TMicroblogService& Service);

bool GetUserToken(QWidget* Parent, const QString& AppKey, const QString& AppSecret, QString& Token,
                  QString& TokenSecret);
bool SendWeibo(const QString& AppKey, const QString& AppSecret, const QString& Token,
               const QString& TokenSecret, const QString& Text, const QString& ImageFile);
