/*
 * Speaks OAuth 1 over HTTP to the microblog service: it obtains temporary and lasting token pairs,
 * posts text with or without a picture, and fetches pictures. The constructor works out five
 * endpoint addresses and sets FAvailable, without which the token calls and Post fail at once.
 * Those calls go through Signed, which builds the authorisation header, and then through Finish,
 * which turns the reply into a callback; FetchPicture uses Finish alone. Network results come on
 * the event loop, but a refusal made before sending calls Done within the call.
 */
#include "handlers/uMicroblogService.h"

#include "link/uOAuth1.h"
#include "uServerSettings.h"

#include <QDateTime>
#include <QHttpMultiPart>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

// Ends a transfer on which nothing has moved for 30 seconds; a slow one that keeps moving may last
// longer.
constexpr int TimeoutMs = 30000;

bool OnThisMachine(const QString& Host) {
    return Host == QLatin1String("127.0.0.1") || Host == QLatin1String("::1") ||
           Host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

// The token pair of a token endpoint's form answer; empty when it carries none.
TMicroblogService::TPair TokenPair(const QByteArray& Body, bool NeedConfirmed) {
    const oauth1::TParams form = oauth1::ParseForm(Body.trimmed());
    // Only the request-token step demands this field, by which the service confirms that it took
    // the callback.
    if (NeedConfirmed && oauth1::Value(form, "oauth_callback_confirmed") != QLatin1String("true"))
        return {};
    const TMicroblogService::TPair pair{oauth1::Value(form, "oauth_token"),
                                        oauth1::Value(form, "oauth_token_secret")};
    return pair.first.isEmpty() || pair.second.isEmpty() ? TMicroblogService::TPair() : pair;
}

} // namespace

// Plain http is accepted only for this machine, so that token secrets do not cross a network
// unencrypted.
bool TMicroblogService::Allowed(const QUrl& Url) {
    if (!Url.isValid() || Url.host().isEmpty())
        return false;
    const QString scheme = Url.scheme().toLower();
    return scheme == QLatin1String("https") ||
           (scheme == QLatin1String("http") && OnThisMachine(Url.host()));
}

TMicroblogService::TMicroblogService(const TServerSettings& Settings, QObject* Parent)
    : QObject(Parent)
    , FNetwork(new QNetworkAccessManager(this))
    , FAppKey(Settings.SystemAppKey)
    , FAppSecret(Settings.SystemAppSecret)
    , FOfficial{Settings.SystemOauthToken, Settings.SystemOauthTokenSecret} {
    QString api = Settings.MicroblogApi.trimmed();
    // Trailing slashes go because each default path brings its own: a base ending in v1// is cut
    // to v1 and gives v1/statuses/update.
    while (api.endsWith(QLatin1Char('/')))
        api.chop(1);
    // An endpoint's own setting replaces the whole address, not just the path.
    const auto address = [&](const QString& Value, const char* Path) {
        return QUrl(Value.trimmed().isEmpty() ? api + QLatin1String(Path) : Value.trimmed());
    };
    FRequestToken = address(Settings.MicroblogRequestTokenUrl, "/oauth/request_token");
    FAuthorize = address(Settings.MicroblogAuthorizeUrl, "/oauth/authorize");
    FAccessToken = address(Settings.MicroblogAccessTokenUrl, "/oauth/access_token");
    FUpdate = address(Settings.MicroblogUpdateUrl, "/statuses/update");
    FUpload = address(Settings.MicroblogUploadUrl, "/statuses/upload");
    // The base address is required even when all five endpoints have settings of their own, and a
    // single address that Allowed refuses turns the whole service off.
    FAvailable = !api.isEmpty() && !FAppKey.isEmpty();
    for (const QUrl* url : {&FRequestToken, &FAuthorize, &FAccessToken, &FUpdate, &FUpload})
        FAvailable = FAvailable && Allowed(*url);
}

QUrl TMicroblogService::AuthorizePage(const QString& TemporaryToken) const {
    // Put together in encoded form, so the token's percent escapes are not escaped again. A page
    // address that already has a query gets the token after an ampersand.
    QByteArray page = FAuthorize.toEncoded();
    page += (FAuthorize.hasQuery() ? "&oauth_token=" : "?oauth_token=") +
            oauth1::Encode(TemporaryToken);
    return QUrl::fromEncoded(page);
}

// Signs for POST, so the request must be sent with post(). Body must hold the form fields exactly
// as they are sent, because the signature covers them; a multipart body is left out, as OAuth 1
// signs only form-encoded ones. Nonce and time are new each time, so every request needs a call of
// its own.
QNetworkRequest TMicroblogService::Signed(const QUrl& Url, const TPair& Token,
                                          const oauth1::TParams& Protocol,
                                          const oauth1::TParams& Body) const {
    QNetworkRequest request(Url);
    const oauth1::TCredentials keys{FAppKey, FAppSecret, Token.first, Token.second};
    request.setRawHeader("Authorization", oauth1::AuthorizationHeader(
                                              "POST", Url, keys, Protocol, Body, oauth1::NewNonce(),
                                              QDateTime::currentSecsSinceEpoch()));
    // A signed request goes where it was addressed, nowhere else.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(TimeoutMs);
    return request;
}

