/*
 * Runs the demo FTP server for tests and talks to it through libcurl. Building a TDemoFtp starts
 * the script over a fresh temporary root, with the upload key and the staff account in its
 * environment. Token() signs with that same key unless told otherwise. FtpStore() and
 * FtpCommands() need just a port and a login, and each call opens and closes a connection of its
 * own.
 */
#include "DemoFtp.h"

#include "uSignedToken.h"

#include <QDateTime>
#include <curl/curl.h>

const QByteArray TDemoFtp::UploadKey = QByteArrayLiteral("upload-key-of-the-tests");
const QString TDemoFtp::StaffUser = QStringLiteral("expert");
const QString TDemoFtp::StaffPassword = QStringLiteral("staff-pw");

TDemoFtp::TDemoFtp() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FTP_UPLOAD_KEY"), QString::fromLatin1(UploadKey));
    env.insert(QStringLiteral("FTP_STAFF_USER"), StaffUser);
    env.insert(QStringLiteral("FTP_STAFF_PASSWORD"), StaffPassword);
    FStarted =
        FProcess.Start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(VX_DEMO_FTPD), FRoot.path(), QStringLiteral("0")}, env);
}

QString TDemoFtp::Token(const QString& user, qint64 expiresAt, const QByteArray& key) {
    // Zero stands for one hour from now; a time in the past gives an expired token.
    if (expiresAt == 0)
        expiresAt = QDateTime::currentSecsSinceEpoch() + 3600;
    return signedtoken::Make(key, QStringLiteral("ftp"), user, expiresAt);
}

namespace {

size_t ReadFrom(char* buffer, size_t size, size_t count, void* source) {
    // libcurl calls this until it returns 0, which ends the upload. With 5 bytes left and room for
    // 3, it hands over 3, then 2, then 0.
    auto* data = static_cast<QByteArray*>(source);
    const size_t n = std::min(size * count, size_t(data->size()));
    memcpy(buffer, data->constData(), n);
    data->remove(0, qsizetype(n));
    return n;
}

CURL* Open(int port, const QString& user, const QString& password, const QString& path) {
    CURL* curl = curl_easy_init();
    // "%2F" names the root itself, as the client addresses it.
    const QByteArray url =
        (QStringLiteral("ftp://127.0.0.1:%1/").arg(port) + QLatin1String("%2F") + path).toUtf8();
    // libcurl copies string options, so these temporaries may go at once.
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.toUtf8().constData());
    return curl;
}

} // namespace

bool FtpStore(int port, const QString& user, const QString& password, const QString& path,
              QByteArray data) {
    CURL* curl = Open(port, user, password, path);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(data.size()));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadFrom);
    curl_easy_setopt(curl, CURLOPT_READDATA, &data);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return result == CURLE_OK;
}

bool FtpCommands(int port, const QString& user, const QString& password,
                 const QStringList& commands) {
    CURL* curl = Open(port, user, password, QString());
    QList<QByteArray> texts;
    curl_slist* list = nullptr;
    for (const QString& command : commands) {
        texts << command.toUtf8();
        list = curl_slist_append(list, texts.last().constData());
    }
    // libcurl does not copy the list, so it is freed only after the transfer. A refused command
    // makes the whole call fail.
    curl_easy_setopt(curl, CURLOPT_QUOTE, list);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    const CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return result == CURLE_OK;
}
