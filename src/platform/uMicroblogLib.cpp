/*
 * Talks to a microblog service over OAuth 1 with libcurl: it obtains a user token and posts
 * messages, with or without a picture. MicroblogService reads the five service addresses from the
 * configuration and refuses the whole set if one fails Allowed. GetUserToken makes two signed
 * requests with the user's authorisation in TMicroblogAuthWindow between them; SendWeibo makes one
 * with the token it is given. These requests take their Authorization header from Sign and go out
 * through Post, which blocks the calling thread until the transfer ends.
 */
#include "platform/uMicroblogLib.h"

#include "microblog/uOAuth1.h"
#include "platform/uMicroblogAuth.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

constexpr long ConnectTimeoutSec = 10;
constexpr long TimeoutSec = 30;
constexpr int MaxAnswerBytes = 1 << 20;

struct THttpAnswer {
    long Status = 0;
    QByteArray Body;
    bool Ok() const { return Status >= 200 && Status < 300; }
};

bool OnThisMachine(const QString& Host) {
    // QUrl gives an IPv6 host without its brackets, so ::1 is compared bare.
    return Host == QLatin1String("127.0.0.1") || Host == QLatin1String("::1") ||
           Host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

// Tokens travel in these requests: only encrypted, or to this machine.
bool Allowed(const QUrl& Url) {
    if (!Url.isValid() || Url.host().isEmpty())
        return false;
    const QString scheme = Url.scheme().toLower();
    return scheme == QLatin1String("https") ||
           (scheme == QLatin1String("http") && OnThisMachine(Url.host()));
}

size_t Collect(char* Data, size_t Size, size_t Count, void* Answer) {
    auto* body = static_cast<QByteArray*>(Answer);
    const size_t bytes = Size * Count;
    // Returning fewer bytes than were offered makes curl fail the transfer. Post then leaves
    // Status at 0, so Ok() is false and the part already collected is not used.
    if (body->size() + qsizetype(bytes) > MaxAnswerBytes)
        return 0; // ends the transfer
    body->append(Data, qsizetype(bytes));
    return bytes;
}

// A signed POST: a form body, or (with a picture) the multipart fields status and pic.
THttpAnswer Post(const QUrl& Url, const QByteArray& Authorization, const QByteArray& Form,
                 const QString& Status = {}, const QString& ImageFile = {}) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    THttpAnswer answer;
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   curl_easy_cleanup);
    if (!curl)
        return answer;
    CURL* c = curl.get();
    const QByteArray url = Url.toEncoded();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Redirects are not followed, which is curl's default, so a 3xx answer counts as a failure and
    // the signed header goes only to the address the caller passed.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSec);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, TimeoutSec);
    // A proxy from the environment is not used for the local hosts that Allowed accepts without
    // encryption.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer.Body);

    const QByteArray authorization = "Authorization: " + Authorization;
    // The empty Expect header stops curl from waiting for a 100 Continue before it sends a larger
    // body.
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(curl_slist_append(nullptr, authorization.constData()), "Expect:"),
        curl_slist_free_all);
    const std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(
        ImageFile.isEmpty() ? nullptr : curl_mime_init(c), curl_mime_free);
    curl_slist* list = headers.get();
    const QByteArray status = Status.toUtf8();
    const QByteArray file = QFile::encodeName(ImageFile);
    const QByteArray type =
        QMimeDatabase().mimeTypeForFile(ImageFile, QMimeDatabase::MatchExtension).name().toUtf8();
    if (mime) {
        curl_mimepart* text = curl_mime_addpart(mime.get());
        curl_mime_name(text, "status");
        curl_mime_data(text, status.constData(), size_t(status.size()));
        curl_mime_type(text, "text/plain; charset=utf-8");
        curl_mimepart* pic = curl_mime_addpart(mime.get());
        curl_mime_name(pic, "pic");
        curl_mime_filedata(pic, file.constData());
        curl_mime_type(pic, type.constData());
        curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    } else {
        // Appending to a non-empty list returns the same head, so headers still owns and frees the
        // added entry.
        list = curl_slist_append(list, "Content-Type: application/x-www-form-urlencoded");
        // The size must be set before COPYPOSTFIELDS, which uses it to know how many bytes to
        // copy.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(Form.size()));
        curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, Form.constData());
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
    if (curl_easy_perform(c) == CURLE_OK)
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.Status);
    return answer;
}

QByteArray Sign(const QUrl& Url, const oauth1::TCredentials& Keys, const oauth1::TParams& Protocol,
                const oauth1::TParams& Body) {
    return oauth1::AuthorizationHeader("POST", Url, Keys, Protocol, Body, oauth1::NewNonce(),
                                       QDateTime::currentSecsSinceEpoch());
}

