#include "main/ufrmMain.h"

#include "backoffice/fOption.h"
#include "link/uKestAppClient.h"
#include "link/uLoginValues.h"
#include "link/uUserRights.h"
#include "main/uFriendRules.h"
#include "main/uMainRules.h"
#include "main/uSysNotice.h"
#include "main/uWindowPlacement.h"
#include "main/ufrmFriendTree.h"
#include "main/ufrmTalk.h"
#include "main/ufrmWebPages.h"
#include "microblog/uWeibo.h"
#include "microblog/ufrmSendWeibo.h"
#include "phone/ufrmRecPhoneMes.h"
#include "platform/uDesktopNotifier.h"
#include "platform/uMessageBox.h"
#include "platform/uMusicPlayLib.h"
#include "platform/uProcess.h"
#include "platform/uVideoClient.h"
#include "platform/uWebPane.h"
#include "platform/uWindowFront.h"
#include "render/uClientFuns.h"
#include "render/uDataManage.h"
#include "render/uPictureSources.h"
#include "rooms/ufrmAdminCreateRoom.h"
#include "rooms/ufrmChatMain.h"
#include "rooms/ufrmRoomPictures.h"
#include "rooms/ufrmRoomTools.h"
#include "shell/uAppConfig.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"
#include "shell/ufrmLogin.h"
#include "tools/uMusicPlay.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor, so it is null while no main window exists.
TfrmMain* frmMain = nullptr;

namespace {

constexpr int StatusPanelWidths[TfrmMain::StatusPanelCount] = {120, 150, 150, 120, 200, 150};
constexpr int ClockPanel = 4;
// The clock's widest text, so that the panel keeps its width as the time changes.
const QString WidestClockText = QStringLiteral("0000年00月00日  星期三  00:00:00");
const QString PlacementSection = QStringLiteral("MainForm");
const QString LeftWidthKey = QStringLiteral("LeftWidth");
constexpr int LeftWidthDefault = 190;
constexpr int LeftWidthMinimum = 150;
constexpr int NoticeExpandedHeight = 185;
constexpr int NoticeCollapsedHeight = 20;
constexpr int SysNoticeHeight = 24;

// The tick items of the options menu and the option each one switches.
struct TOptionTick {
    const char* Name;
    // A pointer to member lets one loop bind and show all the switches, so a new option needs only
    // a new row in the table below.
    bool TMainOptions::*Field;
};
constexpr TOptionTick OptionTicks[] = {{"mnOpenMessage", &TMainOptions::IsOpenMessage},
                                       {"mnOpenRoomSound", &TMainOptions::IsOpenRoomSound},
                                       {"mnOpenImSound", &TMainOptions::IsOpenImSound}};

// The static inside the function is built on first use, so an opener can be registered before
// there is a main window.
TfrmMain::TWindowOpener& FileShareFormOpener() {
    static TfrmMain::TWindowOpener opener;
    return opener;
}

// "管理我的共享文件" is usable once the file-share window exists.
void SyncShareFileItem(TfrmMain* Main) {
    // With no main window yet, nothing happens here; the constructor calls this again once the
    // menus exist.
    if (QAction* item = Main ? Main->Action(QStringLiteral("mnMyShareFile")) : nullptr)
        item->setEnabled(bool(FileShareFormOpener()));
}

// Page style of the notice panes once a page has loaded; failures inside the page are ignored.
void StylePane(TWebPane* Pane, const char* Scroll) {
    Pane->SetBodyScroll(QString::fromLatin1(Scroll));
    Pane->SetBodyBorder(QStringLiteral("none"));
    Pane->SetBodyMargin(QStringLiteral("0px"));
}

} // namespace

void TfrmMain::SetFileShareFormOpener(TWindowOpener Opener) {
    FileShareFormOpener() = std::move(Opener);
    SyncShareFileItem(frmMain);
}

bool TfrmMain::HasFileShareForm() {
    return bool(FileShareFormOpener());
}

TfrmMain::TfrmMain(QWidget* Parent)
    : QMainWindow(Parent)
    , FDataManage(std::make_unique<TDataManage>())
    , FAppClient(std::make_unique<TKestAppClient>()) {
    frmMain = this;
    FAppClient->MusicPlay = std::make_unique<TMusicPlay>(CreateMusicPlayLib());
    setObjectName(QStringLiteral("frmMain"));
    Terminate = [] { QCoreApplication::exit(0); };
    BuildControls();
    BuildMenus();
    SyncShareFileItem(this);
    BuildToolBar();
    BuildStatusBar();
    BindOptionTicks();
    WireEvents();
    InstallRoomMicroblog(*FAppClient);
    LendToWindows(true);
    TmrShowTime->start();
}

