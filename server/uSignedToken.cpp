/*
 * Signs and checks expiring tokens with a keyed hash. Make writes the expiry in clear before the
 * signature; Check reads it back from there, computes the signature anew through the same Mac and
 * compares the two, so an issued token is not stored here.
 */
#include "uSignedToken.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace signedtoken {
namespace {

QByteArray Mac(const QByteArray& key, const QString& purpose, const QString& subject,
               qint64 expiresAt) {
    // The line feeds keep the fields apart: without them purpose "ab" with subject "c" would sign
    // the same text as "a" with "bc".
    const QByteArray text =
        purpose.toUtf8() + '\n' + subject.toUtf8() + '\n' + QByteArray::number(expiresAt);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.constData(), int(key.size()),
         reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size()), out,
         &length);
    return QByteArray(reinterpret_cast<const char*>(out), int(length))
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

QString Make(const QByteArray& key, const QString& purpose, const QString& subject,
             qint64 expiresAt) {
    return QString::number(expiresAt) + QLatin1Char('.') +
           QString::fromLatin1(Mac(key, purpose, subject, expiresAt));
}

bool Check(const QByteArray& key, const QString& purpose, const QString& subject,
           const QString& token, qint64 now) {
    if (key.isEmpty())
        return false;
    const qsizetype dot = token.indexOf(QLatin1Char('.'));
    bool ok = false;
    // Without a dot, left(-1) is the whole token, which the test of dot below refuses. A token
    // still holds in its last second: with expiry 1000, now 1000 passes and 1001 fails.
    const qint64 expiresAt = token.left(dot).toLongLong(&ok);
    if (dot <= 0 || !ok || expiresAt < now)
        return false;
    const QByteArray given = token.mid(dot + 1).toLatin1();
    const QByteArray wanted = Mac(key, purpose, subject, expiresAt);
    // The sizes must match first, because CRYPTO_memcmp reads the same length from both sides.
    return given.size() == wanted.size() &&
           CRYPTO_memcmp(given.constData(), wanted.constData(), size_t(given.size())) == 0;
}

QByteArray RandomKey() {
    QByteArray key(32, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), int(key.size()));
    return key;
}

} // namespace signedtoken
