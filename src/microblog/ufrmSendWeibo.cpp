/*
 * Carries a composed post from the click to its answer. BtnSendClick checks the input and may
 * offer authorisation, Upload stores a picture first when there is one, Start hands the post to
 * PostWeibo, and the final answer closes the dialog or leaves it open for another try. The steps
 * finish later, so callbacks hold guarded pointers, and the send button stays disabled meanwhile
 * to keep it to one post at a time. The free functions install the client's wrapper, post for
 * rooms and run the authorisation; results of posts go to the WeiboNotice handler.
 */
#include "microblog/ufrmSendWeibo.h"

#include "files/uFtpClientThread.h"
#include "files/uWorkerNotice.h"
#include "link/uKestAppClient.h"
#include "link/uTransferNames.h"
#include "microblog/uWeibo.h"
#include "microblog/uWeiboTexts.h"
#include "platform/uMemoLimit.h"
#include "platform/uMessageBox.h"
#include "platform/uMicroblogLib.h"
#include "shell/uAppConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Applies to the typed memo only; the tag, prefix and link are added later and are not counted.
constexpr int MaxWeiboLength = 140;
} // namespace

TfrmSendWeibo::TfrmSendWeibo(TKestAppClient& Client, const QString& WebSite, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , FClient(Client)
    , FWebSite(WebSite) {
    setObjectName(QStringLiteral("frmSendWeibo"));
    setWindowTitle(QStringLiteral("发送微博"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("微博内容"), this);
    auto* groupLayout = new QVBoxLayout(group);
    mmContent = new QPlainTextEdit(group);
    mmContent->setObjectName(QStringLiteral("mmContent"));
    mmContent->setAccessibleName(QStringLiteral("微博内容"));
    LimitMemoLength(mmContent, MaxWeiboLength);
    groupLayout->addWidget(mmContent);
    layout->addWidget(group, 1);

    auto* grid = new QGridLayout;
    cmbItem = new QComboBox(this);
    cmbItem->setObjectName(QStringLiteral("cmbItem"));
    cmbItem->setAccessibleName(QStringLiteral("微博标题"));
    // The first title is empty and is selected to begin with, so a post has no tag unless the user
    // picks one.
    cmbItem->addItems(WeiboTitles());
    grid->addWidget(new QLabel(QStringLiteral("微博标题："), this), 0, 0);
    grid->addWidget(cmbItem, 0, 1);
    BtnEdtImage = new QLineEdit(this);
    BtnEdtImage->setObjectName(QStringLiteral("BtnEdtImage"));
    BtnEdtImage->setAccessibleName(QStringLiteral("图片"));
    BtnImage = new QToolButton(this);
    BtnImage->setText(QStringLiteral("..."));
    BtnImage->setToolTip(QStringLiteral("选择图片"));
    auto* image = new QHBoxLayout;
    image->addWidget(BtnEdtImage, 1);
    image->addWidget(BtnImage);
    grid->addWidget(new QLabel(QStringLiteral("图片："), this), 1, 0);
    grid->addLayout(image, 1, 1);
    layout->addLayout(grid);

    auto* bottom = new QHBoxLayout;
    CbToOfficial = new QCheckBox(QStringLiteral("官方微博"), this);
    CbToPerson = new QCheckBox(QStringLiteral("私人微博"), this);
    CbToOfficial->setChecked(true);
    CbToPerson->setChecked(true);
    BtnSend = new QPushButton(QStringLiteral("发送"), this);
    BtnExit = new QPushButton(QStringLiteral("取消"), this);
    bottom->addWidget(CbToOfficial);
    bottom->addWidget(CbToPerson);
    bottom->addStretch(1);
    bottom->addWidget(BtnSend);
    bottom->addWidget(BtnExit);
    layout->addLayout(bottom);

    connect(BtnImage, &QToolButton::clicked, this, &TfrmSendWeibo::BtnImageClick);
    connect(BtnSend, &QPushButton::clicked, this, &TfrmSendWeibo::BtnSendClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(377, 268);
    // Comes after setFixedSize because rect() must already have the final size. An available area
    // of 1920 x 1040 at 0,0 has its centre at 959,519 and the dialog's is 188,133, so it moves to
    // 771,386.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    mmContent->setFocus();
}

void TfrmSendWeibo::BtnImageClick() {
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("图片"), QString(),
                                     QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp *.png *.gif)"));
    // Cancelling returns an empty name, which must not wipe a path already entered.
    if (!file.isEmpty())
        BtnEdtImage->setText(file);
}

namespace {

// A post's result, in WeiboNotice when there is one.
void TellWeiboResult(bool Official, bool IsOk) {
    if (WeiboNotice())
        WeiboNotice()(WeiboResultText(Official, IsOk));
}

} // namespace

void TfrmSendWeibo::BtnSendClick() {
    // A snapshot, so edits made during authorisation or upload do not change this post. The values
    // follow the field order of TWeiboPost; swapping the last two would compile and exchange the
    // accounts.
    const TWeiboPost post{mmContent->toPlainText(), cmbItem->currentText(), BtnEdtImage->text(),
                          CbToOfficial->isChecked(), CbToPerson->isChecked()};
    const TWeiboCheck check = CheckWeiboPost(post);
    if (check != TWeiboCheck::Ok) {
        ShowMessageBox(this, WeiboCheckText(check), QStringLiteral("提示"), TMsgIcon::Error);
        return;
    }
    TWeibo* weibo = TWeibo::Of(FClient);
    if (!weibo)
        return;
    // From here on each way out has to lead to Failed or to the callback in Start, which enable
    // the button again.
    BtnSend->setEnabled(false);
    // Asked only when there is a service but no personal pair. If the user declines, the post goes
    // on and PostWeibo leaves the personal account out.
    if (post.ToPerson && weibo->HasService() && !weibo->HasPersonal() &&
        ShowMessageBox(
            this, QStringLiteral("请先登录你的微博进行授权，才可以发送微博！现在就要去授权吗？"),
            QStringLiteral("提示"), TMsgIcon::Question)) {
        const QPointer<TfrmSendWeibo> self(this);
        // The result is ignored on purpose: PostWeibo asks HasPersonal again, so a failed
        // authorisation still lets the official post go. The post is captured by value because
        // this function has returned by then.
        AuthorizeWeibo(FClient, this, false, [self, post](bool) {
            if (self)
                self->Upload(post);
        });
        return;
    }
    Upload(post);
}

void TfrmSendWeibo::Upload(const TWeiboPost& Post) {
    const QString image = WeiboImageFile(Post);
    if (image.isEmpty()) {
        Start(Post, QString());
        return;
    }
    // The server posts the picture from the file server, where it goes up as a room picture.
    TFtpClientThread* worker = TFtpClientThread::ForAccount(FClient, this);
    worker->FileName = image;
    worker->SaveName = Md5SaveName(FileMd5(image), image);
    worker->UploadType = UT_RoomImg;
    worker->StoredPauseMs = 0;
    // The notice brings back only the stored file name, so the post waits here for customEvent. It
    // is set before start() to be in place whenever the notice arrives.
    FUploading = Post;
    worker->start();
}

void TfrmSendWeibo::customEvent(QEvent* Event) {
    // The cast below is valid only for this event type; other events belong to QDialog.
    if (Event->type() != TWorkerNotice::EventType())
        return QDialog::customEvent(Event);
    const auto* notice = static_cast<TWorkerNotice*>(Event);
    if (notice->Message == WM_RoomImageStored) {
        // The stored name from the notice, not the local path, is what the server needs as the
        // picture.
        Start(FUploading, notice->FileName);
    } else if (notice->Message == WM_UploadFailed) {
        Failed(FUploading);
    }
}

void TfrmSendWeibo::Failed(const TWeiboPost& Post) {
    // A personal failure is reported only if that account could have been posted to; without a
    // pair no personal post would have been made.
    if (TWeibo* weibo = TWeibo::Of(FClient); Post.ToPerson && weibo && weibo->HasPersonal())
        TellWeiboResult(false, false);
    if (Post.ToOfficial)
        TellWeiboResult(true, false);
    // The dialog stays open with its contents, so the user can try again.
    BtnSend->setEnabled(true);
}

void TfrmSendWeibo::Start(const TWeiboPost& Post, const QString& Picture) {
    // An answer can come after the user has closed the dialog. TellWeiboResult needs no dialog, so
    // the result is still reported then.
    const QPointer<TfrmSendWeibo> self(this);
    TWeibo* weibo = TWeibo::Of(FClient);
    const bool sent = weibo && PostWeibo(*weibo, FClient.MeInfo, FWebSite, Post, Picture,
                                         TellWeiboResult, [self](bool Done) {
                                             if (!self)
                                                 return;
                                             self->BtnSend->setEnabled(true);
                                             // Done follows the last account asked for. If the
                                             // official post fails after the personal one
                                             // succeeded, the dialog stays open.
                                             if (Done)
                                                 self->accept();
                                         });
    if (!sent)
        Failed(Post);
}

void ShowSendWeibo(TKestAppClient& Client, const QString& WebSite, QWidget* Parent) {
    // Lives on the stack and is destroyed as soon as exec returns, even with answers outstanding;
    // this is why the callbacks test their pointer.
    TfrmSendWeibo dialog(Client, WebSite, Parent);
    dialog.exec();
}

void PostFromRoom(TKestAppClient& Client, const QString& Item, bool Instruction,
                  const QString& Text) {
    TWeibo* weibo = TWeibo::Of(Client);
    if (!weibo)
        return;
    const TMeInfo& me = Client.MeInfo;
    // An instruction ignores Item, as its topic is fixed. Unlike the dialog's posts, a room's
    // never carry a picture and start no authorisation.
    PostRoomWeibo(*weibo,
                  Instruction ? RoomInstructionWeibo(me, Text)
                              : RoomMessageWeibo(me, TAppConfig().WebSite, Item, Text),
                  TellWeiboResult);
}

std::function<void(const QString& Text)>& WeiboNotice() {
    // One handler for the whole program, created on first use. The reference lets a caller install
    // a handler by assigning to the result; until then it is empty and TellWeiboResult drops the
    // results.
    static std::function<void(const QString&)> notice;
    return notice;
}

void InstallWeibo(TKestAppClient& Client) {
    // A second wrapper would take the hooks away from the first, whose open posts would then get
    // no answer. The new object needs no owner here because its constructor makes it a child of
    // the client.
    if (!TWeibo::Of(Client))
        new TWeibo(Client);
}

// Done is called after success and failure alike, but not when the client has no wrapper.
void AuthorizeWeibo(TKestAppClient& Client, QWidget* Parent, bool ShowSuccess,
                    const std::function<void(bool IsOk)>& Done) {
    TWeibo* weibo = TWeibo::Of(Client);
    if (!weibo)
        return;
    // The user may close Parent before the result arrives; the guard then passes a null parent
    // instead of a dangling one.
    const QPointer<QWidget> parent(Parent);
    // Called at once, while the wrapper is there.
    const auto authorize = [weibo](const QString& Callback, TWeibo::TAskUser AskUser,
                                   TWeibo::TOnDone OnDone) {
        weibo->Authorization(Callback, std::move(AskUser), std::move(OnDone));
    };
    GetUserToken(Parent, authorize, [parent, ShowSuccess, Done](bool IsOk) {
        // Failure is always shown. Success is shown only on request, so the compose dialog, which
        // passes false, goes straight on to posting.
        if (!IsOk)
            ShowMessageBox(parent, QStringLiteral("很遗憾，授权不成功！"), QStringLiteral("提示"),
                           TMsgIcon::Error);
        else if (ShowSuccess)
            ShowMessageBox(parent, QStringLiteral("恭喜你，授权成功！"), QStringLiteral("提示"),
                           TMsgIcon::Information);
        if (Done)
            Done(IsOk);
    });
}