TfrmMain::~TfrmMain() {
    // Conversation windows have no owner; they do not outlive the client they talk through.
    for (TfrmTalk* form : FTalkFormList.Windows())
        delete form;
    // Nor do the room list and its rooms, which stop the room's music on the client's player.
    delete FChatMain;
    if (frmMain == this) {
        frmMain = nullptr;
        LendToWindows(false);
    }
}

// The windows that work through the main window reach it through these, the latest one's.
void TfrmMain::LendToWindows(bool Lend) {
    TRoomPictures::Host() = {};
    ModuleMenuBar() = nullptr;
    if (!Lend)
        return;
    TRoomPictures::Host() = {[this] { return this; },
                             [this](int RoomID, const QString& SaveName, const QString& File) {
                                 CreateSendImgThread(UT_RoomImg, RoomID, QString(), SaveName, File);
                             }};
    ModuleMenuBar() = [this] { return menuBar(); };
}

void TfrmMain::BuildControls() {
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    splColumns = new QSplitter(Qt::Horizontal, central);
    splColumns->setObjectName(QStringLiteral("splColumns"));
    splColumns->setChildrenCollapsible(false);

    FLeftColumn = new QWidget(splColumns);
    FLeftColumn->setMinimumWidth(LeftWidthMinimum);
    auto* left = new QVBoxLayout(FLeftColumn);
    left->setContentsMargins(2, 2, 2, 2);
    gbNotice = new QGroupBox(QStringLiteral("通知区"), FLeftColumn);
    gbNotice->setFixedHeight(NoticeExpandedHeight);
    auto* noticeLayout = new QVBoxLayout(gbNotice);
    btnNotice = new QPushButton(gbNotice);
    btnNotice->setIcon(QIcon(PathInfo().CollapseFile()));
    btnNotice->setFlat(true);
    noticeLayout->addWidget(btnNotice, 0, Qt::AlignRight);
    auto* deptNotice = new QGroupBox(QStringLiteral("重要公告"), gbNotice);
    auto* deptNoticeLayout = new QVBoxLayout(deptNotice);
    deptNoticeLayout->setContentsMargins(0, 0, 0, 0);
    webDeptNotice = new TWebPane(deptNotice);
    webDeptNotice->setObjectName(QStringLiteral("webDeptNotice"));
    deptNoticeLayout->addWidget(webDeptNotice);
    noticeLayout->addWidget(deptNotice, 1);
    webDeptNotice->Navigate(QStringLiteral("about:blank"));
    connect(webDeptNotice, &TWebPane::PageLoaded, this,
            [this] { StylePane(webDeptNotice, "auto"); });
    connect(btnNotice, &QPushButton::clicked, this, [this] {
        const bool collapse = gbNotice->height() > NoticeCollapsedHeight;
        gbNotice->setFixedHeight(collapse ? NoticeCollapsedHeight : NoticeExpandedHeight);
        btnNotice->setIcon(QIcon(collapse ? PathInfo().ExpandFile() : PathInfo().CollapseFile()));
    });
    left->addWidget(gbNotice);

    auto* friends = new QGroupBox(QStringLiteral("私密交流"), FLeftColumn);
    BuildFriendControls(friends);
    left->addWidget(friends, 1);
    splColumns->addWidget(FLeftColumn);

    auto* centreColumn = new QWidget(splColumns);
    auto* centre = new QVBoxLayout(centreColumn);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(0);
    MainPageControl = new QTabWidget(central);
    MainPageControl->setObjectName(QStringLiteral("MainPageControl"));
    MainPageControl->setTabPosition(QTabWidget::South);
    MainPageControl->setTabsClosable(true);
    connect(MainPageControl, &QTabWidget::tabCloseRequested, this,
            [this](int index) { CloseTab(index); });
    connect(MainPageControl, &QTabWidget::currentChanged, this,
            [this] { UpdateTabCloseButtons(); });
    centre->addWidget(MainPageControl, 1);
    webSysNotice = new TWebPane(central, true);
    webSysNotice->setObjectName(QStringLiteral("webSysNotice"));
    webSysNotice->setFixedHeight(SysNoticeHeight);
    connect(webSysNotice, &TWebPane::PageLoaded, this, [this] { StylePane(webSysNotice, "no"); });
    centre->addWidget(webSysNotice);
    splColumns->addWidget(centreColumn);
    splColumns->setStretchFactor(1, 1);
    const int leftWidth = TIniFile(PathInfo().ConfigFile())
                              .ReadInteger(PlacementSection, LeftWidthKey, LeftWidthDefault);
    splColumns->setSizes({qMax(LeftWidthMinimum, leftWidth), 10000});
    layout->addWidget(splColumns);
    setCentralWidget(central);

    PlTryConnectWait = new QFrame(this);
    PlTryConnectWait->setObjectName(QStringLiteral("PlTryConnectWait"));
    PlTryConnectWait->setFrameShape(QFrame::StyledPanel);
    PlTryConnectWait->setAutoFillBackground(true);
    auto* waitLayout = new QVBoxLayout(PlTryConnectWait);
    lblTryConnect = new QLabel(TReconnectState::WaitText(), PlTryConnectWait);
    lblTryConnect->setObjectName(QStringLiteral("lblTryConnect"));
    lblTryCountdown = new QLabel(PlTryConnectWait);
    lblTryCountdown->setObjectName(QStringLiteral("lblTryCountdown"));
    BtnTryConnect = new QPushButton(QStringLiteral("立即重新连接"), PlTryConnectWait);
    BtnTryConnect->setObjectName(QStringLiteral("BtnTryConnect"));
    waitLayout->addWidget(lblTryConnect);
    waitLayout->addWidget(lblTryCountdown, 0, Qt::AlignCenter);
    waitLayout->addWidget(BtnTryConnect, 0, Qt::AlignCenter);
    PlTryConnectWait->hide();
    connect(BtnTryConnect, &QPushButton::clicked, this, [this] {
        if (FReconnect.AttemptNow())
            SyncReconnect();
        ReLogin();
    });

    TmrShowTime = new QTimer(this);
    TmrShowTime->setInterval(1000);
    connect(TmrShowTime, &QTimer::timeout, this, &TfrmMain::TmrShowTimeTimer);
    tmrTryConnect = new QTimer(this);
    tmrTryConnect->setInterval(TReconnectState::TickMs);
    connect(tmrTryConnect, &QTimer::timeout, this, &TfrmMain::tmrTryConnectTimer);
    tmrHour = new QTimer(this);
    tmrHour->setInterval(3600000);
    connect(tmrHour, &QTimer::timeout, this, &TfrmMain::tmrHourTimer);
}

