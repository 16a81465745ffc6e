#pragma once

// Stored account passwords: "pbkdf2$sha256$<iterations>$<salt hex>$<hash hex>", a salted
// PBKDF2-HMAC-SHA256 digest. A stored value without the prefix is a legacy plain password. The
// chat server checks them at login; the server and the back office write them.

#include <QByteArrayView>
#include <QString>

namespace passwordhash {

// PBKDF2 rounds for newly stored hashes (also the chat server's default setting).
inline constexpr int DefaultIterations = 60000;

QString Hash(const QString& password, int iterations);
bool IsHash(const QString& stored);
// Constant-time compare against a hash or, for a legacy value, against the plain text.
bool Verify(const QString& password, const QString& stored);
// Compares two secrets in a time that depends only on their length.
bool SameSecret(QByteArrayView a, QByteArrayView b);

} // namespace passwordhash
