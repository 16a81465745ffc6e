/*
 * Gets pictures for a message box from an open-file dialog or from the screen. CaptureIntoMessage
 * notes the window's state, minimises the window if asked, then hands CaptureScreenArea a callback
 * that inserts the picture first and brings the window back second.
 */
#include "compose/ufrmComposePictures.h"

#include "platform/uCameraSubArea.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int HidePauseMs = 100;

} // namespace

QString AskPictureFile(QWidget* Parent) {
    // Both cases: the file system may tell them apart.
    return QFileDialog::getOpenFileName(
        Parent, QStringLiteral("选择图片"), QString(),
        QStringLiteral("图片文件 (*.png *.gif *.jpg *.jpeg *.bmp *.tif *.tiff *.ico *.emf *.wmf "
                       "*.PNG *.GIF *.JPG *.JPEG *.BMP *.TIF *.TIFF *.ICO *.EMF *.WMF)"));
}

TCaptureLibrary PlatformCaptureLibrary() {
    return {CameraSubArea, ClipboardImageAsJpeg};
}

void CaptureIntoMessage(QWidget* HideWindow, bool Hide, Qt::WindowStates& NowWindowState,
                        const TCaptureLibrary& Library,
                        const std::function<void(const TImageItem& ImageItem)>& Insert) {
    // The window can be destroyed while the nested loop below runs; the pointer then turns null
    // and the restore is skipped.
    const QPointer<QWidget> window = HideWindow;
    const bool hide = Hide && window;
    if (window)
        NowWindowState = window->windowState();
    if (hide) {
        window->showMinimized();
        // An event loop rather than a sleep: the minimising is still processed during these 100
        // ms, before the capture starts.
        QEventLoop pause;
        QTimer::singleShot(HidePauseMs, &pause, &QEventLoop::quit);
        pause.exec();
    }
    CaptureScreenArea(
        hide,
        [&](const std::optional<TImageItem>& ImageItem, bool HideMain) {
            if (ImageItem && Insert)
                Insert(*ImageItem);
            if (HideMain && window) {
                window->setWindowState(NowWindowState);
                window->show();
                window->repaint();
            }
        },
        Library);
}
