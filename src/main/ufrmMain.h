#pragma once

// The working window after login: menus and tool bar, the friend tree, the tabbed centre, the
// status bar, the reconnect panel. It owns the one application client, wires its events, runs
// the login dialog and keeps the registries of conversation and file-share windows.

#include "files/uFtpClientThread.h"
#include "main/uMainOptions.h"
#include "main/uNotifyRules.h"
#include "main/uReconnectState.h"
#include "main/uTipSchedule.h"
#include "main/uWindowRegistry.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSplitter;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class QToolBar;
class TFriendTree;
class TfrmLogin;
class TfrmTalk;
class TKestAppClient;
class TDataManage;
class TDesktopNotifier;
class TMeInfo;
class TMessageItem;
class TWebPane;
class TfrmChatMain;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int StatusPanelCount = 6;
    // The first tab, opened at start-up; it never closes.
    inline static const QString FirstTabCaption = QStringLiteral("服务指南");
    // The tab of the room list.
    inline static const QString RoomListCaption = QStringLiteral("专家直播间");

    // Builds the window, the application client and the event wiring; the login runs in
    // RunLogin, so the window can be built without a dialog.
    explicit TfrmMain(QWidget* Parent = nullptr);
    ~TfrmMain() override;

    // The login dialog (modal; the program ends inside it when nobody logs in), then the
    // options and the module permissions.
    void RunLogin();
    // The login dialog that the login answers go to while it waits (RunLogin sets its own).
    void SetLoginForm(TfrmLogin* Dialog);
    TfrmLogin* LoginForm() const;
    // Hides the menu items and tool-bar buttons whose module the user lacks (not for the super
    // administrator).
    void ApplyModulePermissions();

    TKestAppClient& AppClient() const { return *FAppClient; }
    TDataManage& DataManage() const { return *FDataManage; }

    // Private conversation windows, one per peer (compared without regard to case). Asked for
    // by the user, the window comes to the front; for an incoming message it opens minimised and
    // flashes without taking the focus. An empty id opens nothing.
    TfrmTalk* ShowTalkForm(const QString& UserID, bool IsUserDo);
    TfrmTalk* FindTalkForm(const QString& UserID) const;
    void RemoveTalkForm(QWidget* TalkForm);

    // File-share windows, one per user. The window type registers its opener when it exists;
    // until then the Show call opens nothing.
    using TWindowOpener = std::function<QWidget*(TfrmMain& Main, const QString& UserID)>;
    static void SetFileShareFormOpener(TWindowOpener Opener);
    static bool HasFileShareForm();
    QWidget* ShowFileShareForm(const QString& UserID);
    QWidget* FindFileShareForm(const QString& UserID) const;
    void RemoveFileShareForm(QWidget* FileShareForm);

    // Starts the FTP upload of a message picture with the server's FTP account; this window is
    // told when it is stored and announces it (room pictures with a room id, private pictures to
    // the addressee).
    void CreateSendImgThread(TUploadType AUploadType, int ARoomID, const QString& AUserID,
                             const QString& ASaveName, const QString& AFileName);

    // The font of outgoing private messages, kept with the options.
    const TFont& IMMessageFont() const;
    void SetIMMessageFont(const TFont& Font);

    // A new trade model window for a received machine-readable instruction (comma-separated
    // name=value pairs) from the room captioned ACmdFrom, filled and computed.
    void ShowCmdStr(const QString& ACmdStr, const QString& ACmdFrom);

    // A random tip of the dictionary as HTML; empty when there is none.
    QString GetSysNotice(int Atype) const;

    // Opens the tab with exactly that caption (the last match when several), or adds it with
    // the window that `Create` makes; a null window adds nothing. Returns the page.
    QWidget* OpenTab(const QString& Caption, const std::function<QWidget*()>& Create);
    // Closes a tab other than the first, with the windows on it; false for the first page.
    bool CloseTab(int Index);

    // The notice popup (title, HTML) of the program, returning the popup while it is open.
    using THintNotice = std::function<QWidget*(const QString& Title, const QString& Html)>;
    THintNotice ShowHintNotice;
    // Hands a room notice (room id, HTML made safe) to the room list window and names the room;
    // false, or unset, while there is no room list window: the notice is then not shown.
    std::function<bool(int RoomID, const QString& Html, QString& RoomName)> AddRoomNotice;
    // Ends the program (the close sequence and a forced logout end here).
    std::function<void()> Terminate;
    // The status-bar clock; tests move it.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

    // The tray icon with the unread count and its menu, when the desktop has a tray; closing the
    // window then asks once whether to go to the tray or to quit.
    void InstallTray(bool TrayAvailable);
    QSystemTrayIcon* Tray() const { return FTray; }
    // Where desktop notifications go; the main program sets the platform's, tests their own.
    void SetNotifier(std::unique_ptr<TDesktopNotifier> Notifier);
    // A received item: announced on Pane, counted and notified unless the rules say otherwise.
    void NotifyReceived(const TNotifyInput& In, QWidget* Pane);
    // The window of a notification's target, brought to the front.
    void OpenNotifyTarget(const QString& Target);
    const TUnreadCount& Unread() const { return FUnread; }
    // "退出系统" and the tray's "退出": the close sequence without the tray question.
    void Quit();

    // Controls other Parts and the tests reach.
    QTabWidget* MainPageControl;
    TFriendTree* tvFriend;
    QLineEdit* edSearch;
    QListWidget* lbSearch; // the floating result list of the search box
    QMenu* menuImUser;     // the friend tree's context menu
    QSplitter* splColumns; // the contact column and the tabs; the column's width is kept
    QGroupBox* gbNotice;
    QPushButton* btnNotice;
    TWebPane* webDeptNotice; // "重要公告"
    TWebPane* webSysNotice;  // the firm's notice strip under the tabs
    QFrame* PlTryConnectWait;
    QLabel* lblTryConnect;
    QLabel* lblTryCountdown;    // seconds to the next attempt
    QPushButton* BtnTryConnect; // "立即重新连接"
    QToolBar* ToolBar;
    QTimer* TmrShowTime;
    QTimer* tmrTryConnect;
    QTimer* tmrHour;
    QLabel* StatusPanel(int Index) const;
    // Menu items and tool-bar buttons by object name ("mnSendSysNotice", "tbIntro", ...).
    QAction* Action(const QString& Name) const;
    QMenu* Menu(const QString& Name) const;

    // The room list of the "专家直播间" tab while it is open.
    TfrmChatMain* ChatMain() const;

    int TryConnectTimes() const { return FReconnect.TryConnectTimes(); }
    int TryNoticeTimes() const { return FTryNoticeTimes; }
    const TMainOptions& Options() const { return FOptions; }