// The token pair of a token endpoint's form answer; false when the answer carries none.
bool TokenPair(const THttpAnswer& Answer, QString& Token, QString& Secret,
               bool NeedConfirmed = false) {
    if (!Answer.Ok())
        return false;
    const oauth1::TParams form = oauth1::ParseForm(Answer.Body.trimmed());
    // Both outputs are written before the checks below, so they may change even when the result is
    // false.
    Token = oauth1::Value(form, "oauth_token");
    Secret = oauth1::Value(form, "oauth_token_secret");
    // OAuth 1.0a has the service confirm the callback when it hands out the temporary token; the
    // access token answer has no such field, hence the flag.
    if (NeedConfirmed && oauth1::Value(form, "oauth_callback_confirmed") != QLatin1String("true"))
        return false;
    return !Token.isEmpty() && !Secret.isEmpty();
}

} // namespace

bool MicroblogService(TMicroblogService& Service) {
    const TIniFile ini(PathInfo().ConfigFile());
    const auto read = [&](const char* Key) {
        return ini.ReadString(QStringLiteral("Microblog"), QLatin1String(Key), QString()).trimmed();
    };
    QString api = read("Api");
    // A base ending in /v1// becomes /v1, so adding /oauth/authorize leaves a single slash between
    // them.
    while (api.endsWith(QLatin1Char('/')))
        api.chop(1);
    if (api.isEmpty())
        return false;
    const auto address = [&](const char* Key, const char* Path) {
        const QString value = read(Key);
        return QUrl(value.isEmpty() ? api + QLatin1String(Path) : value);
    };
    Service.RequestToken = address("RequestTokenUrl", "/oauth/request_token");
    Service.Authorize = address("AuthorizeUrl", "/oauth/authorize");
    Service.AccessToken = address("AccessTokenUrl", "/oauth/access_token");
    Service.Update = address("UpdateUrl", "/statuses/update");
    Service.Upload = address("UploadUrl", "/statuses/upload");
    for (const QUrl* url : {&Service.RequestToken, &Service.Authorize, &Service.AccessToken,
                            &Service.Update, &Service.Upload})
        if (!Allowed(*url))
            return false;
    return true;
}

bool GetUserToken(QWidget* Parent, const QString& AppKey, const QString& AppSecret, QString& Token,
                  QString& TokenSecret) {
    TMicroblogService service;
    if (!MicroblogService(service))
        return false;
    oauth1::TCredentials keys{AppKey, AppSecret, QString(), QString()};
    TMicroblogAuthWindow window(Parent);
    // Listening must come first: the callback address signed into the first request contains the
    // port.
    if (!window.Listen())
        return false;
    QString temporary;
    QString temporarySecret;
    const oauth1::TParams callback{{QStringLiteral("oauth_callback"), window.CallbackAddress()}};
    if (!TokenPair(Post(service.RequestToken, Sign(service.RequestToken, keys, callback, {}), {}),
                   temporary, temporarySecret, true))
        return false;
    window.SetToken(temporary);
    QByteArray page = service.Authorize.toEncoded();
    // An address that already has a query, such as /authorize?lang=zh, gets &oauth_token= and any
    // other gets ?oauth_token=. The parts are joined in encoded form and read by fromEncoded, so
    // the existing escapes are not encoded twice.
    page += (service.Authorize.hasQuery() ? "&oauth_token=" : "?oauth_token=") +
            oauth1::Encode(temporary);
    QString verifier;
    if (!window.Authorize(QUrl::fromEncoded(page), verifier))
        return false;
    // The exchange for the final token is signed with the temporary pair as well; the first
    // request had only the application's keys.
    keys.Token = temporary;
    keys.TokenSecret = temporarySecret;
    const oauth1::TParams confirm{{QStringLiteral("oauth_verifier"), verifier}};
    // Separate strings, because TokenPair may write before it fails; the caller's own change only
    // on success.
    QString token;
    QString secret;
    if (!TokenPair(Post(service.AccessToken, Sign(service.AccessToken, keys, confirm, {}), {}),
                   token, secret))
        return false;
    Token = token;
    TokenSecret = secret;
    return true;
}

bool SendWeibo(const QString& AppKey, const QString& AppSecret, const QString& Token,
               const QString& TokenSecret, const QString& Text, const QString& ImageFile) {
    TMicroblogService service;
    if (!MicroblogService(service) || Token.isEmpty())
        return false;
    const oauth1::TCredentials keys{AppKey, AppSecret, Token, TokenSecret};
    if (!ImageFile.isEmpty()) {
        if (!QFileInfo(ImageFile).isFile())
            return false;
        // OAuth 1 signs only form-encoded body fields, so a text sent as multipart stays out of
        // the signature.
        return Post(service.Upload, Sign(service.Upload, keys, {}, {}), {}, Text, ImageFile).Ok();
    }
    // The same form is both signed and sent; a difference between the two would make the service
    // reject the signature.
    const oauth1::TParams form{{QStringLiteral("status"), Text}};
    return Post(service.Update, Sign(service.Update, keys, {}, form), oauth1::FormText(form)).Ok();
}
