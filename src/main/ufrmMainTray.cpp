// The main window's tray icon, desktop notifications of what arrives in windows the user is not
// looking at, and the close question while the tray is there.

#include "link/uKestAppClient.h"
#include "main/ufrmMain.h"
#include "main/ufrmTalk.h"
#include "platform/uAccessibility.h"
#include "platform/uDesktopNotifier.h"
#include "platform/uMessageBox.h"
#include "platform/uWindowFront.h"
#include "rooms/ufrmChat.h"
#include "rooms/ufrmChatMain.h"
#include "shell/uPathInfo.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTabWidget>

namespace {

const QString TrayTitle = QStringLiteral("Vornex Tessary");
const QString TalkPrefix = QStringLiteral("talk:");
const QString RoomPrefix = QStringLiteral("room:");

// The program's mark, with the unread count in a red badge when there is any.
QIcon TrayIcon(int Unread) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x00, 0x33, 0x99));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(22);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("V"));
    if (Unread > 0) {
        const QRectF badge(14, 0, 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE0, 0x20, 0x20));
        p.drawEllipse(badge);
        font.setPixelSize(Unread > 9 ? 10 : 13);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter,
                   Unread > 99 ? QStringLiteral("99+") : QString::number(Unread));
    }
    p.end();
    return QIcon(pixmap);
}

} // namespace

void TfrmMain::InstallTray(bool TrayAvailable) {
    if (FTray || !TrayAvailable)
        return;
    FTray = new QSystemTrayIcon(this);
    FTray->setObjectName(QStringLiteral("Tray"));
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnTray"));
    QAction* open = menu->addAction(QStringLiteral("打开主窗口"));
    open->setObjectName(QStringLiteral("mnTrayOpen"));
    connect(open, &QAction::triggered, this, [this] { BringToFront(this); });
    // The options menu's own item: both stay in step, and it is there for the same users.
    menu->addAction(Action(QStringLiteral("mnNoDisturb")));
    menu->addSeparator();
    QAction* quit = menu->addAction(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("mnTrayQuit"));
    connect(quit, &QAction::triggered, this, &TfrmMain::Quit);
    FTray->setContextMenu(menu);
    connect(FTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
            BringToFront(this);
    });
    UpdateTray();
    FTray->show();
}

void TfrmMain::SetNotifier(std::unique_ptr<TDesktopNotifier> Notifier) {
    FNotifier = std::move(Notifier);
    if (FNotifier)
        FNotifier->OnActivated = [this](const QString& Target) { OpenNotifyTarget(Target); };
}

void TfrmMain::UpdateTray() {
    if (!FTray)
        return;
    FTray->setIcon(TrayIcon(FUnread.Total()));
    FTray->setToolTip(FUnread.ToolTip(TrayTitle));
}

void TfrmMain::ClearUnread(const QString& Target) {
    FUnread.Clear(Target);
    UpdateTray();
}

void TfrmMain::NotifyReceived(const TNotifyInput& In, QWidget* Pane) {
    TNotifyInput in = In;
    in.NoDisturb = Action(QStringLiteral("mnNoDisturb"))->isChecked();
    const std::optional<TNotification> n = NotifyDecision(in);
    if (!In.Own && !In.History)
        Announce(Pane, n ? n->Title + QStringLiteral("：") + n->Body
                         : PlainTextOf(In.Html, NotifyBodyLength));
    if (!In.Own && !In.History && !In.WindowActive) {
        FUnread.Add(In.Target);
        UpdateTray();
    }
    if (n && FNotifier)
        FNotifier->Show(n->Title, n->Body, n->Target);
}

void TfrmMain::NotifyRoomItem(TNotifyKind Kind, int RoomID, const QString& RoomName,
                              const QString& Html) {
    TNotifyInput in;
    in.Kind = Kind;
    in.WindowActive = RoomShown(RoomID);
    in.SoundOn = FOptions.IsOpenRoomSound;
    in.From = RoomName;
    in.FromId = QString::number(RoomID);
    in.Html = Html;
    in.Target = RoomTarget(RoomID);
    NotifyReceived(in, FChatMain ? FChatMain->FindRoomForm(RoomID) : nullptr);
}

void TfrmMain::OpenNotifyTarget(const QString& Target) {
    if (Target.startsWith(TalkPrefix)) {
        ShowTalkForm(Target.mid(TalkPrefix.size()), true);
        return;
    }
    if (!Target.startsWith(RoomPrefix))
        return;
    ShowTabWindow(RoomListCaption);
    if (FChatMain) {
        const int tab = FChatMain->FindRoomTab(Target.mid(RoomPrefix.size()).toInt());
        if (tab > 0)
            FChatMain->PageControlChat->setCurrentIndex(tab);
    }
    BringToFront(this);
}

bool TfrmMain::RoomShown(int RoomID) const {
    if (!FChatMain || !isActiveWindow() || !FChatMain->isVisible())
        return false;
    const int tab = FChatMain->FindRoomTab(RoomID);
    return tab > 0 && FChatMain->PageControlChat->currentIndex() == tab;
}

void TfrmMain::changeEvent(QEvent* Event) {
    if (Event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FUnread.ClearStartingWith(RoomPrefix);
        UpdateTray();
    }
    QMainWindow::changeEvent(Event);
}

void TfrmMain::Quit() {
    FQuitRequested = true;
    if (!close())
        FQuitRequested = false;
}

bool TfrmMain::CloseToTray(bool& Keep, bool& Confirmed) {
    Keep = Confirmed = false;
    if (!FTray || !FTray->isVisible() || FQuitRequested)
        return false;
    if (FOptions.CloseAction == TCloseAction::Ask) {
        const int choice = ShowChoiceBox(
            this, QStringLiteral("关闭主窗口时，是最小化到系统托盘，还是退出系统？以后不再询问。"),
            QStringLiteral("询问"), {QStringLiteral("最小化到托盘"), QStringLiteral("退出系统")});
        if (choice < 0) {
            Keep = true;
            return false;
        }
        FOptions.CloseAction = choice == 0 ? TCloseAction::ToTray : TCloseAction::Quit;
        // Remembered at once: the program may end otherwise than through this window.
        SaveOptions();
        Confirmed = FOptions.CloseAction == TCloseAction::Quit;
    }
    return FOptions.CloseAction == TCloseAction::ToTray;
}
