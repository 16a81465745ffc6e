/*
 * Signs HTTP requests with OAuth 1.0a. AuthorizationHeader gathers the protocol parameters, has
 * BaseString merge them with the form body and the URL's query, signs that text with Sign and
 * writes the protocol parameters and the signature into the header. Encode is the single escaping
 * for names, values and secrets, so the signed and the sent text agree. Nothing is kept between
 * calls; the caller supplies nonce and timestamp.
 */
#include "link/uOAuth1.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <algorithm>

namespace oauth1 {

namespace {

QString Decode(QByteArray Text) {
    // Must come before percent-decoding, or a plus sent as "%2B" would turn into a blank too:
    // "a%2Bb+c" reads as "a+b c".
    Text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(Text));
}

// RFC 5849 3.4.1.2: scheme and host in lower case, the port only when it is not the scheme's own.
QByteArray BaseStringUri(const QUrl& Url) {
    const QString scheme = Url.scheme().toLower();
    const int port = Url.port();
    // QUrl reports -1 when the address names no port. An https address with port 443 thus signs
    // like one without a port, while 8443 is kept.
    const bool defaultPort = port < 0 || (scheme == QLatin1String("http") && port == 80) ||
                             (scheme == QLatin1String("https") && port == 443);
    QByteArray uri = scheme.toUtf8() + "://" + Url.host(QUrl::FullyEncoded).toLower().toUtf8();
    if (!defaultPort)
        uri += ':' + QByteArray::number(port);
    const QByteArray path = Url.path(QUrl::FullyEncoded).toUtf8();
    return uri + (path.isEmpty() ? QByteArray("/") : path);
}

} // namespace

QByteArray Encode(const QString& Text) {
    return Text.toUtf8().toPercentEncoding();
}

TParams ParseForm(const QByteArray& Text) {
    TParams out;
    for (const QByteArray& piece : Text.split('&')) {
        if (piece.isEmpty())
            continue;
        const int eq = piece.indexOf('=');
        // Only the first "=" separates: "a=b=c" is a with the value "b=c", and a lone "a" has an
        // empty value.
        out.append({Decode(eq < 0 ? piece : piece.left(eq)),
                    eq < 0 ? QString() : Decode(piece.mid(eq + 1))});
    }
    return out;
}

QString Value(const TParams& Params, const char* Name) {
    for (const auto& [name, value] : Params)
        if (name == QLatin1String(Name))
            return value;
    return {};
}

QByteArray FormText(const TParams& Params) {
    QByteArray out;
    for (const auto& [name, value] : Params) {
        if (!out.isEmpty())
            out += '&';
        out += Encode(name) + '=' + Encode(value);
    }
    return out;
}

QByteArray BaseString(const QByteArray& Method, const QUrl& Url, const TParams& Params) {
    QList<QPair<QByteArray, QByteArray>> encoded;
    // The query is decoded here and encoded again below, so differing escapes of the same text
    // sign alike.
    TParams all = ParseForm(Url.query(QUrl::FullyEncoded).toUtf8());
    all += Params;
    for (const auto& [name, value] : all)
        encoded.append({Encode(name), Encode(value)});
    // Sorting follows encoding because the order is that of the encoded bytes. Equal names are
    // ordered by value: a=2, a=1 becomes a=1, a=2.
    std::sort(encoded.begin(), encoded.end());
    QByteArray normalised;
    for (const auto& [name, value] : encoded) {
        if (!normalised.isEmpty())
            normalised += '&';
        normalised += name + '=' + value;
    }
    // The parameters are escaped a second time here, so a blank in a value, already "%20", ends up
    // as "%2520".
    return Method.toUpper() + '&' + BaseStringUri(Url).toPercentEncoding() + '&' +
           normalised.toPercentEncoding();
}

QString Sign(const QByteArray& BaseString, const QString& ConsumerSecret,
             const QString& TokenSecret) {
    // The "&" stays even when there is no token secret yet.
    const QByteArray key = Encode(ConsumerSecret) + '&' + Encode(TokenSecret);
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(BaseString, key, QCryptographicHash::Sha1).toBase64());
}

QString NewNonce() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

QByteArray AuthorizationHeader(const QByteArray& Method, const QUrl& Url, const TCredentials& Keys,
                               const TParams& Protocol, const TParams& Body, const QString& Nonce,
                               qint64 Timestamp) {
    TParams oauth{{QStringLiteral("oauth_consumer_key"), Keys.ConsumerKey},
                  {QStringLiteral("oauth_nonce"), Nonce},
                  {QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1")},
                  {QStringLiteral("oauth_timestamp"), QString::number(Timestamp)},
                  {QStringLiteral("oauth_version"), QStringLiteral("1.0")}};
    if (!Keys.Token.isEmpty())
        oauth.append({QStringLiteral("oauth_token"), Keys.Token});
    oauth += Protocol;
    const QString signature =
        Sign(BaseString(Method, Url, oauth + Body), Keys.ConsumerSecret, Keys.TokenSecret);
    oauth.append({QStringLiteral("oauth_signature"), signature});
    QByteArray header = "OAuth ";
    for (int i = 0; i < oauth.size(); ++i)
        header += (i ? ", " : "") + Encode(oauth[i].first) + "=\"" + Encode(oauth[i].second) + '"';
    return header;
}

} // namespace oauth1
