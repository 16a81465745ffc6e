#include "backoffice/uExpertPhoto.h"

#include "link/uLoginValues.h"
#include "shell/uAppConfig.h"

#include <QFileInfo>
#include <QUrl>

namespace {

const QString StandInPhoto = QStringLiteral("expert.jpg");

// Deletes `Name` when it is on the server; a name that cannot be a file of the folder is none.
QString DeleteIfThere(TFtpSession& Ftp, const QString& Name) {
    // An unusable name counts as success, so a record with no proper photo name does not stop the
    // deletion of the rows after it.
    if (!TFtpSession::PlainName(Name))
        return QString();
    bool there = false;
    QString error = Ftp.Exists(Name, &there);
    if (error.isEmpty() && there)
        error = Ftp.Delete(Name);
    return error;
}

} // namespace

TFtpAccount ExpertFtpAccount(const TLoginValues& User) {
    TFtpAccount account;
    // Without a configured server host the account points at the local machine.
    account.Host = ServerHost.isEmpty() ? QStringLiteral("127.0.0.1") : ServerHost;
    account.Port = User.ExpertFtpPort;
    account.User = User.ExpertFtpUser;
    account.Password = User.ExpertFtpPwd;
    return account;
}

QString ExpertWebSite() {
    return TAppConfig().WebSite;
}

QString ExpertPhotoName(const QVariant& No, const QString& File) {
    // Only the part after the last dot counts: No 17 with "a.b.png" gives "17.png", and a file
    // without an extension gives "17" with no dot.
    const QString suffix = QFileInfo(File).suffix();
    return No.toString() + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

QString ExpertPhotoSizeMessage(qint64 Size) {
    if (Size <= ExpertPhotoLimit)
        return QString();
    return QStringLiteral("图片文件大小不能超过 ") + QString::number(ExpertPhotoLimit / 1024) +
           QStringLiteral("K！");
}

QString ExpertPageName(const QString& OperId) {
    return OperId + QStringLiteral(".html");
}

QString ExpertPageHtml(const QString& WebSite, const QString& OperId, const QString& Photo) {
    QString page = QStringLiteral("<html><head><a id='roomurl' target=_blank href=") + WebSite +
                   QStringLiteral("/hudong.asp?pid=") + OperId +
                   QStringLiteral("><img id='exp' border=0 src=[#img*] width=128 height=128/>"
                                  "</a></head></html>");
    // The photo goes in as a bare name, which a browser resolves against the page's own folder;
    // UpdatePhoto stores both files in the same one.
    return page.replace(QStringLiteral("[#img*]"), Photo, Qt::CaseInsensitive);
}

QString ExpertPhotoView(const QString& WebSite, const QString& Photo) {
    const QString name = Photo.isEmpty() ? StandInPhoto : Photo;
    // Percent-encoding leaves plain ASCII without spaces, so the name fits the unquoted attribute:
    // "a b.jpg" becomes "a%20b.jpg".
    return QStringLiteral("<img src=") + WebSite + QLatin1Char('/') + ExpertFolder +
           QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(name)) +
           QStringLiteral(" width=128 height=128 />");
}

QString TExpertFiles::UpdatePhoto(const QString& OperId, const QString& OldPhoto,
                                  const QString& NewPhoto, const QByteArray& Data,
                                  const QString& WebSite) const {
    TFtpSession ftp(FAccount, ExpertFolder);
    QString error = ftp.Open(true);
    // Going from "17.jpg" to "17.png" would leave the old file behind; with equal names the upload
    // below uses the same name.
    if (error.isEmpty() && OldPhoto != NewPhoto)
        error = DeleteIfThere(ftp, OldPhoto);
    const QString page = ExpertPageName(OperId);
    bool pageThere = false;
    if (error.isEmpty())
        error = ftp.Exists(page, &pageThere);
    if (error.isEmpty() && !pageThere)
        error = ftp.Store(page, ExpertPageHtml(WebSite, OperId, NewPhoto).toUtf8());
    if (error.isEmpty())
        error = ftp.Store(NewPhoto, Data);
    return error;
}

QString TExpertFiles::Delete(const QList<TExpertFilesRow>& Rows,
                             const std::function<QString(const QVariant& No)>& DeleteRecord) const {
    TFtpSession ftp(FAccount, ExpertFolder);
    QString error = ftp.Open();
    for (const TExpertFilesRow& row : Rows) {
        // The record goes before its files, so when its deletion fails the photo and page are
        // still there. A failed Open also lands here: the first row skips every step and leaves
        // the loop.
        if (error.isEmpty())
            error = DeleteRecord(row.No);
        if (error.isEmpty())
            error = DeleteIfThere(ftp, row.Photo);
        // An empty id would make the page name just ".html", which belongs to no expert.
        if (error.isEmpty() && !row.OperId.isEmpty())
            error = DeleteIfThere(ftp, ExpertPageName(row.OperId));
        if (!error.isEmpty())
            break;
    }
    return error;
}
