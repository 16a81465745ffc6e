#pragma once

// The emoticon, picture and screen-capture tools of the message boxes. The room window gets them
// through its features (RegisterRoomPictureFeatures): each room keeps the pictures inserted into
// its message until it is sent, lists the ones still in the text with the message and uploads
// them through the main window. The conversation window uses the picker, the picture dialog and
// the capture (compose/) with a picture list of its own.

#include "compose/uCameraScreen.h"
#include "compose/uImageList.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QMenu;
class QWidget;
class TfrmChat;

class TRoomPictures : public QObject {
    Q_OBJECT
public:
    // The room's tools, made with the first use.
    static TRoomPictures& Of(TfrmChat& Room);

    // What the rooms' pictures need of the main window, which sets it while it exists: the
    // window minimised for a capture (else the room's own) and the upload of a room's picture.
    struct THost {
        std::function<QWidget*()> CaptureWindow;
        std::function<void(int RoomID, const QString& SaveName, const QString& File)> Upload;
    };
    static THost& Host();

    // Adds the picture to ImageList and inserts its code at the message box's caret.
    void InsertImage(const TImageItem& ImageItem);
    void ShowFace();
    void OpenImage();
    // Captures with the ticked option of the "↓" menu; the main window is the one hidden.
    void CutScreen();
    void ShowCutScreenMenu();
    // The picture list of the message now in the box; starts an upload for each listed picture.
    QString BuildImageData();

    TImageList ImageList;
    QMenu* PpMenuCutScreen;
    QAction* mnNoHide; // "不隐藏当前窗口"
    QAction* mnHide;   // "隐藏当前窗口"
    // The picture file chooser and the capture library; tests replace them.
    std::function<QString(QWidget* Parent)> ChoosePictureFile;
    TCaptureLibrary CaptureLibrary;

private:
    explicit TRoomPictures(TfrmChat& Room);

    TfrmChat& FRoom;
};

// Gives the room window its emoticon, picture and capture features.
void RegisterRoomPictureFeatures();
