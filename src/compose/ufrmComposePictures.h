#pragma once

// The picture tools that the message boxes of rooms and conversations share: the open-picture
// dialog, the platform's capture library and a capture that hides a window meanwhile.

#include "compose/uCameraScreen.h"

#include <QString>
#include <Qt>
#include <functional>

class QWidget;

// The open-picture dialog (PNG, GIF, JPEG, BMP, TIFF, ICO, EMF, WMF); empty when cancelled.
QString AskPictureFile(QWidget* Parent);
// The capture library of the platform.
TCaptureLibrary PlatformCaptureLibrary();
// A screen capture for a message box: remembers the state of `HideWindow` in `NowWindowState`;
// with `Hide` minimises it for the capture and restores it afterwards, whether a picture was
// taken or not. `Insert` gets the picture.
void CaptureIntoMessage(QWidget* HideWindow, bool Hide, Qt::WindowStates& NowWindowState,
                        const TCaptureLibrary& Library,
                        const std::function<void(const TImageItem& ImageItem)>& Insert);