void TMicroblogService::Finish(QNetworkReply* Reply, TOnBytes Done, qint64 MaxBytes) {
    // A reply of exactly MaxBytes passes, a longer one is aborted. abort() sets an error and emits
    // finished, so the handler below still reports the failure.
    connect(Reply, &QNetworkReply::downloadProgress, Reply,
            [Reply, MaxBytes](qint64 Received, qint64) {
                if (Received > MaxBytes)
                    Reply->abort();
            });
    connect(Reply, &QNetworkReply::finished, this, [Reply, Done] {
        // Not deleted directly, since the reply is still emitting the signal that led here.
        Reply->deleteLater();
        const int status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A signed request does not follow redirects, and a 302 may come without a network error;
        // the status test makes it a failure. Without an HTTP answer the status is 0.
        const bool ok = Reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        Done(ok, ok ? Reply->readAll() : QByteArray());
    });
}

void TMicroblogService::TokenCall(const QUrl& Url, const TPair& Token,
                                  const oauth1::TParams& Protocol, bool NeedConfirmed,
                                  TOnPair Done) {
    if (!FAvailable) {
        Done(false, {});
        return;
    }
    QNetworkRequest request = Signed(Url, Token, Protocol, {});
    // The protocol parameters travel in the authorisation header; the body is empty but still
    // declared as a form.
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    Finish(FNetwork->post(request, QByteArray()),
           [Done, NeedConfirmed](bool Ok, const QByteArray& Body) {
               // TokenPair gives both halves or none, so testing the first is enough, and a 200
               // answer without tokens counts as a failure.
               const TPair pair = Ok ? TokenPair(Body, NeedConfirmed) : TPair();
               Done(!pair.first.isEmpty(), pair);
           });
}

void TMicroblogService::RequestToken(const QString& Callback, TOnPair Done) {
    // There is no token yet, so the pair is empty and the signature rests on the application's
    // keys alone.
    TokenCall(FRequestToken, {}, {{QStringLiteral("oauth_callback"), Callback}}, true,
              std::move(Done));
}

void TMicroblogService::AccessToken(const TPair& Temporary, const QString& Verifier, TOnPair Done) {
    // Signed with the temporary pair, which ties the verifier to the authorisation that was
    // started.
    TokenCall(FAccessToken, Temporary, {{QStringLiteral("oauth_verifier"), Verifier}}, false,
              std::move(Done));
}

void TMicroblogService::Post(const TPair& Account, const QString& Text, const QByteArray& Picture,
                             const QString& PictureName, TOnDone Done) {
    if (!FAvailable || Account.first.isEmpty()) {
        Done(false);
        return;
    }
    const auto finished = [Done](bool Ok, const QByteArray&) { Done(Ok); };
    if (Picture.isEmpty()) {
        // The same list is signed and sent; a field added to only one of the two would break the
        // signature.
        const oauth1::TParams form{{QStringLiteral("status"), Text}};
        QNetworkRequest request = Signed(FUpdate, Account, {}, form);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
        Finish(FNetwork->post(request, oauth1::FormText(form)), finished);
        return;
    }
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart status;
    status.setHeader(QNetworkRequest::ContentTypeHeader,
                     QStringLiteral("text/plain; charset=utf-8"));
    status.setHeader(QNetworkRequest::ContentDispositionHeader,
                     QStringLiteral("form-data; name=\"status\""));
    status.setBody(Text.toUtf8());
    QHttpPart pic;
    // The type comes from the extension alone, as the picture is here only as bytes and a name.
    pic.setHeader(
        QNetworkRequest::ContentTypeHeader,
        QMimeDatabase().mimeTypeForFile(PictureName, QMimeDatabase::MatchExtension).name());
    pic.setHeader(QNetworkRequest::ContentDispositionHeader,
                  QStringLiteral("form-data; name=\"pic\"; filename=\"%1\"").arg(PictureName));
    pic.setBody(Picture);
    multipart->append(status);
    multipart->append(pic);
    QNetworkReply* reply = FNetwork->post(Signed(FUpload, Account, {}, {}), multipart);
    // The parts must live until they have been sent; as a child of the reply they go when Finish
    // deletes it.
    multipart->setParent(reply);
    Finish(reply, finished);
}

// Goes out unsigned and does not depend on FAvailable. Allowed is not asked either, so plain http
// to another machine works here. The byte limit stops an oversized picture while it is still
// downloading.
void TMicroblogService::FetchPicture(const QUrl& Url, TOnBytes Done) {
    const QString scheme = Url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        Done(false, {});
        return;
    }
    QNetworkRequest request(Url);
    request.setTransferTimeout(TimeoutMs);
    Finish(FNetwork->get(request), std::move(Done), MaxPictureBytes);
}
