#pragma once

// OAuth 1.0a request signing (RFC 5849) with HMAC-SHA1: the signature base string, the signature
// and the "Authorization: OAuth ..." header of a request. Secrets only ever go into the HMAC key.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace oauth1 {

using TParams = QList<QPair<QString, QString>>;

struct TCredentials {
    QString ConsumerKey;
    QString ConsumerSecret;
    QString Token; // empty while asking for temporary credentials
    QString TokenSecret;
};

// RFC 3986 percent-encoding of the UTF-8 text: every byte but the unreserved characters, with
// upper-case hexadecimal digits.
QByteArray Encode(const QString& Text);
// Name/value pairs of an application/x-www-form-urlencoded text ("+" is a blank).
TParams ParseForm(const QByteArray& Text);
// The value of the first parameter of that name, or empty.
QString Value(const TParams& Params, const char* Name);
// The pairs as an application/x-www-form-urlencoded body, each name and value encoded.
QByteArray FormText(const TParams& Params);

// The signature base string: method, base string URI of `Url` and the normalised parameters,
// which are the query of `Url` together with `Params` (form body and protocol parameters, without
// oauth_signature and realm).
QByteArray BaseString(const QByteArray& Method, const QUrl& Url, const TParams& Params);
// Base64 HMAC-SHA1 of the base string under the key of the two secrets.
QString Sign(const QByteArray& BaseString, const QString& ConsumerSecret,
             const QString& TokenSecret);

// A fresh nonce of 32 hexadecimal digits from the system's random source.
QString NewNonce();

// The Authorization header value of a request. `Protocol` holds the request's own protocol
// parameters (oauth_callback, oauth_verifier); `Body` the form parameters of a form body (empty
// for other bodies, which are not signed).
QByteArray AuthorizationHeader(const QByteArray& Method, const QUrl& Url, const TCredentials& Keys,
                               const TParams& Protocol, const TParams& Body, const QString& Nonce,
                               qint64 Timestamp);

} // namespace oauth1
