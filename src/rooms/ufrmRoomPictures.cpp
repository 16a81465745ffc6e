#include "rooms/ufrmRoomPictures.h"

#include "files/uTransferNames.h"
#include "main/ufrmMain.h"
#include "platform/uCameraSubArea.h"
#include "platform/uMessageBox.h"
#include "render/uClientFuns.h"
#include "rooms/ufrmChat.h"
#include "rooms/ufrmComposeBox.h"
#include "rooms/ufrmFace.h"

#include <QActionGroup>
#include <QEventLoop>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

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
    const QPointer<QWidget> window = HideWindow;
    const bool hide = Hide && window;
    if (window)
        NowWindowState = window->windowState();
    if (hide) {
        window->showMinimized();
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

TRoomPictures& TRoomPictures::Of(TfrmChat& Room) {
    if (auto* tools = Room.findChild<TRoomPictures*>(QString(), Qt::FindDirectChildrenOnly))
        return *tools;
    return *new TRoomPictures(Room);
}

TRoomPictures::TRoomPictures(TfrmChat& Room)
    : QObject(&Room)
    , ChoosePictureFile(AskPictureFile)
    , CaptureLibrary(PlatformCaptureLibrary())
    , FRoom(Room) {
    PpMenuCutScreen = new QMenu(&Room);
    auto* group = new QActionGroup(PpMenuCutScreen);
    mnNoHide = PpMenuCutScreen->addAction(QStringLiteral("不隐藏当前窗口"));
    mnHide = PpMenuCutScreen->addAction(QStringLiteral("隐藏当前窗口"));
    for (QAction* item : {mnNoHide, mnHide}) {
        item->setCheckable(true);
        group->addAction(item);
        // Each item also starts a capture.
        connect(item, &QAction::triggered, this, &TRoomPictures::CutScreen);
    }
    mnNoHide->setChecked(true);
}

void TRoomPictures::InsertImage(const TImageItem& ImageItem) {
    ImageList.Add(ImageItem);
    FRoom.MmoMesContent->InsertPicture(ImageItem);
}

void TRoomPictures::ShowFace() {
    TfrmFace::ShowFor(FRoom.BtnMesFace, FRoom.MmoMesContent);
}

void TRoomPictures::OpenImage() {
    const QString file = ChoosePictureFile ? ChoosePictureFile(FRoom.window()) : QString();
    if (file.isEmpty())
        return;
    TImageItem item;
    item.ImgFile = file;
    item.Md5 = FileMd5(file);
    if (item.Md5.isEmpty()) {
        ShowMessageBox(&FRoom, QStringLiteral("无法读取图片文件：") + file, QStringLiteral("提示"),
                       TMsgIcon::Error);
        return;
    }
    InsertImage(item);
}

void TRoomPictures::CutScreen() {
    // The room lives in a tab of the main window, which is the window hidden.
    QWidget* window = frmMain ? static_cast<QWidget*>(frmMain) : FRoom.window();
    Qt::WindowStates unused;
    Qt::WindowStates& remembered = frmMain ? frmMain->NowWindowState : unused;
    CaptureIntoMessage(window, mnHide->isChecked(), remembered, CaptureLibrary,
                       [this](const TImageItem& ImageItem) { InsertImage(ImageItem); });
}

void TRoomPictures::ShowCutScreenMenu() {
    QPushButton* button = FRoom.BtnCutScreenMenu;
    PpMenuCutScreen->popup(button->mapToGlobal(QPoint(0, button->height())));
}

QString TRoomPictures::BuildImageData() {
    const int roomId = FRoom.State().RoomID;
    return ImageList.BuildImageData(
        FRoom.MmoMesContent->MarkupText(), [roomId](const QString& SaveName, const QString& File) {
            if (frmMain)
                frmMain->CreateSendImgThread(UT_RoomImg, roomId, QString(), SaveName, File);
        });
}

void RegisterRoomPictureFeatures() {
    TfrmChat::TFeatures& f = TfrmChat::Features();
    f.Face = [](TfrmChat& Room) { TRoomPictures::Of(Room).ShowFace(); };
    f.OpenImage = [](TfrmChat& Room) { TRoomPictures::Of(Room).OpenImage(); };
    f.CutScreen = [](TfrmChat& Room) { TRoomPictures::Of(Room).CutScreen(); };
    f.CutScreenMenu = [](TfrmChat& Room) { TRoomPictures::Of(Room).ShowCutScreenMenu(); };
    f.BuildImageData = [](TfrmChat& Room) { return TRoomPictures::Of(Room).BuildImageData(); };
    f.ClearImageList = [](TfrmChat& Room) { TRoomPictures::Of(Room).ImageList.ClearImageList(); };
    f.InsertImage = [](TfrmChat& Room, const TImageItem& ImageItem) {
        TRoomPictures::Of(Room).InsertImage(ImageItem);
    };
}
