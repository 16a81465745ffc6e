/*
 * Runs FTP uploads, FTP command requests and HTTP downloads, one blocking transfer at a time, on a
 * single libcurl handle kept for the client's lifetime. Each request resets the handle, sets the
 * common options and then its own, performs, and resets again, because several options point to
 * locals of the running method. Data and progress pass through the static callbacks, which receive
 * their state as a user pointer. The transfer methods return an empty string for success and an
 * error text otherwise.
 */
#include "files/uCurlClient.h"

#include <QStringList>
#include <QUrl>
#include <curl/curl.h>
#include <mutex>

namespace {

constexpr long ConnectTimeoutSec = 15;
constexpr long AcceptTimeoutMs = 15000; // active mode: the server's data connection
// A transfer that moves less than one byte per second for a minute is given up.
constexpr long LowSpeedTimeSec = 60;

// Global setup has to happen once per process before any handle is made; call_once also makes
// clients constructed at the same time on other threads wait for it.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TUpload {
    const QByteArray* Data;
    qsizetype Offset = 0;
};

size_t ReadUpload(char* Buffer, size_t Size, size_t Count, void* User) {
    auto* up = static_cast<TUpload*>(User);
    // Hands over what fits or what is left. With 100000 bytes and a 65536-byte buffer the calls
    // return 65536, 34464 and then 0, which tells libcurl that the upload is complete.
    const qsizetype n = std::min<qsizetype>(qsizetype(Size * Count), up->Data->size() - up->Offset);
    memcpy(Buffer, up->Data->constData() + up->Offset, size_t(n));
    up->Offset += n;
    return size_t(n);
}

size_t Discard(char*, size_t Size, size_t Count, void*) {
    // Reporting the full size as consumed matters: any smaller number would make libcurl abort the
    // transfer with a write error.
    return Size * Count;
}

size_t WriteDownload(char* Buffer, size_t Size, size_t Count, void* User) {
    static_cast<QByteArray*>(User)->append(Buffer, qsizetype(Size * Count));
    return Size * Count;
}

// Tells XferInfo which of libcurl's two pairs of counters belongs to the transfer. Both the
// context and the callback it points to must outlive the perform call.
struct TProgressContext {
    const TCurlClient::TProgress* Progress;
    bool Upload;
};

int XferInfo(void* User, curl_off_t DlTotal, curl_off_t DlNow, curl_off_t UlTotal,
             curl_off_t UlNow) {
    const auto* context = static_cast<TProgressContext*>(User);
    // Without a callback the transfer simply goes on.
    if (!*context->Progress)
        return 0;
    const bool go = context->Upload ? (*context->Progress)(UlTotal, UlNow)
                                    : (*context->Progress)(DlTotal, DlNow);
    // A nonzero return makes libcurl abort, so a callback returning false cancels the transfer,
    // which then ends with an error text.
    return go ? 0 : 1;
}

// Options every transfer shares; `Error` receives libcurl's detailed message.
void CommonOptions(CURL* Curl, char* Error, TProgressContext* Context) {
    curl_easy_reset(Curl);
    // Keeps libcurl from using signals for timeouts, which do not mix with several threads.
    curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, Error);
    curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSec);
    curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_TIME, LowSpeedTimeSec);
    // Progress reporting is off by default, and XferInfo would not be called without this.
    curl_easy_setopt(Curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(Curl, CURLOPT_XFERINFOFUNCTION, XferInfo);
    curl_easy_setopt(Curl, CURLOPT_XFERINFODATA, Context);
}

QString Outcome(CURLcode Code, const char* Error) {
    if (Code == CURLE_OK)
        return QString();
    // The buffer starts zeroed and libcurl may leave it empty; the general text for the code then
    // stands in, so a failure still gives a message.
    const QString detail = QString::fromUtf8(Error).trimmed();
    return detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(Code)) : detail;
}

} // namespace

TCurlClient::TCurlClient() {
    GlobalInit();
    // May be null on failure; the transfer methods check for that before using the handle.
    FHandle = curl_easy_init();
}

TCurlClient::~TCurlClient() {
    curl_easy_cleanup(static_cast<CURL*>(FHandle));
}

QString TCurlClient::FtpUrl(const QString& Host, int Port, const QString& Path) {
    QStringList segments;
    // Each part is encoded on its own so that the slashes between them remain separators. "/in/a
    // b.txt" becomes "/in/a%20b.txt" here and "%2Fin/a%20b.txt" below, while "in/a.txt" stays
    // relative to the login folder.
    for (const QString& part : Path.split(u'/'))
        segments << QString::fromLatin1(QUrl::toPercentEncoding(part));
    // libcurl reads the first "/" after the host as a separator; "%2F" names the root itself.
    QString path = segments.join(u'/');
    if (Path.startsWith(u'/'))
        path = QStringLiteral("%2F") + path.mid(1);
    // A colon in the host means an IPv6 address, which needs brackets to keep it apart from the
    // port.
    const QString host = Host.contains(u':') ? u'[' + Host + u']' : Host;
    return QStringLiteral("ftp://") + host + u':' + QString::number(Port) + u'/' + path;
}

