#include "main/ufrmTalk.h"

#include "compose/uImageList.h"
#include "compose/ufrmComposeBox.h"
#include "compose/ufrmComposePictures.h"
#include "compose/ufrmFace.h"
#include "link/uKestAppClient.h"
#include "link/uUserRights.h"
#include "main/uTalkRules.h"
#include "main/ufrmMain.h"
#include "platform/uFontChooser.h"
#include "platform/uMessageBox.h"
#include "platform/uProcess.h"
#include "platform/uWebPane.h"
#include "render/uClientFuns.h"
#include "render/ufrmViewHistory.h"
#include "shell/uAppConfig.h"
#include "shell/uPathInfo.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// The accessible name is the trimmed caption, so leading spaces used for layout are not read out.
QToolButton* ToolButton(QWidget* Parent, const QString& Caption, const char* Name) {
    auto* button = new QToolButton(Parent);
    button->setText(Caption);
    button->setObjectName(QString::fromLatin1(Name));
    button->setAccessibleName(Caption.trimmed());
    return button;
}

const QString BlankPage = QStringLiteral("about:blank");

} // namespace

// There is no parent widget, so nothing else frees the window: WA_DeleteOnClose does it. Main is
// kept by reference and must outlive the window.
TfrmTalk::TfrmTalk(TfrmMain& Main)
    : QWidget(nullptr, Qt::Window)
    , CaptureLibrary(PlatformCaptureLibrary())
    , FMain(Main)
    , FAppClient(Main.AppClient()) {
    setObjectName(QStringLiteral("frmTalk"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("交谈窗口"));
    // Must come first: the lines below use WebIMmes and MmoMes, which are created here.
    BuildControls();
    WebIMmes->Navigate(BlankPage);
    SetEditFont(MmoMes, FMain.IMMessageFont());
    resize(680, 560);
}

TfrmTalk::~TfrmTalk() = default;

void TfrmTalk::BuildControls() {
    auto* layout = new QHBoxLayout(this);

    auto* talk = new QVBoxLayout;
    WebIMmes = new TWebPane(this);
    WebIMmes->setObjectName(QStringLiteral("WebIMmes"));
    WebIMmes->setMinimumHeight(260);
    // No body "scroll=no" here: a pane without its scroll bar could not be read back.
    connect(WebIMmes, &TWebPane::PageLoaded, this, [this] {
        WebIMmes->SetBodyBorder(QStringLiteral("none"));
        WebIMmes->SetBodyMargin(QStringLiteral("0px"));
    });
    talk->addWidget(WebIMmes, 3);

    auto* tools = new QHBoxLayout;
    BtnFont = ToolButton(this, QStringLiteral("字体设置"), "BtnFont");
    BtnFace = ToolButton(this, QStringLiteral("发送表情"), "BtnFace");
    BtnImage = ToolButton(this, QStringLiteral("选择图片"), "BtnImage");
    BtnCapture = ToolButton(this, QStringLiteral("屏幕截图"), "BtnCapture");
    BtnClear = ToolButton(this, QStringLiteral("清空屏幕"), "BtnClear");
    BtnHistory = ToolButton(this, QStringLiteral("聊天记录"), "BtnHistory");
    BtnCapture->setPopupMode(QToolButton::MenuButtonPopup);
    auto* captureMenu = new QMenu(BtnCapture);
    auto* captureGroup = new QActionGroup(captureMenu);
    for (const QString& caption :
         {QStringLiteral("不隐藏当前窗口"), QStringLiteral("隐藏当前窗口")}) {
        QAction* item = captureMenu->addAction(caption);
        item->setCheckable(true);
        captureGroup->addAction(item);
        // Each item also starts a capture.
        connect(item, &QAction::triggered, this, &TfrmTalk::CutScreen);
    }
    captureMenu->actions().first()->setChecked(true);
    BtnCapture->setMenu(captureMenu);
    for (QToolButton* b : {BtnFont, BtnFace, BtnImage, BtnCapture, BtnClear, BtnHistory})
        tools->addWidget(b);
    tools->addStretch(1);
    talk->addLayout(tools);

    MmoMes = new TComposeBox(this);
    MmoMes->setObjectName(QStringLiteral("MmoMes"));
    MmoMes->setAccessibleName(QStringLiteral("消息"));
    MmoMes->installEventFilter(this);
    MmoMes->OnPastePicture = [this](const TImageItem& ImageItem) { AddPicture(ImageItem); };
    talk->addWidget(MmoMes, 1);

    auto* bottom = new QHBoxLayout;
    LbMy = new QLabel(this);
    LbMy->setTextFormat(Qt::PlainText);
    bottom->addWidget(LbMy, 1);
    BtnSend = ToolButton(this, QStringLiteral("发送"), "BtnSend");
    BtnSend->setPopupMode(QToolButton::MenuButtonPopup);
    auto* sendMenu = new QMenu(BtnSend);
    auto* sendGroup = new QActionGroup(sendMenu);
    mnEnterSend = sendMenu->addAction(QStringLiteral("按Enter发送"));
    mnCtrlEnterSend = sendMenu->addAction(QStringLiteral("按Ctrl+Enter发送"));
    for (QAction* item : {mnEnterSend, mnCtrlEnterSend}) {
        item->setCheckable(true);
        sendGroup->addAction(item);
    }
    mnCtrlEnterSend->setChecked(true);
    BtnSend->setMenu(sendMenu);
    bottom->addWidget(BtnSend);
    talk->addLayout(bottom);
    layout->addLayout(talk, 1);

    auto* profile = new QVBoxLayout;
    ImgHead = new QLabel(this);
    ImgHead->setObjectName(QStringLiteral("ImgHead"));
    ImgHead->setFixedSize(40, 40);
    LbUserInfo = new QLabel(this);
    LbDesc = new QLabel(this);
    LbDesc2 = new QLabel(this);
    for (QLabel* label : {LbUserInfo, LbDesc, LbDesc2}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    LbDesc2->installEventFilter(this);
    GbZhuanJiaZl = new QGroupBox(this);
    auto* photoLayout = new QVBoxLayout(GbZhuanJiaZl);
    WebZhuanJia = new TWebPane(GbZhuanJiaZl);
    WebZhuanJia->setObjectName(QStringLiteral("WebZhuanJia"));
    WebZhuanJia->setFixedSize(170, 190);
    photoLayout->addWidget(WebZhuanJia);
    connect(WebZhuanJia, &TWebPane::PageLoaded, this, [this] {
        WebZhuanJia->SetElementAttribute(QStringLiteral("exp"), QStringLiteral("width"),
                                         QStringLiteral("85"));
        WebZhuanJia->SetElementAttribute(QStringLiteral("exp"), QStringLiteral("height"),
                                         QStringLiteral("80"));
        WebZhuanJia->SetBodyScroll(QStringLiteral("no"));
        WebZhuanJia->SetBodyBorder(QStringLiteral("none"));
        WebZhuanJia->SetBodyMargin(QStringLiteral("0px"));
    });
    btn2 = new QPushButton(QStringLiteral(" 查阅专家共享文件"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    btn2->hide();
    profile->addWidget(ImgHead);
    profile->addWidget(LbUserInfo);
    profile->addWidget(LbDesc);
    profile->addWidget(LbDesc2);
    profile->addWidget(GbZhuanJiaZl);
    profile->addWidget(btn2);
    profile->addStretch(1);
    auto* strip = new QWidget(this);
    strip->setFixedWidth(200);
    strip->setLayout(profile);
    layout->addWidget(strip);

    connect(BtnSend, &QToolButton::clicked, this, &TfrmTalk::Send);
    connect(BtnFont, &QToolButton::clicked, this, &TfrmTalk::BtnFontClick);
    connect(BtnFace, &QToolButton::clicked, this, [this] { TfrmFace::ShowFor(BtnFace, MmoMes); });
    connect(BtnImage, &QToolButton::clicked, this, &TfrmTalk::ChoosePicture);
    connect(BtnCapture, &QToolButton::clicked, this, &TfrmTalk::CutScreen);
    connect(BtnClear, &QToolButton::clicked, this, &TfrmTalk::ClearScreen);
    connect(BtnHistory, &QToolButton::clicked, this, &TfrmTalk::ShowHistory);
    connect(btn2, &QPushButton::clicked, this, &TfrmTalk::ShowShareFiles);
}

// Stores the ID before ShowPeer, which looks the record up by it.
void TfrmTalk::SetToUserID(const QString& UserID) {
    FToUserID = UserID;
    ShowPeer();
}

// The pointer is for immediate use only: a rebuilt contact list can leave a kept one dangling.
const TMeInfo* TfrmTalk::ToUserInfo() const {
    return FAppClient.FindFriendInfoByID(FToUserID);
}

// Can be called repeatedly: texts are set anew, while the photo page and the risk notice have
// their own guards against repeating.
void TfrmTalk::ShowPeer() {
    const TMeInfo& me = FAppClient.MeInfo;
    LbMy->setText(UserLine(me.NickName, me.UserId));
    // Cleared before the lookup, so a peer who has left the contact list does not keep the old
    // description.
    LbDesc->clear();
    LbDesc2->clear();
    const TMeInfo* peer = ToUserInfo();
    if (!peer) {
        // Someone outside the contact list: no profile to show, only who it is.
        setWindowTitle(TalkCaption(FToUserID));
        LbUserInfo->setText(FToUserID);
        btn2->hide();
        return;
    }
    LbUserInfo->setText(UserLine(peer->NickName, peer->UserId));
    setWindowTitle(TalkCaption(peer->NickName));
    UpdateUserHead();
    const TTalkProfile profile = TalkProfile(me, *peer);
    GbZhuanJiaZl->setTitle(profile.RoleCaption);
    LbDesc->setText(profile.Desc);
    LbDesc2->setText(profile.Desc2);
    QFont font = LbDesc2->font();
    // Bold, underline and cursor are set in both directions, so a line that stops being a link
    // loses the look of one.
    font.setBold(profile.Desc2IsLink);
    font.setUnderline(profile.Desc2IsLink);
    LbDesc2->setFont(font);
    LbDesc2->setCursor(profile.Desc2IsLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
    btn2->setVisible(profile.ShowShareFiles);
    // The button may be visible but disabled: the profile decides whether it is shown, the main
    // window whether there is a form to open.
    btn2->setEnabled(TfrmMain::HasFileShareForm());
    // The page name is percent-encoded to stay one path segment: "a b" gives /expert/a%20b.html,
    // and a slash in it becomes %2F.
    const QString photoPage =
        QStringLiteral("http://") + FAppClient.FtpHost.trimmed() + QStringLiteral("/expert/") +
        QString::fromLatin1(QUrl::toPercentEncoding(profile.PageName)) + QStringLiteral(".html");
    // The strip is shown again after every contact list; the photo page loads once.
    if (!FAppClient.FtpHost.trimmed().isEmpty() && !profile.PageName.isEmpty() &&
        WebZhuanJia->url() != QUrl(photoPage))
        WebZhuanJia->Navigate(photoPage);
    // The flag belongs to the window, so refreshes do not repeat the notice, but a window opened
    // anew shows it again.
    if (profile.RiskNotice && !FRiskNoticeShown) {
        FRiskNoticeShown = true;
        WriteHtmlToWeb(WebIMmes, RiskNoticeHtml(), true, true);
    }
}

void TfrmTalk::UpdateUserHead() {
    const TMeInfo* peer = ToUserInfo();
    if (!peer)
        return;
    // Any nonzero Sex selects the woman's picture; IsOnline selects the variant within either set.
    const QString file = peer->Sex != 0 ? PathInfo().GetWoManImageFile(peer->IsOnline)
                                        : PathInfo().GetManImageFile(peer->IsOnline);
    const QPixmap picture(file);
    // If the file cannot be loaded, the previous picture stays.
    if (!picture.isNull())
        ImgHead->setPixmap(picture);
}

void TfrmTalk::AddMessage(const TMessageItem& MessageItem) {
    WriteHtmlToWeb(WebIMmes,
                   BuildMessageHtml(0, false, MessageItem.FromNickName, MessageItem.CreateDate,
                                    MessageItem.Content, MessageItem.FontString),
                   true, true);
}

void TfrmTalk::AddUndelivered(int Code, const QString& ShownContent) {
    WriteHtmlToWeb(WebIMmes, UndeliveredHtml(Code, ShownContent), true, true);
}

void TfrmTalk::LoadCustomImage(const QString& vMd5FileName) {
    ::LoadCustomImage({WebIMmes}, FAppClient.ImageWebRoot, vMd5FileName);
}

bool TfrmTalk::InsertPicture(const QString& FileName) {
    const QString name = PictureNameOf(FileName);
    if (name.isEmpty())
        return false;
    AddPicture({name, FileName});
    return true;
}

void TfrmTalk::AddPicture(const TImageItem& ImageItem) {
    FImageList.append(ImageItem);
    MmoMes->InsertPicture(ImageItem);
}

void TfrmTalk::Send() {
    const TMeInfo& me = FAppClient.MeInfo;
    const TMeInfo* peer = ToUserInfo();
    const QString text = MmoMes->MarkupText();
    const TSendRefusal refusal = CheckSend(me, peer, text);
    switch (refusal) {
    case TSendRefusal::None:
        break;
    case TSendRefusal::EmptyText:
        MmoMes->setFocus();
        return;
    case TSendRefusal::VipOnly:
        ShowMessageBox(this, SendRefusalText(refusal), QStringLiteral("提示"), TMsgIcon::Error);
        return;
    default:
        ShowMessageBox(this, SendRefusalText(refusal), QStringLiteral("提示"),
                       TMsgIcon::Information);
        return;
    }
    QList<TPictureUpload> uploads;
    const TMessageItem item =
        BuildTalkMessage(me, *peer, text, FontToStr(FMain.IMMessageFont()), FImageList, &uploads);
    for (const TPictureUpload& upload : std::as_const(uploads))
        FMain.CreateSendImgThread(UT_ImImg, 0, peer->UserId, upload.SaveName, upload.FileName);
    FAppClient.SendIMMessage(item);
    MmoMes->clear();
    FImageList.clear();
}

void TfrmTalk::BtnFontClick() {
    // A copy is edited, so cancelling the dialog changes nothing. The accepted font goes to the
    // main window, where Send reads it.
    TFont font = FMain.IMMessageFont();
    if (!ChooseFont(this, font))
        return;
    FMain.SetIMMessageFont(font);
    SetEditFont(MmoMes, font);
}

void TfrmTalk::ChoosePicture() {
    const QString file = AskPictureFile(this);
    // An empty name means no file was chosen and is not an error; the box appears only when
    // InsertPicture rejects a file.
    if (!file.isEmpty() && !InsertPicture(file))
        ShowMessageBox(this, QStringLiteral("无法读取图片文件：") + file, QStringLiteral("提示"),
                       TMsgIcon::Error);
}

// Also runs when a menu item is chosen. Qt updates the check mark before it emits triggered, so
// the new choice already applies to this capture.
void TfrmTalk::CutScreen() {
    // Relies on the hiding item being the last one in the menu; adding another after it would
    // change the meaning.
    const bool hide = BtnCapture->menu()->actions().last()->isChecked();
    CaptureIntoMessage(this, hide, NowWindowState, CaptureLibrary,
                       [this](const TImageItem& ImageItem) { InsertPicture(ImageItem.ImgFile); });
}

// Empties only the pane: the stored messages are not touched and remain available through
// ShowHistory.
void TfrmTalk::ClearScreen() {
    WebIMmes->Navigate(BlankPage);
    WebIMmes->SetBodyInnerHtml(QStringLiteral("<HTML></HTML>"));
}

void TfrmTalk::ShowHistory() {
    ::ShowHistory(FMain.DataManage(), FAppClient.MeInfo.UserId, FToUserID, HT_ImMes, this);
}

// The VIP rule needs the peer's type, so it is skipped for someone outside the contact list, and
// the form opens by ID alone.
void TfrmTalk::ShowShareFiles() {
    const TMeInfo* peer = ToUserInfo();
    if (peer && NeedsVipFor(FAppClient.MeInfo, peer->UserType)) {
        ShowMessageBox(this, QString::fromUtf8(VipOnlyText), QStringLiteral("提示"),
                       TMsgIcon::Error);
        return;
    }
    FMain.ShowFileShareForm(FToUserID);
}

void TfrmTalk::OpenExpertArchive() {
    const TMeInfo* peer = ToUserInfo();
    if (!peer || peer->UserType != usertype::Expert)
        return;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("OperId"), peer->UserId);
    const QString address = TAppConfig::HostAddress(TAppConfig().ExpertSitePort,
                                                    QStringLiteral("/explist.aspx?") +
                                                        query.toString(QUrl::FullyEncoded));
    if (!OpenWebAddress(address))
        ShowMessageBox(this, QStringLiteral("无法打开专家档案：") + address, QStringLiteral("提示"),
                       TMsgIcon::Error);
}

bool TfrmTalk::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == LbDesc2 && Event->type() == QEvent::MouseButtonRelease) {
        OpenExpertArchive();
        return true;
    }
    if (Watched == MmoMes && Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
        // Sends when the Ctrl state matches the chosen mode. With Ctrl+Enter chosen, Ctrl+Enter
        // gives true == true and sends, while Enter gives false == true and goes on to the editor.
        // With Enter chosen, false == false sends; Shift is not looked at, so Shift+Enter sends
        // too.
        if (enter && ctrl == mnCtrlEnterSend->isChecked()) {
            Send();
            // Consuming the key keeps a line break out of the box that Send has just emptied.
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TfrmTalk::closeEvent(QCloseEvent* Event) {
    // Must happen before the window is deleted, or the list would keep a dangling pointer; the
    // next message from this peer then gets a new window.
    FMain.RemoveTalkForm(this);
    QWidget::closeEvent(Event);
}