void TfrmMain::BuildStatusBar() {
    for (int i = 0; i < StatusPanelCount; ++i) {
        FStatusPanels[i] = new QLabel(statusBar());
        // The nickname comes from the server: shown as it is, never read as markup.
        FStatusPanels[i]->setTextFormat(Qt::PlainText);
        FStatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // At least the panel's width, wider when its text needs it.
        int width = StatusPanelWidths[i];
        // The clock panel grows with the font. If the widest text measures 230 and the label
        // margin is 0, the width becomes 230 + 0 + 8 = 238 instead of 200; a text of 180 leaves it
        // at 200.
        if (i == ClockPanel)
            width = qMax(width, FStatusPanels[i]->fontMetrics().horizontalAdvance(WidestClockText) +
                                    2 * FStatusPanels[i]->margin() + 8);
        FStatusPanels[i]->setMinimumWidth(width);
        statusBar()->addWidget(FStatusPanels[i]);
    }
}

QLabel* TfrmMain::StatusPanel(int Index) const {
    return Index >= 0 && Index < StatusPanelCount ? FStatusPanels[Index] : nullptr;
}

void TfrmMain::WireEvents() {
    TKestAppClient& c = *FAppClient;
    c.ShowMessageHook = [this](const QString& Text, const QString& Title) {
        ShowMessageBox(this, Text, Title, TMsgIcon::Error);
    };
    c.OnLogin = [this](QObject*, int errorid) { DoLogin(errorid); };
    c.OnUserState = [this](QObject*, int UserType, const QString& UserID, const QString& NickName,
                           bool IsOnline) { DoUserState(UserType, UserID, NickName, IsOnline); };
    c.OnRecNotice = [this](QObject*, int RoomID, int NoticeType, const QString& Content) {
        DoRecNotice(RoomID, NoticeType, Content);
    };
    c.OnCreateRoom = [this](QObject*, std::unique_ptr<TRoomItem> RoomItem,
                            const QString& ErrorInfo) {
        // The list owns the record; the result dialogs work on a copy.
        const std::optional<TRoomItem> created =
            RoomItem ? std::optional<TRoomItem>(*RoomItem) : std::nullopt;
        if (RoomItem && FChatMain)
            FChatMain->DoAddRoomItem(std::move(RoomItem));
        DoCreateRoomResult(created ? &*created : nullptr, ErrorInfo, FAppClient->MeInfo.UserId,
                           this);
    };
    c.OnDisConnect = [this](QObject*) { DoDisConnect(); };
    c.OnHeartbeat = [this](QObject*, bool IsConnect) { DoHeartbeat(IsConnect); };
    c.OnRecPhoneMes = [this](QObject*, const TPhoneMesItem& Item) { DoRecPhoneMes(Item.IsSendOk); };
    c.OnRecImSendMes = [this](QObject*, const TMessageItem& Item) { DoRecImSendMes(Item); };
    c.OnIMImageUploadEnd = [this](QObject*, const QString& From, const QString& To,
                                  const QString& File) { DoIMImageUploadEnd(From, To, File); };
    c.OnImUndelivered = [this](QObject*, int Code, const QString& To, const QString& Content) {
        DoImUndelivered(Code, To, Content);
    };
    c.OnPhoneSendMes = [this](QObject*, const TPhoneMesItem& Item) {
        if (FOptions.IsOpenImSound)
            PlaySoundFile(PathInfo().IMMessageSoundFile());
        ShowRecPhoneMes(*FAppClient, Item);
    };
    c.OnDisConnectUser = [this](QObject*, const QString& reason) { DoDisConnectUser(reason); };
    c.OnDecreaseCmsCount = [this](QObject*) { ApplyLoginValues(); };
    c.OnImFriendList = [this](QObject*, const QString&) {
        HideSearchList();
        tvFriend->Rebuild();
        RefreshTalkForms();
    };
    c.OnAddUserToImUserList = [this](QObject*, TMeInfo* UserInfo) {
        if (!UserInfo)
            return;
        tvFriend->AddFriendNode(*UserInfo);
        if (TfrmTalk* form = FindTalkForm(UserInfo->UserId))
            form->ShowPeer();
    };
}

