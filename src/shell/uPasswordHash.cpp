/*
 * Turns passwords into salted PBKDF2 texts and checks passwords against them. Hash writes the
 * round count and salt into its result, so Verify can read them back, derive the key again and
 * compare the two through SameSecret.
 */
#include "shell/uPasswordHash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace passwordhash {

namespace {

const QLatin1String Prefix("pbkdf2$sha256$");
constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;
// Limits the work a stored round count can ask of Verify. Hash clamps to the same range, so Verify
// accepts its counts.
constexpr int MaxIterations = 10000000;

// libcrypto's PBKDF2 is about five times faster than Qt's for the same digest.
QByteArray Derive(const QString& password, const QByteArray& salt, int iterations) {
    const QByteArray utf8 = password.toUtf8();
    QByteArray key(KeyBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), KeyBytes,
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        return {};
    // On failure the empty result above differs in length from any 32-byte key, so Verify returns
    // false.
    return key;
}

} // namespace

QString Hash(const QString& password, int iterations) {
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    // A new salt per call gives equal passwords different stored texts.
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    iterations = qBound(1, iterations, MaxIterations);
    return Prefix + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toHex()) + QLatin1Char('$') +
           QString::fromLatin1(Derive(password, salt, iterations).toHex());
}

bool SameSecret(QByteArrayView a, QByteArrayView b) {
    // The sizes must match first, because CRYPTO_memcmp reads the same number of bytes from both.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

bool IsHash(const QString& stored) {
    return stored.startsWith(Prefix);
}

bool Verify(const QString& password, const QString& stored) {
    if (!IsHash(stored)) {
        // Legacy plain value: compare digests so the time does not depend on the match length.
        const auto digest = [](const QString& s) {
            return QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Sha256);
        };
        // An empty stored value matches nothing, not even an empty password.
        return !stored.isEmpty() && SameSecret(digest(password), digest(stored));
    }
    const QStringList parts = stored.mid(Prefix.size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const int iterations = parts[0].toInt(&ok);
    if (!ok || iterations < 1 || iterations > MaxIterations)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[1].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[2].toLatin1());
    // fromHex skips characters that are not hex digits, so damaged text shows up as a wrong
    // length.
    if (salt.isEmpty() || expected.size() != KeyBytes)
        return false;
    return SameSecret(Derive(password, salt, iterations), expected);
}

} // namespace passwordhash
