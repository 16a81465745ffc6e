/*
 * Turns each request into a target for one client, which is made on first use and again after
 * Close. Requests on the folder pass an empty name; requests on a file first check the name and
 * return a refusal without contacting the server.
 */
#include "files/uFtpSession.h"

#include <QRegularExpression>

TFtpSession::TFtpSession(const TFtpAccount& Account, const QString& Folder)
    : FAccount(Account)
    , FFolder(Folder) {}

TFtpSession::~TFtpSession() = default;

// The second pattern turns away "." and "..", which the first accepts but which name folders;
// "a..b" is still allowed.
bool TFtpSession::PlainName(const QString& Name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]+$"));
    static const QRegularExpression dots(QStringLiteral("^\\.+$"));
    return plain.match(Name).hasMatch() && !dots.match(Name).hasMatch();
}

TCurlClient::TFtpTarget TFtpSession::Target(const QString& Name) const {
    TCurlClient::TFtpTarget target;
    target.Host = FAccount.Host;
    target.Port = FAccount.Port;
    target.UserName = FAccount.User;
    target.UserPwd = FAccount.Password;
    target.Passive = FAccount.Passive;
    // An empty name leaves a trailing "/", which makes the client stop at the folder and ask for
    // no file size.
    target.Path = FFolder + QLatin1Char('/') + Name;
    return target;
}

QString TFtpSession::Refuse(const QString& Name) const {
    return QStringLiteral("文件名不正确：") + Name;
}

TCurlClient& TFtpSession::Client() {
    if (!FClient)
        FClient = std::make_unique<TCurlClient>();
    return *FClient;
}

QString TFtpSession::Open(bool Create) {
    TCurlClient::TFtpTarget target = Target(QString());
    target.CreateFolders = Create;
    return Client().FtpNoData(target, {});
}

QString TFtpSession::Exists(const QString& Name, bool* Exists) {
    *Exists = false;
    if (!PlainName(Name))
        return Refuse(Name);
    bool missing = false;
    const QString error = Client().FtpNoData(Target(Name), {}, &missing);
    // A missing file is an answer and not a failure, so its error text is dropped. Other errors
    // leave the flag false too: check the returned text before the flag.
    if (missing)
        return QString();
    *Exists = error.isEmpty();
    return error;
}

QString TFtpSession::Delete(const QString& Name) {
    if (!PlainName(Name))
        return Refuse(Name);
    // The target is the folder, so the command runs inside it and takes the bare name.
    return Client().FtpNoData(Target(QString()), {QStringLiteral("DELE ") + Name});
}

QString TFtpSession::Store(const QString& Name, const QByteArray& Data) {
    if (!PlainName(Name))
        return Refuse(Name);
    return Client().FtpStore(Target(Name), Data, {});
}

void TFtpSession::Close() {
    FClient.reset();
}