void TfrmMain::RunLogin() {
    ShowLoginForm(*FAppClient, [this](TfrmLogin& Dialog) { SetLoginForm(&Dialog); });
    // Picture addresses of messages point at the firm's web site, known once the dialog has
    // read the server's host.
    SetChatWebAddress(TAppConfig().WebSite);
    LoadOptions();
    ApplyModulePermissions();
}

void TfrmMain::LoadOptions() {
    // The file is chosen by the user id, so a call before the login would load the options under
    // the wrong name.
    FOptions.Load(PathInfo().GetUserConfigFile(FAppClient->MeInfo.UserId));
    ShowOptionTicks();
    ShowTabWindow(FirstTabCaption);
}

void TfrmMain::SaveOptions() {
    FOptions.Save(PathInfo().GetUserConfigFile(FAppClient->MeInfo.UserId));
}

// The tick items are the switches: the options follow every change of them.
void TfrmMain::BindOptionTicks() {
    // The member pointer is captured by value, so each handler keeps switching its own option
    // after the loop has ended.
    for (const TOptionTick& tick : OptionTicks)
        connect(Action(QString::fromLatin1(tick.Name)), &QAction::toggled, this,
                [this, field = tick.Field](bool on) { FOptions.*field = on; });
    ShowOptionTicks();
}

void TfrmMain::ShowOptionTicks() {
    // setChecked emits toggled when the state changes. The bound handler then stores the value
    // that was just read, so showing the options does not alter them.
    for (const TOptionTick& tick : OptionTicks)
        Action(QString::fromLatin1(tick.Name))->setChecked(FOptions.*tick.Field);
}

const TFont& TfrmMain::IMMessageFont() const {
    return FOptions.IMMessageFont;
}

