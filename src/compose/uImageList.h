#pragma once

// The pictures inserted into a message being written (room window, conversation window), what
// is sent with the message, and the swap of a waiting picture for the uploaded one on receipt.
// The list is lock-protected: the uploads it starts hand the files over to worker threads.

#include "link/DataUnit.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <functional>
#include <vector>

class THtmlPane;

// The picture's name on the server: its digest followed by the local file's extension.
QString SavedPictureName(const TImageItem& ImageItem);

class TImageList {
public:
    using TUpload = std::function<void(const QString& SaveName, const QString& ImgFile)>;

    void Add(const TImageItem& ImageItem);
    // After a message is sent, and when its window closes.
    void ClearImageList();
    int Count() const;

    // The picture list text ("imagelist" array, possibly empty) of a message with `MemoText`:
    // every picture, in insertion order, whose file still exists and whose code is still in the
    // text. Each listed picture is handed to `Upload`; pictures left out are not uploaded.
    QString BuildImageData(const QString& MemoText, const TUpload& Upload) const;

private:
    mutable QMutex FLock;
    std::vector<TImageItem> FImageList;
};

// Points the waiting picture (the element named by the digest) of each pane at the uploaded
// picture under `ImageWebRoot` and scrolls that pane to the bottom; panes without it are left
// alone. A name that is not a digest with an extension changes nothing and gives false.
bool LoadCustomImage(const QList<THtmlPane*>& Panes, const QString& ImageWebRoot,
                     const QString& vMd5FileName);