// The texts an FTP request's options point to; they live until the request ends.
struct TFtpTexts {
    QByteArray Url;
    QByteArray User;
    QByteArray Pwd;
};

// Login and data connection options of every FTP request.
void FtpOptions(CURL* Curl, const TCurlClient::TFtpTarget& Target, const TFtpTexts& Texts) {
    curl_easy_setopt(Curl, CURLOPT_URL, Texts.Url.constData());
    curl_easy_setopt(Curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(Curl, CURLOPT_USERNAME, Texts.User.constData());
    curl_easy_setopt(Curl, CURLOPT_PASSWORD, Texts.Pwd.constData());
    // A null pointer selects passive mode; "-" selects active mode with the address libcurl picks
    // itself.
    curl_easy_setopt(Curl, CURLOPT_FTPPORT, Target.Passive ? nullptr : "-");
    curl_easy_setopt(Curl, CURLOPT_ACCEPTTIMEOUT_MS, AcceptTimeoutMs);
    // With the retry option libcurl creates a folder it cannot enter and then tries to enter it
    // again.
    curl_easy_setopt(Curl, CURLOPT_FTP_CREATE_MISSING_DIRS,
                     Target.CreateFolders ? long(CURLFTP_CREATE_DIR_RETRY) : 0L);
    // Binary transfer, so the server does not convert line ends.
    curl_easy_setopt(Curl, CURLOPT_TRANSFERTEXT, 0L);
}

QString TCurlClient::FtpStore(const TFtpTarget& Target, const QByteArray& Data,
                              const TProgress& Progress) {
    auto* curl = static_cast<CURL*>(FHandle);
    if (!curl)
        return QStringLiteral("libcurl is not available");
    char error[CURL_ERROR_SIZE] = {};
    TProgressContext context{&Progress, true};
    CommonOptions(curl, error, &context);
    const TFtpTexts texts{FtpUrl(Target.Host, Target.Port, Target.Path).toUtf8(),
                          Target.UserName.toUtf8(), Target.UserPwd.toUtf8()};
    FtpOptions(curl, Target, texts);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    TUpload upload{&Data};
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    // The size is announced in advance, so libcurl can tell a transfer that ended short from a
    // complete one.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(Data.size()));
    const CURLcode code = curl_easy_perform(curl);
    // The handle outlives this call, so it must drop its pointers to the error buffer, context and
    // upload state. Resetting keeps open connections, which a following request can reuse.
    curl_easy_reset(curl);
    return Outcome(code, error);
}

QString TCurlClient::FtpNoData(const TFtpTarget& Target, const QStringList& Commands,
                               bool* NotFound) {
    if (NotFound)
        *NotFound = false;
    auto* curl = static_cast<CURL*>(FHandle);
    if (!curl)
        return QStringLiteral("libcurl is not available");
    char error[CURL_ERROR_SIZE] = {};
    // An empty callback: XferInfo sees it and lets the request continue.
    const TProgress none;
    TProgressContext context{&none, false};
    CommonOptions(curl, error, &context);
    const TFtpTexts texts{FtpUrl(Target.Host, Target.Port, Target.Path).toUtf8(),
                          Target.UserName.toUtf8(), Target.UserPwd.toUtf8()};
    FtpOptions(curl, Target, texts);
    // No file content is fetched; the request exists for its login, folder change and commands.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    // What libcurl reports of a file it does not fetch would otherwise go to stdout.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Discard);
    curl_slist* commands = nullptr; // the list keeps copies of the texts
    for (const QString& command : Commands)
        commands = curl_slist_append(commands, command.toUtf8().constData());
    // These commands run after the transfer stage, thus once libcurl has entered the target's
    // folder. libcurl keeps only the pointer to the list, so it is freed after the perform and the
    // reset.
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, commands);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_reset(curl);
    curl_slist_free_all(commands);
    // Lets the caller tell a missing file from other failures; the returned text is still an error
    // in that case.
    if (NotFound)
        *NotFound = code == CURLE_REMOTE_FILE_NOT_FOUND;
    return Outcome(code, error);
}

QString TCurlClient::HttpGet(const QString& Url, QByteArray& Data, const TProgress& Progress) {
    auto* curl = static_cast<CURL*>(FHandle);
    if (!curl)
        return QStringLiteral("libcurl is not available");
    Data.clear();
    char error[CURL_ERROR_SIZE] = {};
    TProgressContext context{&Progress, false};
    CommonOptions(curl, error, &context);
    const QByteArray url = Url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Turns a status of 400 or above into a failure, so a server's error page is not returned as
    // the file.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteDownload);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &Data);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_reset(curl);
    // A broken transfer may already have appended some bytes; clearing them leaves the caller with
    // the whole body or nothing.
    if (code != CURLE_OK)
        Data.clear();
    return Outcome(code, error);
}
