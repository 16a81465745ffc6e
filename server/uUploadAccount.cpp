/*
 * Derives the FTP login from the settings and the clock alone.
 */
#include "uUploadAccount.h"

#include "uSignedToken.h"

#include <algorithm>

TUploadAccount UploadAccountFor(const TServerSettings& s, const QString& userId, qint64 now) {
    if (s.UploadKey.isEmpty() || userId.isEmpty())
        return {};
    // Anything below one hour counts as one: 0 gives now + 3600, 12 gives now + 43200.
    const qint64 expiresAt = now + qint64(std::max(1, s.UploadTokenHours)) * 3600;
    // The token is signed for the lower-case user id, so a check must lower the name as well.
    return {userId, signedtoken::Make(s.UploadKey.toUtf8(), QStringLiteral("ftp"), userId.toLower(),
                                      expiresAt)};
}
