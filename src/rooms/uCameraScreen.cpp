/*
 * Takes a screen area through the library's two functions, saves it as a file and reports the
 * result to the callback.
 */
#include "rooms/uCameraScreen.h"

#include "files/uTransferNames.h"
#include "render/uClientFuns.h"
#include "shell/uPathInfo.h"

#include <QFile>

namespace {

std::optional<TImageItem> Capture(const TCaptureLibrary& Library) {
    // Any answer other than 1 ends the capture before the clipboard is read.
    if (!Library.CameraSubArea || !Library.ClipboardJpeg || Library.CameraSubArea() != 1)
        return std::nullopt;
    const QByteArray jpeg = Library.ClipboardJpeg();
    if (jpeg.isEmpty())
        return std::nullopt;
    const QString path = PathInfo().CutScreenPath() + NewGuidStr() + QStringLiteral(".jpg");
    QFile file(path);
    // A short write counts as failure, and the partial file is removed.
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size()) {
        file.remove();
        return std::nullopt;
    }
    // Closing flushes the buffered bytes, so the digest covers the whole file.
    file.close();
    TImageItem item;
    item.ImgFile = path;
    item.Md5 = FileMd5(path);
    if (item.Md5.isEmpty())
        return std::nullopt;
    return item;
}

} // namespace

void CaptureScreenArea(bool HideMain, const TCaptureCallback& Callback,
                       const TCaptureLibrary& Library) {
    // The callback also runs without an item, so the caller can undo its hiding.
    const std::optional<TImageItem> item = Capture(Library);
    if (Callback)
        Callback(item, HideMain);
}