void TfrmMain::SetIMMessageFont(const TFont& Font) {
    FOptions.IMMessageFont = Font;
}

void TfrmMain::ApplyLoginValues() {
    const TMeInfo& me = FAppClient->MeInfo;
    ::ApplyLoginValues(LoginValues(), me, PathInfo().ConfigFile());
    FStatusPanels[0]->setText(ConnectStateText(true));
    FStatusPanels[1]->setText(AccountText(me.UserId));
    FStatusPanels[2]->setText(NickNameText(me));
    FStatusPanels[3]->setText(UserTypeText(me));
    ApplyLoginValueMenus();
    if (TWeibo* weibo = TWeibo::Of(*FAppClient))
        weibo->SetupFromLogin();
}

void TfrmMain::DoLogin(int errorid) {
    // Code 0 means success; every other code is passed on to choose the message and decide whether
    // the updater starts.
    if (errorid == 0)
        DoLoginSucceeded();
    else
        DoLoginFailed(errorid);
}

void TfrmMain::DoLoginSucceeded() {
    if (TfrmLogin* dialog = LoginForm())
        dialog->LoginAnswered(0, QString(), false);
    FReconnect.LoggedIn();
    FTryNoticeTimes = 0;
    SyncReconnect();
    ApplyLoginValues();
    ApplyUserTypeMenus();
    const TMeInfo& me = FAppClient->MeInfo;
    SetPictureSources(TPictureSources({FAppClient->ImageWebRoot, FAppClient->FileWebRoot}));
    FDataManage->SetUserID(me.UserId);
    ShowHtmlFile(webDeptNotice, 1, FAppClient->deptnotice, me.UserId);
    const QString greeting = GetSysNotice(0);
    if (ShowHintNotice && !greeting.isEmpty())
        ShowHintNotice(QStringLiteral("温馨问候"), greeting);
    if (VipWarningDays(me, Clock().date()))
        tmrHour->start();
    if (me.IBTeach)
        FStatusPanels[5]->setText(VipEndText(me));
    // After a reconnect the room service is joined again; the rooms follow.
    if (FChatMain)
        FAppClient->Connect();
}

void TfrmMain::DoLoginFailed(int errorid) {
    const QString text = LoginErrorMessage(errorid, TAppConfig().WebSite);
    // An automatic reconnect that fails shows no box; the panel says why and the timer tries
    // again (a password changed meanwhile needs the user to know).
    if (TfrmLogin* dialog = LoginForm()) {
        dialog->LoginAnswered(errorid, text, LoginErrorStartsUpdater(errorid));
        return;
    }
    FReconnect.Refused(text);
    SyncReconnect();
}

void TfrmMain::SetLoginForm(TfrmLogin* Dialog) {
    FLoginForm = Dialog;
}

TfrmLogin* TfrmMain::LoginForm() const {
    return FLoginForm && FLoginForm->Waiting() ? FLoginForm.data() : nullptr;
}

void TfrmMain::DoUserState(int UserType, const QString& UserID, const QString& NickName,
                           bool IsOnline) {
    if (!tvFriend->UserState(UserID, IsOnline))
        return;
    if (TfrmTalk* form = FindTalkForm(UserID))
        form->UpdateUserHead();
    if (SameId(UserID, FAppClient->MeInfo.UserId) || !FOptions.IsOpenMessage || !ShowHintNotice ||
        !PresenceAlertWanted(FAppClient->MeInfo.UserType, UserType, IsOnline))
        return;
    ShowHintNotice(PresenceAlertTitle(IsOnline),
                   PresenceAlertHtml(UserType, UserID, NickName, IsOnline));
}

void TfrmMain::DoRecNotice(int RoomID, int NoticeType, const QString& Content) {
    const QString html = RenderReceivedContent(Content);
    QString title;
    switch (NoticeType) {
    case 2:
    case 4: {
        QString roomName;
        if (!AddRoomNotice || !AddRoomNotice(RoomID, html, roomName))
            return;
        title = QStringLiteral("直播间【") + roomName + QStringLiteral("】公告");
        NotifyRoomItem(TNotifyKind::RoomNotice, RoomID, roomName, html);
        break;
    }
    case 3:
        ShowHtmlFile(webDeptNotice, 1, Content, FAppClient->MeInfo.UserId);
        title = QStringLiteral("系统公告");
        break;
    case 99:
        title = QStringLiteral("系统通知");
        break;
    default:
        return;
    }
    if (ShowHintNotice)
        ShowHintNotice(title, html);
}

