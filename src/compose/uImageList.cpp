/*
 * Keeps the pictures of one message until it is sent, writes their list as JSON and passes
 * received pictures on to the panes. Each method of the list takes the same lock for its whole
 * run.
 */
#include "compose/uImageList.h"

#include "link/uTransferNames.h"
#include "link/uWireJson.h"
#include "render/uClientFuns.h"
#include "render/uHtmlPane.h"

#include <QFileInfo>

QString SavedPictureName(const TImageItem& ImageItem) {
    return Md5SaveName(ImageItem.Md5, ImageItem.ImgFile);
}

void TImageList::Add(const TImageItem& ImageItem) {
    QMutexLocker lock(&FLock);
    FImageList.push_back(ImageItem);
}

void TImageList::ClearImageList() {
    QMutexLocker lock(&FLock);
    FImageList.clear();
}

int TImageList::Count() const {
    QMutexLocker lock(&FLock);
    return int(FImageList.size());
}

QString TImageList::BuildImageData(const QString& MemoText, const TUpload& Upload) const {
    QMutexLocker lock(&FLock);
    wire::TJsonArrayWriter list;
    for (const TImageItem& item : FImageList) {
        // A picture whose code was deleted from the text stays in the list but is neither named
        // nor uploaded.
        if (!QFileInfo(item.ImgFile).isFile() || !MemoText.contains(ImgCode(item.Md5)))
            continue;
        const QString saveName = SavedPictureName(item);
        list.AddRaw(wire::TJsonWriter().Add("filename", saveName).Text());
        // The lock is still held here, so Upload must not call back into this list.
        if (Upload)
            Upload(saveName, item.ImgFile);
    }
    return wire::TJsonWriter().AddRaw("imagelist", list.Text()).Text();
}

bool LoadCustomImage(const QList<THtmlPane*>& Panes, const QString& ImageWebRoot,
                     const QString& vMd5FileName) {
    if (!IsMd5SaveName(vMd5FileName, true))
        return false;
    // The name without its last extension is the digest by which a pane finds the waiting picture.
    const QString id = QFileInfo(vMd5FileName).completeBaseName();
    for (THtmlPane* pane : Panes)
        if (pane)
            pane->ShowLoadedImage(id, ImageWebRoot + vMd5FileName);
    // True means the name was valid, not that a pane held the picture.
    return true;
}
