#include "rooms/ufrmPictureBar.h"

#include "files/uTransferNames.h"
#include "main/ufrmMain.h"
#include "platform/uCameraSubArea.h"
#include "platform/uMessageBox.h"
#include "render/uClientFuns.h"
#include "rooms/ufrmFace.h"

#include <QActionGroup>
#include <QEventLoop>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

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

TfrmPictureBar::TfrmPictureBar(QWidget* Memo, QWidget* HideWindow, Qt::WindowStates& NowWindowState,
                               QWidget* Parent)
    : QWidget(Parent)
    , ChoosePictureFile(AskPictureFile)
    , CaptureLibrary(PlatformCaptureLibrary())
    , FMemo(Memo)
    , FHideWindow(HideWindow)
    , FNowWindowState(NowWindowState) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    BtnMesFace = new QPushButton(QStringLiteral("发送表情"), this);
    BtnOPenImg = new QPushButton(QStringLiteral("选择图片"), this);
    BtnCutScreen = new QPushButton(QStringLiteral("屏幕截图"), this);
    BtnCutScreenMenu = new QToolButton(this);
    BtnCutScreenMenu->setText(QStringLiteral("↓"));
    BtnCutScreenMenu->setPopupMode(QToolButton::InstantPopup);
    PpMenuCutScreen = new QMenu(BtnCutScreenMenu);
    auto* group = new QActionGroup(PpMenuCutScreen);
    mnNoHide = PpMenuCutScreen->addAction(QStringLiteral("不隐藏当前窗口"));
    mnHide = PpMenuCutScreen->addAction(QStringLiteral("隐藏当前窗口"));
    for (QAction* item : {mnNoHide, mnHide}) {
        item->setCheckable(true);
        group->addAction(item);
        connect(item, &QAction::triggered, this, &TfrmPictureBar::CutScreen);
    }
    mnNoHide->setChecked(true);
    BtnCutScreenMenu->setMenu(PpMenuCutScreen);
    for (QPushButton* button : {BtnMesFace, BtnOPenImg, BtnCutScreen})
        layout->addWidget(button);
    layout->addWidget(BtnCutScreenMenu);
    layout->addStretch();
    connect(BtnMesFace, &QPushButton::clicked, this,
            [this] { TfrmFace::ShowFor(BtnMesFace, FMemo); });
    connect(BtnOPenImg, &QPushButton::clicked, this, &TfrmPictureBar::OpenImage);
    connect(BtnCutScreen, &QPushButton::clicked, this, &TfrmPictureBar::CutScreen);
}

void TfrmPictureBar::InsertImage(const TImageItem& ImageItem) {
    ImageList.Add(ImageItem);
    if (FMemo) {
        InsertAtCaret(FMemo, ImgCode(ImageItem.Md5));
        FMemo->setFocus();
    }
}

QString TfrmPictureBar::BuildImageData(TUploadType UploadType, int RoomID, const QString& UserID) {
    return ImageList.BuildImageData(
        MemoText(FMemo), [&](const QString& SaveName, const QString& ImgFile) {
            if (frmMain)
                frmMain->CreateSendImgThread(UploadType, RoomID, UserID, SaveName, ImgFile);
        });
}

void TfrmPictureBar::OpenImage() {
    const QString file = ChoosePictureFile ? ChoosePictureFile(window()) : QString();
    if (file.isEmpty())
        return;
    TImageItem item;
    item.ImgFile = file;
    item.Md5 = FileMd5(file);
    if (item.Md5.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("无法读取图片文件！"), QStringLiteral("提示"),
                       TMsgIcon::Error);
        return;
    }
    InsertImage(item);
}

void TfrmPictureBar::CutScreen() {
    CaptureIntoMessage(FHideWindow, mnHide->isChecked(), FNowWindowState, CaptureLibrary,
                       [this](const TImageItem& ImageItem) { InsertImage(ImageItem); });
}
