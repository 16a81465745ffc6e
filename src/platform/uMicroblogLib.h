#pragma once

// The microblog library: this program's part of the user's authorisation. The microblog service,
// its addresses and the application keys belong to the chat server, which signs every request
// with OAuth 1.0a and keeps the users' token pairs (see `vornex-chatd --help`, [Microblog]); posts
// go through it as well (TWeibo, microblog/uWeibo.h).
//
// Authorisation (GetUserToken): the authorisation window (uMicroblogAuth.h) serves the callback
// http://127.0.0.1:<port>/callback; the server obtains temporary credentials for that callback
// and answers the service's page AuthorizeUrl?oauth_token=..., which the window shows; the
// service sends the browser to the callback with oauth_token and oauth_verifier (no verifier:
// refused); the window hands the verifier to the server, which exchanges it for the token pair
// and keeps it. Closing the window gives up. The call returns at once; `Done` gets the outcome.
//
// Nothing here logs, shows or stores a token or a verifier.

#include <QString>
#include <functional>

class QUrl;
class QWidget;

// The server's part (TWeibo::Authorization): for the local callback, asks the user on the
// service's page for the temporary token and hands on the verifier (none: given up); then Done.
using TMicroblogAuthorize =
    std::function<void(const QString& Callback,
                       std::function<void(const QUrl& Page, const QString& Token,
                                          std::function<void(const QString& Verifier)> Answer)>
                           AskUser,
                       std::function<void(bool IsOk)> Done)>;

void GetUserToken(QWidget* Parent, const TMicroblogAuthorize& Authorize,
                  const std::function<void(bool IsOk)>& Done);
