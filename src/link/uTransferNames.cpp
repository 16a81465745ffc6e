/*
 * Builds the content-based names of uploaded files, checks such names and cuts the folder off a
 * path.
 */
#include "link/uTransferNames.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QString FileMd5(const QString& FileName) {
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    // A read error midway gives an empty result, not the hash of a partial file.
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

QString Md5SaveName(const QString& Md5, const QString& LocalFile) {
    // The folder goes first so that its dots do not count. Only the last extension is kept:
    // "a.tar.gz" gives "gz".
    const QString suffix = QFileInfo(FileNamePart(LocalFile)).suffix();
    return suffix.isEmpty() ? Md5 : Md5 + QLatin1Char('.') + suffix;
}

bool IsMd5SaveName(const QString& Name, bool NeedExtension) {
    static const QRegularExpression optional(
        QStringLiteral("^[0-9a-f]{32}(\\.[A-Za-z0-9]{1,10})?$"));
    static const QRegularExpression needed(QStringLiteral("^[0-9a-f]{32}\\.[A-Za-z0-9]{1,10}$"));
    return (NeedExtension ? needed : optional).match(Name).hasMatch();
}

QString FileNamePart(const QString& Path) {
    // Without a separator both searches give -1, so the cut starts at 0 and the whole text is
    // returned.
    const qsizetype cut = std::max(Path.lastIndexOf(u'/'), Path.lastIndexOf(u'\\'));
    return Path.mid(cut + 1);
}
