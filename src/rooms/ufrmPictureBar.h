#pragma once

// The emoticon and picture tools of a message box, shared by the room window and the
// conversation window: "发送表情" (the emoticon picker), "选择图片" (a picture file) and
// "屏幕截图" with its "↓" menu ("不隐藏当前窗口" / "隐藏当前窗口"). Pictures are kept in
// ImageList until the message is sent; BuildImageData lists the ones still in the text and
// starts their uploads through the main window.

#include "files/uFtpClientThread.h"
#include "rooms/uCameraScreen.h"
#include "rooms/uImageList.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QAction;
class QMenu;
class QToolButton;
class QPushButton;

// A screen capture for a message box: remembers the state of `HideWindow` in `NowWindowState`;
// with `Hide` minimises it for the capture and restores it afterwards, whether a picture was
// taken or not. `Insert` gets the picture.
void CaptureIntoMessage(QWidget* HideWindow, bool Hide, Qt::WindowStates& NowWindowState,
                        const TCaptureLibrary& Library,
                        const std::function<void(const TImageItem& ImageItem)>& Insert);
// The open-picture dialog (PNG, GIF, JPEG, BMP, TIFF, ICO, EMF, WMF); empty when cancelled.
QString AskPictureFile(QWidget* Parent);
// The capture library of the platform.
TCaptureLibrary PlatformCaptureLibrary();

class TfrmPictureBar : public QWidget {
    Q_OBJECT
public:
    // `Memo` receives the codes; `HideWindow` is the window minimised while "隐藏当前窗口" is
    // ticked, its state remembered in `NowWindowState` and restored after the capture.
    TfrmPictureBar(QWidget* Memo, QWidget* HideWindow, Qt::WindowStates& NowWindowState,
                   QWidget* Parent = nullptr);

    // Adds the picture to ImageList and inserts its code at the caret.
    void InsertImage(const TImageItem& ImageItem);
    // The picture list of the message now in the box; starts an upload for each listed picture
    // (rooms: UT_RoomImg with the room; conversations: UT_ImImg with the peer).
    QString BuildImageData(TUploadType UploadType, int RoomID, const QString& UserID);
    void ClearImageList() { ImageList.ClearImageList(); }

    void OpenImage();
    void CutScreen();

    TImageList ImageList;
    QPushButton* BtnMesFace;
    QPushButton* BtnOPenImg;
    QPushButton* BtnCutScreen;
    QToolButton* BtnCutScreenMenu;
    QMenu* PpMenuCutScreen;
    QAction* mnNoHide; // "不隐藏当前窗口"
    QAction* mnHide;   // "隐藏当前窗口"

    // The picture file chooser and the capture library; tests replace them.
    std::function<QString(QWidget* Parent)> ChoosePictureFile;
    TCaptureLibrary CaptureLibrary;

private:
    QPointer<QWidget> FMemo;
    QPointer<QWidget> FHideWindow;
    Qt::WindowStates& FNowWindowState;
};
