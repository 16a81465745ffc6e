#pragma once

// Desktop notifications: the freedesktop notification service on the session bus, or the tray
// icon's balloon where that service is missing. A click on a notification hands its target back.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QSystemTrayIcon;

class TDesktopNotifier {
public:
    virtual ~TDesktopNotifier() = default;
    // Shows one notification; OnActivated gets Target when the user clicks it.
    virtual void Show(const QString& Title, const QString& Body, const QString& Target) = 0;
    std::function<void(const QString& Target)> OnActivated;
};

// Over org.freedesktop.Notifications; clicks arrive as its "default" action.
class TFreedesktopNotifier : public QObject, public TDesktopNotifier {
    Q_OBJECT
public:
    // False without a session bus or without the service on it.
    static bool Available();
    TFreedesktopNotifier();
    void Show(const QString& Title, const QString& Body, const QString& Target) override;

private slots:
    void ActionInvoked(uint Id, const QString& Action);
    void NotificationClosed(uint Id, uint Reason);

private:
    QHash<uint, QString> FTargets;
};

// The tray icon's balloon; a click on it opens the latest notification's target.
class TTrayBalloonNotifier : public TDesktopNotifier {
public:
    explicit TTrayBalloonNotifier(QSystemTrayIcon* Tray);
    ~TTrayBalloonNotifier() override;
    void Show(const QString& Title, const QString& Body, const QString& Target) override;

private:
    QPointer<QSystemTrayIcon> FTray;
    QMetaObject::Connection FClicked;
    QString FLastTarget;
};

// The notification service when the session bus has one, else the tray's balloon (Tray may be
// null: then nothing is shown).
std::unique_ptr<TDesktopNotifier> CreateDesktopNotifier(QSystemTrayIcon* Tray);
