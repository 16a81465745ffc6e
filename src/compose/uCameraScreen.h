#pragma once

// Screen capture into a message: the capture library picks an area and puts it on the clipboard,
// the picture is saved as a JPEG file in the installation's capture folder under a new GUID name,
// and the caller gets it as a picture item. The main window empties the folder when it closes.

#include "link/DataUnit.h"

#include <QByteArray>
#include <functional>
#include <optional>

// What the capture needs from the platform (platform/uCameraSubArea.h in the program).
struct TCaptureLibrary {
    std::function<int()> CameraSubArea;        // 1: a picture is on the clipboard
    std::function<QByteArray()> ClipboardJpeg; // the clipboard's picture as JPEG bytes
};

// The item, or none when the capture was cancelled or failed, and the hide flag passed in.
using TCaptureCallback =
    std::function<void(const std::optional<TImageItem>& ImageItem, bool HideMain)>;

void CaptureScreenArea(bool HideMain, const TCaptureCallback& Callback,
                       const TCaptureLibrary& Library);

// A picture pasted into a message: saved in the capture folder under its digest with ".jpg";
// none when it cannot be written.
std::optional<TImageItem> SavePastedPicture(const QByteArray& Jpeg);