public slots:
    // Upload worker notifications, arriving as TWorkerNotice events: 2025 a room picture is
    // stored, 2026 a private-message picture is stored.
    void DoRoomImageStored(const QString& FileName, int RoomID);
    void DoImImageStored(const QString& FileName, const QString& UserID);
    void DoImageUploadFailed();

protected:
    void customEvent(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void BuildControls();
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    void WireEvents();
    void ApplyLoginValues();
    void ApplyUserTypeMenus();
    void ApplyLoginValueMenus();
    void LoadOptions();
    void SaveOptions();
    void BindOptionTicks();
    void ShowOptionTicks();
    void SyncReconnect();
    void CenterReconnectPanel();
    void ReLogin();
    void LendToWindows(bool Lend);

    // Application-client events.
    void DoLogin(int errorid);
    void DoLoginSucceeded();
    void DoLoginFailed(int errorid);
    void DoUserState(int UserType, const QString& UserID, const QString& NickName, bool IsOnline);
    void DoDisConnect();
    void DoHeartbeat(bool IsConnect);
    void DoDisConnectUser(const QString& reason);
    void DoRecPhoneMes(bool IsSendOk);
    void DoRecNotice(int RoomID, int NoticeType, const QString& Content);
    void DoRecImSendMes(const TMessageItem& MessageItem);
    void DoIMImageUploadEnd(const QString& FromUserID, const QString& ToUserID,
                            const QString& MD5FileName);
    void DoImUndelivered(int Code, const QString& ToUserID, const QString& Content);
    // After the contact list changed: open conversations show their peer's record again.
    void RefreshTalkForms();

    // The friend tree's search box and context menu.
    void BuildFriendControls(QWidget* FriendBox);
    void SearchFriends(const QString& Text);
    void HideSearchList();
    void SearchResultChosen(QListWidgetItem* Item);
    void BuildFriendMenu();
    // Sets the context menu's entries for the selection; false when none is left.
    bool UpdateFriendMenu();
    void SelectedFriendAction(void (TfrmMain::*Action)(const TMeInfo& Friend));
    void OpenFriendTalk(const TMeInfo& Friend);
    void SendPhoneToSelected();
    void OpenForceOffline(const TMeInfo& Friend);
    // A customer or adviser without VIP is told so instead of reaching an expert's files.
    bool RefuseWithoutVip(const TMeInfo& Friend);
    void OpenFriendShareFiles(const TMeInfo& Friend);
    void OpenFriendHistory(const TMeInfo& Friend);
    void OpenFriendAdviser(const TMeInfo& Friend);
    void OpenFriendLoginLog(const TMeInfo& Friend);

    void TmrShowTimeTimer();
    void tmrTryConnectTimer();
    void tmrHourTimer();
    void ShowTabWindow(const QString& Caption);
    QWidget* CreateChatMain();
    void UpdateTabCloseButtons();

    // The tray and the close question.
    void UpdateTray();
    void ClearUnread(const QString& Target);
    // True when the close goes to the tray; asks the first time (Cancel keeps the window:
    // Keep is set).
    bool CloseToTray(bool& Keep, bool& Confirmed);
    bool RoomShown(int RoomID) const;
    // A notice or instruction of a room, under the room sound option.
    void NotifyRoomItem(TNotifyKind Kind, int RoomID, const QString& RoomName, const QString& Html);

    std::unique_ptr<TDataManage> FDataManage;
    std::unique_ptr<TKestAppClient> FAppClient;
    TReconnectState FReconnect;
    TMainOptions FOptions;
    TTipSchedule FTipSchedule;
    TWindowRegistry<TfrmTalk> FTalkFormList;
    TWindowRegistry<QWidget> FFileShareFormList;
    int FTryNoticeTimes = 0;
    QLabel* FStatusPanels[StatusPanelCount] = {};
    QWidget* FLeftColumn = nullptr;
    bool FClosing = false;
    bool FPlaced = false;
    QPointer<TfrmChatMain> FChatMain;
    QPointer<TfrmLogin> FLoginForm;
    QSystemTrayIcon* FTray = nullptr;
    std::unique_ptr<TDesktopNotifier> FNotifier;
    TUnreadCount FUnread;
    bool FQuitRequested = false;
};

// The main window while it exists.
extern TfrmMain* frmMain;
