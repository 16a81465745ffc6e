#include "rooms/ufrmRoomPictures.h"

#include "compose/ufrmComposeBox.h"
#include "compose/ufrmComposePictures.h"
#include "compose/ufrmFace.h"
#include "link/uTransferNames.h"
#include "platform/uMessageBox.h"
#include "render/uClientFuns.h"
#include "rooms/ufrmChat.h"

#include <QActionGroup>
#include <QMenu>
#include <QPushButton>

// The parent link serves as the registry: the constructor makes the object a direct child of the
// room, so the next call finds it here, and Qt deletes it together with the room.
TRoomPictures& TRoomPictures::Of(TfrmChat& Room) {
    if (auto* tools = Room.findChild<TRoomPictures*>(QString(), Qt::FindDirectChildrenOnly))
        return *tools;
    return *new TRoomPictures(Room);
}

TRoomPictures::THost& TRoomPictures::Host() {
    static THost host;
    return host;
}

TRoomPictures::TRoomPictures(TfrmChat& Room)
    : QObject(&Room)
    , ChoosePictureFile(AskPictureFile)
    , CaptureLibrary(PlatformCaptureLibrary())
    , FRoom(Room) {
    PpMenuCutScreen = new QMenu(&Room);
    // An action group is exclusive by default, so ticking one item unticks the other. QAction
    // updates the tick before it emits triggered, so CutScreen already reads the new choice.
    auto* group = new QActionGroup(PpMenuCutScreen);
    mnNoHide = PpMenuCutScreen->addAction(QStringLiteral("不隐藏当前窗口"));
    mnHide = PpMenuCutScreen->addAction(QStringLiteral("隐藏当前窗口"));
    for (QAction* item : {mnNoHide, mnHide}) {
        item->setCheckable(true);
        group->addAction(item);
        // Each item also starts a capture.
        connect(item, &QAction::triggered, this, &TRoomPictures::CutScreen);
    }
    // setChecked does not emit triggered, so this preselection starts no capture.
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
    // The MD5 is what the code in the text is made from, so a file that yields none is reported
    // and not inserted.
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
    QWidget* main = Host().CaptureWindow ? Host().CaptureWindow() : nullptr;
    Qt::WindowStates remembered;
    CaptureIntoMessage(main ? main : FRoom.window(), mnHide->isChecked(), remembered,
                       CaptureLibrary,
                       [this](const TImageItem& ImageItem) { InsertImage(ImageItem); });
}

void TRoomPictures::ShowCutScreenMenu() {
    QPushButton* button = FRoom.BtnCutScreenMenu;
    PpMenuCutScreen->popup(button->mapToGlobal(QPoint(0, button->height())));
}

QString TRoomPictures::BuildImageData() {
    const int roomId = FRoom.State().RoomID;
    return ImageList.BuildImageData(FRoom.MmoMesContent->MarkupText(),
                                    [roomId](const QString& SaveName, const QString& File) {
                                        if (Host().Upload)
                                            Host().Upload(roomId, SaveName, File);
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
