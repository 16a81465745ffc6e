#pragma once

// The FTP account a user uploads with: its own user id and, as password, a token the file server
// checks with the key it shares with the chat server. The token is good for that user alone and
// for a limited time, so no password that works anywhere else ever reaches a client.

#include "uServerSettings.h"

#include <QString>

struct TUploadAccount {
    QString User;
    QString Password;
};

// Empty (no uploads) when the server has no upload key.
TUploadAccount UploadAccountFor(const TServerSettings& s, const QString& userId, qint64 now);
