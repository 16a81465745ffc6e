/*
 * Converts between paths under the images folder and addresses in the pane's own scheme. Both
 * directions start from the same root and compare text only, so neither checks that the file
 * exists.
 */
#include "render/uLocalImageUrl.h"

#include "shell/uPathInfo.h"

#include <QDir>

const char* const LocalImageScheme = "vximg";

namespace {

// The images folder without creating it: building an address must stay cheap.
QString ImagesRoot() {
    return QDir::cleanPath(QDir(PathInfo().BinPath() + QLatin1String("images")).absolutePath());
}

} // namespace

QString LocalImageUrl(const QString& LocalPath) {
    const QString root = ImagesRoot();
    const QString path = QDir::cleanPath(QDir(LocalPath).absolutePath());
    // The added '/' keeps a sibling such as "images2" from passing as the folder.
    if (path != root && !path.startsWith(root + QLatin1Char('/')))
        return QString();
    QString relative = path.mid(root.size());
    if (LocalPath.endsWith(u'/') && !relative.endsWith(u'/'))
        relative += u'/';
    if (relative.isEmpty())
        relative = QStringLiteral("/");
    QUrl url;
    url.setScheme(QLatin1String(LocalImageScheme));
    url.setPath(relative);
    return url.toString(QUrl::FullyEncoded);
}

QString LocalImageFile(const QUrl& Url) {
    if (Url.scheme() != QLatin1String(LocalImageScheme))
        return QString();
    // cleanPath first resolves inner steps, so "/face/../a.Gif" becomes "/a.Gif"; a remaining
    // "/.." or the bare root gives an empty result.
    const QString relative = QDir::cleanPath(QLatin1Char('/') + Url.path());
    if (relative.contains(QLatin1String("/..")) || relative == QLatin1String("/"))
        return QString();
    return ImagesRoot() + relative;
}
