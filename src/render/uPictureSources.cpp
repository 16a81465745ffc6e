#include "render/uPictureSources.h"

namespace {

bool IsAuthorityChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'.' || c == u'-' || c == u':' || c == u'[' || c == u']';
}

// The address as QUrl and the browser both read it, or an invalid QUrl. Only plain ASCII
// without blanks or back slashes, and an authority of host and port alone: the forms on which
// the two parsers could disagree never get as far as the comparison.
QUrl ParseWebAddress(const QString& Address) {
    qsizetype start = 0;
    if (Address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        start = 7;
    else if (Address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        start = 8;
    else
        return QUrl();
    for (QChar c : Address) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F || c == u'\\')
            return QUrl();
    }
    qsizetype end = start;
    while (end < Address.size() && IsAuthorityChar(Address.at(end)))
        ++end;
    if (end == start || (end < Address.size() && !QStringView(u"/?#").contains(Address.at(end))))
        return QUrl();
    const QUrl url(Address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    const QString decoded = url.path(QUrl::FullyDecoded);
    if (decoded.contains(u'\\'))
        return QUrl();
    for (QStringView segment : QStringView(decoded).split(u'/')) {
        if (segment == u"." || segment == u"..")
            return QUrl();
    }
    return url;
}

int EffectivePort(const QUrl& Url) {
    return Url.port(Url.scheme() == QLatin1String("https") ? 443 : 80);
}

QString EncodedPath(const QUrl& Url) {
    const QString path = Url.path(QUrl::FullyEncoded);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

TPictureSources& Current() {
    static TPictureSources sources;
    return sources;
}

} // namespace

TPictureSources::TPictureSources(const QStringList& WebRoots) {
    for (const QString& root : WebRoots) {
        QUrl url = ParseWebAddress(root.trimmed());
        if (!url.isValid())
            continue;
        // A root names a folder: its path ends on a segment boundary.
        QString path = EncodedPath(url);
        if (!path.endsWith(u'/'))
            path += u'/';
        url.setPath(path, QUrl::StrictMode);
        url.setQuery(QString());
        url.setFragment(QString());
        FRoots += url;
    }
}

bool TPictureSources::Allows(const QString& Address) const {
    if (FRoots.isEmpty())
        return false;
    const QUrl url = ParseWebAddress(Address);
    if (!url.isValid())
        return false;
    const QString path = EncodedPath(url);
    for (const QUrl& root : FRoots) {
        if (url.scheme() == root.scheme() && url.host() == root.host() &&
            EffectivePort(url) == EffectivePort(root) && path.startsWith(EncodedPath(root)))
            return true;
    }
    return false;
}

void SetPictureSources(const TPictureSources& Sources) {
    Current() = Sources;
}

const TPictureSources& PictureSources() {
    return Current();
}
