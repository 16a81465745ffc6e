/*
 * Turns JPEG bytes, from a screen capture or a paste, into a file in the capture folder and an
 * item naming it. Both ways end in SavePicture and differ only in where the bytes and the file
 * name come from.
 */
#include "compose/uCameraScreen.h"

#include "link/uTransferNames.h"
#include "render/uClientFuns.h"
#include "shell/uPathInfo.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

std::optional<TImageItem> SavePicture(const QByteArray& Jpeg, const QString& BaseName) {
    if (Jpeg.isEmpty())
        return std::nullopt;
    const QString path = PathInfo().CutScreenPath() + BaseName + QStringLiteral(".jpg");
    QFile file(path);
    // A short write counts as failure, and the partial file is removed.
    if (!file.open(QIODevice::WriteOnly) || file.write(Jpeg) != Jpeg.size()) {
        file.remove();
        return std::nullopt;
    }
    // Closing first puts the buffered bytes on disk, so the digest covers the whole file.
    file.close();
    TImageItem item;
    item.ImgFile = path;
    item.Md5 = FileMd5(path);
    if (item.Md5.isEmpty())
        return std::nullopt;
    return item;
}

std::optional<TImageItem> Capture(const TCaptureLibrary& Library) {
    if (!Library.CameraSubArea || !Library.ClipboardJpeg || Library.CameraSubArea() != 1)
        return std::nullopt;
    return SavePicture(Library.ClipboardJpeg(), NewGuidStr());
}

} // namespace

void CaptureScreenArea(bool HideMain, const TCaptureCallback& Callback,
                       const TCaptureLibrary& Library) {
    // The callback also runs without an item, so the caller can act on HideMain after a cancelled
    // capture.
    const std::optional<TImageItem> item = Capture(Library);
    if (Callback)
        Callback(item, HideMain);
}

// Pasting the same bytes again reuses the same file name.
std::optional<TImageItem> SavePastedPicture(const QByteArray& Jpeg) {
    return SavePicture(
        Jpeg, QString::fromLatin1(QCryptographicHash::hash(Jpeg, QCryptographicHash::Md5).toHex()));
}
