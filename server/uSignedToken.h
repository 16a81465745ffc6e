#pragma once

// Short-lived capabilities the server hands to one user for one purpose: an upload account's
// password for the file server, a download address of a protected file. A token is
// "<expiry as Unix seconds>.<base64url HMAC-SHA256>" over purpose, subject and expiry, so whoever
// holds the key (the nodes of a cluster, the file server) checks it without asking anybody, and
// no token serves another purpose or subject.

#include <QByteArray>
#include <QString>

namespace signedtoken {

QString Make(const QByteArray& key, const QString& purpose, const QString& subject,
             qint64 expiresAt);
// True when `token` was made with `key` for this purpose and subject and has not expired at
// `now`.
bool Check(const QByteArray& key, const QString& purpose, const QString& subject,
           const QString& token, qint64 now);
// A fresh random key of 32 bytes, for a server that was given none.
QByteArray RandomKey();

} // namespace signedtoken