void TfrmMain::DoDisConnect() {
    FStatusPanels[0]->setText(ConnectStateText(false));
    if (FChatMain)
        FChatMain->DoEventOnDisConnect();
    // Nobody's presence is known without the link; the next contact list tells it again.
    tvFriend->AllOffline();
    RefreshTalkForms();
    // A program that is ending (forced offline) must not log itself in again meanwhile.
    if (!FClosing && FReconnect.LinkLost(LoginForm() != nullptr))
        SyncReconnect();
}

void TfrmMain::DoHeartbeat(bool IsConnect) {
    if (IsConnect)
        FStatusPanels[0]->setText(ConnectStateText(true));
    else
        DoDisConnect();
}

void TfrmMain::tmrTryConnectTimer() {
    const TReconnectState::TTick tick = FReconnect.Tick();
    SyncReconnect();
    if (tick == TReconnectState::TTick::Attempt)
        ReLogin();
}

void TfrmMain::SyncReconnect() {
    const bool running = FReconnect.Running();
    lblTryConnect->setText(FReconnect.PanelText());
    lblTryCountdown->setText(FReconnect.CountdownText());
    if (running && !tmrTryConnect->isActive())
        tmrTryConnect->start();
    else if (!running)
        tmrTryConnect->stop();
    PlTryConnectWait->setVisible(running);
    if (running) {
        CenterReconnectPanel();
        PlTryConnectWait->raise();
    }
}

void TfrmMain::CenterReconnectPanel() {
    // The text and the button change the panel's size, so it is measured first. A window 1000 wide
    // and a panel 200 wide give a left edge of (1000 - 200) / 2 = 400.
    PlTryConnectWait->adjustSize();
    PlTryConnectWait->move((width() - PlTryConnectWait->width()) / 2,
                           (height() - PlTryConnectWait->height()) / 2);
}

void TfrmMain::resizeEvent(QResizeEvent* Event) {
    QMainWindow::resizeEvent(Event);
    // A hidden panel is left alone, since SyncReconnect centres it whenever it is shown.
    if (PlTryConnectWait->isVisible())
        CenterReconnectPanel();
}

// A fresh link for every attempt: one still waiting for its login answer is dropped first.
void TfrmMain::ReLogin() {
    FAppClient->DisConnect();
    FAppClient->Login();
}

void TfrmMain::DoDisConnectUser(const QString& reason) {
    // Set before DisConnect, so a disconnect event raised by it cannot start a reconnect, and
    // closing the window later asks no question.
    FClosing = true;
    tmrTryConnect->stop();
    FAppClient->DisConnect();
    hide();
    const QString title = QStringLiteral("您被强制下线了");
    const QString text = QStringLiteral("原因是：") + reason;
    // The guarded pointer turns null when the popup is deleted, so a popup that is already gone
    // does not start the wait below.
    QPointer<QWidget> popup =
        ShowHintNotice ? ShowHintNotice(title, BuildRedHintHtml(text)) : nullptr;
    if (!ShowHintNotice)
        ShowMessageBox(nullptr, text, title, TMsgIcon::Information);
    if (popup) {
        // Keeps the program alive while the user reads the reason. The loop ends when the popup is
        // destroyed, not when it is hidden, so a popup returned by the hook must delete itself on
        // closing.
        QEventLoop wait;
        connect(popup, &QObject::destroyed, &wait, &QEventLoop::quit);
        wait.exec();
    }
    Terminate();
}

void TfrmMain::DoRecPhoneMes(bool IsSendOk) {
    // Only a message that was sent can have changed the values on display, so a failure skips the
    // refresh.
    if (IsSendOk)
        ApplyLoginValues();
    if (ShowHintNotice)
        ShowHintNotice(QStringLiteral("系统提示"),
                       BuildRedHintHtml(IsSendOk ? QStringLiteral("短信发送成功！")
                                                 : QStringLiteral("短信发送失败，请联系管理员！")));
}

