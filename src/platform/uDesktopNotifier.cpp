/*
 * Shows notifications by one of two routes, chosen once in CreateDesktopNotifier, and hands the
 * target of a clicked one to OnActivated. The bus route learns a notification's id from the
 * service's asynchronous reply and keeps the target under it until a click or a closing takes it
 * out. The tray route has no ids and remembers just the latest target.
 */
#include "platform/uDesktopNotifier.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSystemTrayIcon>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
// Show sends this key and ActionInvoked compares with it, so both must use the same one.
const QString DefaultAction = QStringLiteral("default");
} // namespace

bool TFreedesktopNotifier::Available() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // Desktops often start their notification service on the first call.
    return bus.interface()->isServiceRegistered(Service).value() ||
           bus.interface()->activatableServiceNames().value().contains(Service);
}

TFreedesktopNotifier::TFreedesktopNotifier() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                SLOT(ActionInvoked(uint, QString)));
    bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                SLOT(NotificationClosed(uint, uint)));
}

void TFreedesktopNotifier::Show(const QString& Title, const QString& Body, const QString& Target) {
    // The 0 asks for a new notification instead of replacing one, and -1 leaves the display time
    // to the service. Both have explicit types because the D-Bus signature of the call follows
    // from them.
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    // The body may be read as markup: received text is escaped.
    call << QApplication::applicationDisplayName() << uint(0) << QString() << Title
         << Body.toHtmlEscaped() << QStringList{DefaultAction, QStringLiteral("打开")}
         << QVariantMap{} << int(-1);
    // Not waited for: the service may be slow, and the window goes on meanwhile.
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, Target](QDBusPendingCallWatcher* Done) {
                const QDBusPendingReply<uint> reply = *Done;
                // An error reply brings no id, so nothing is stored for it.
                if (reply.isValid())
                    FTargets.insert(reply.value(), Target);
                Done->deleteLater();
            });
}

void TFreedesktopNotifier::ActionInvoked(uint Id, const QString& Action) {
    // An id not recorded here yields an empty target, so signals about other notifications are
    // ignored.
    const QString target = FTargets.value(Id);
    if (Action != DefaultAction || target.isEmpty())
        return;
    // Taken out before the handler runs, so a repeated signal for this id does not activate it
    // twice.
    FTargets.remove(Id);
    if (OnActivated)
        OnActivated(target);
}

void TFreedesktopNotifier::NotificationClosed(uint Id, uint) {
    FTargets.remove(Id);
}

TTrayBalloonNotifier::TTrayBalloonNotifier(QSystemTrayIcon* Tray)
    : FTray(Tray) {
    if (Tray)
        FClicked = QObject::connect(Tray, &QSystemTrayIcon::messageClicked, Tray, [this] {
            if (OnActivated && !FLastTarget.isEmpty())
                OnActivated(FLastTarget);
        });
}

TTrayBalloonNotifier::~TTrayBalloonNotifier() {
    // The tray icon can outlive this object, and the connected lambda uses this.
    QObject::disconnect(FClicked);
}

void TTrayBalloonNotifier::Show(const QString& Title, const QString& Body, const QString& Target) {
    if (!FTray || !FTray->isVisible())
        return;
    // A balloon click carries no id: after A and then B were shown, it opens B's target.
    FLastTarget = Target;
    FTray->showMessage(Title, Body, QSystemTrayIcon::Information);
}

std::unique_ptr<TDesktopNotifier> CreateDesktopNotifier(QSystemTrayIcon* Tray) {
    if (TFreedesktopNotifier::Available())
        return std::make_unique<TFreedesktopNotifier>();
    return std::make_unique<TTrayBalloonNotifier>(Tray);
}