void TfrmMain::TmrShowTimeTimer() {
    const TKestAppClient& c = *FAppClient;
    const bool expert = c.MeInfo.UserType == usertype::Expert;
    const QDateTime now = Clock();
    ++FTryNoticeTimes;
    if (ShowHintNotice && FTryNoticeTimes == RecommendAfterSeconds && !expert &&
        !c.notice.trimmed().isEmpty())
        ShowHintNotice(QStringLiteral("近期推荐"), RecommendHtml(RenderReceivedContent(c.notice)));
    FStatusPanels[4]->setText(ClockText(now));
    const std::optional<TTimedTip> tip = expert ? std::nullopt : FTipSchedule.Due(now);
    if (ShowHintNotice && tip) {
        const QString html = GetSysNotice(tip->PType);
        if (!html.isEmpty())
            ShowHintNotice(tip->Title, html);
    }
}

void TfrmMain::tmrHourTimer() {
    if (!ShowHintNotice)
        return;
    // The days are worked out afresh each hour, so the reminder follows the current date and falls
    // silent once no warning is due.
    if (const auto days = VipWarningDays(FAppClient->MeInfo, Clock().date()))
        ShowHintNotice(QStringLiteral("温馨提醒"), VipWarningHtml(*days));
}

QString TfrmMain::GetSysNotice(int Atype) const {
    return PickSysNotice(Atype);
}

void TfrmMain::CreateSendImgThread(TUploadType AUploadType, int ARoomID, const QString& AUserID,
                                   const QString& ASaveName, const QString& AFileName) {
    if (!TFtpClientThread::HasAccount(*FAppClient)) {
        ShowMessageBox(this, QStringLiteral("服务器没有提供上传帐号，图片无法上传！"),
                       QStringLiteral("提示"), TMsgIcon::Error);
        return;
    }
    TFtpClientThread* worker = TFtpClientThread::ForAccount(*FAppClient, this);
    worker->SaveName = ASaveName;
    worker->FileName = AFileName;
    worker->UploadType = AUploadType;
    worker->RoomID = ARoomID;
    worker->UserID = AUserID;
    worker->start();
}

void TfrmMain::customEvent(QEvent* Event) {
    if (Event->type() != TWorkerNotice::EventType())
        return QMainWindow::customEvent(Event);
    const auto* notice = static_cast<TWorkerNotice*>(Event);
    if (notice->Message == WM_RoomImageStored)
        DoRoomImageStored(notice->FileName, int(notice->Value));
    else if (notice->Message == WM_ImImageStored)
        DoImImageStored(notice->FileName, notice->UserID);
    else if (notice->Message == WM_UploadFailed)
        DoImageUploadFailed();
}

void TfrmMain::DoRoomImageStored(const QString& FileName, int RoomID) {
    // Room number 0 stands for no room, so there is nobody to tell about the stored picture.
    if (RoomID != 0)
        FAppClient->SendImageUploadEnd(RoomID, FileName);
}

void TfrmMain::DoImImageStored(const QString& FileName, const QString& UserID) {
    FAppClient->SendIMImageUploadEnd(UserID, FileName);
}

// The receivers keep a waiting picture; the sender must know that it will never come.
void TfrmMain::DoImageUploadFailed() {
    const QString text = QStringLiteral("图片上传失败，对方无法看到这张图片，请重新发送。");
    if (ShowHintNotice)
        ShowHintNotice(QStringLiteral("提示"), text);
    else
        ShowMessageBox(this, text, QStringLiteral("提示"), TMsgIcon::Error);
}

// The user's window from the registry, made by the opener and registered when absent.
static QWidget* ShowRegistered(TWindowRegistry<QWidget>& Registry,
                               const TfrmMain::TWindowOpener& Opener, TfrmMain& Main,
                               const QString& UserID) {
    QWidget* form = Registry.FindOrAdd(
        UserID, [&]() -> QWidget* { return Opener ? Opener(Main, UserID) : nullptr; });
    BringToFront(form);
    return form;
}

QWidget* TfrmMain::ShowFileShareForm(const QString& UserID) {
    return ShowRegistered(FFileShareFormList, FileShareFormOpener(), *this, UserID);
}

QWidget* TfrmMain::FindFileShareForm(const QString& UserID) const {
    return FFileShareFormList.Find(UserID);
}

void TfrmMain::RemoveFileShareForm(QWidget* FileShareForm) {
    FFileShareFormList.Remove(FileShareForm);
}

// The caption is the key: a tab already carrying it is brought forward and Create is not called.
// Otherwise the new window is wrapped in a page, and that page, not the window, is returned. Null
// means that no window could be made.
QWidget* TfrmMain::OpenTab(const QString& Caption, const std::function<QWidget*()>& Create) {
    int found = -1;
    for (int i = 0; i < MainPageControl->count(); ++i)
        if (MainPageControl->tabText(i) == Caption)
            found = i;
    if (found >= 0) {
        MainPageControl->setCurrentIndex(found);
        return MainPageControl->widget(found);
    }
    QWidget* window = Create ? Create() : nullptr;
    if (!window)
        return nullptr;
    auto* page = new QWidget(MainPageControl);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The Qt::Widget flag turns a top-level window into an ordinary child that fits the page.
    // setParent also hides it, which is why show() follows.
    window->setParent(page, Qt::Widget);
    layout->addWidget(window);
    window->show();
    MainPageControl->setCurrentIndex(MainPageControl->addTab(page, Caption));
    UpdateTabCloseButtons();
    return page;
}

// The first tab is permanent, so index 0 is refused along with indexes outside the range.
bool TfrmMain::CloseTab(int Index) {
    if (Index <= 0 || Index >= MainPageControl->count())
        return false;
    QWidget* page = MainPageControl->widget(Index);
    const QList<QWidget*> windows = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // The windows are closed before the page is deleted, so their own close handling still runs;
    // deleting the page alone would skip it.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        (*it)->close();
    // removeTab takes the page out of the control but does not delete it.
    MainPageControl->removeTab(Index);
    delete page;
    MainPageControl->setCurrentIndex(0);
    return true;
}

void TfrmMain::UpdateTabCloseButtons() {
    QTabBar* bar = MainPageControl->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        if (QWidget* button = bar->tabButton(i, QTabBar::RightSide))
            button->setVisible(i != 0 && i == bar->currentIndex());
}

// The room list has its own constructor function; every other caption is looked up among the web
// pages. The function runs only if the tab is not open yet.
void TfrmMain::ShowTabWindow(const QString& Caption) {
    OpenTab(Caption, [&] {
        return Caption == RoomListCaption ? CreateChatMain() : CreateWebPageForm(Caption);
    });
}

void TfrmMain::showEvent(QShowEvent* Event) {
    // The saved placement is applied on the first show only, so a later show keeps the position
    // the user chose. The title and the notice page below are renewed on every show.
    if (!FPlaced) {
        FPlaced = true;
        const QScreen* primary = QGuiApplication::primaryScreen();
        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens())
            screens << screen->availableGeometry();
        const TWindowPlacement place =
            PlaceWindow(TWindowPlacement::Load(PathInfo().ConfigFile(), PlacementSection), screens,
                        primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768));
        // The rectangle first: without a window manager a maximised state alone changes nothing.
        setGeometry(place.Normal);
        // Adding the flag with | keeps the other window state bits as they are.
        if (place.Maximized)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    setWindowTitle(QString::fromUtf8(ProgramNameText) + QString::fromUtf8(ApplicationTitle) +
                   QStringLiteral(" V") + ClientVersion);
    webSysNotice->Navigate(TAppConfig().WebSite + QStringLiteral("/vornex/notice.htm"));
    QMainWindow::showEvent(Event);
}

void TfrmMain::closeEvent(QCloseEvent* Event) {
    if (!FClosing) {
        bool keep = false;
        bool confirmed = false;
        if (CloseToTray(keep, confirmed)) {
            Event->ignore();
            hide();
            return;
        }
        if (keep || (!confirmed && !ShowMessageBox(this, QStringLiteral("您确定要退出系统吗？"),
                                                   QStringLiteral("询问"), TMsgIcon::Question))) {
            FQuitRequested = false;
            Event->ignore();
            return;
        }
        FClosing = true;
        QCoreApplication::processEvents();
        hide();
    }
    KillVideoClient();
    if (FChatMain)
        FChatMain->DoEventOnFree();
    SaveOptions();
    TWindowPlacement{isMaximized() ? normalGeometry() : geometry(), isMaximized()}.Save(
        PathInfo().ConfigFile(), PlacementSection);
    if (!FLeftColumn->isHidden())
        TIniFile(PathInfo().ConfigFile())
            .WriteInteger(PlacementSection, LeftWidthKey, splColumns->sizes().constFirst());
    ClearDirectory(PathInfo().CutScreenPath());
    Event->accept();
    Terminate();
}
