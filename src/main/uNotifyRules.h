#pragma once

// When a received item earns a desktop notification, with what text and which window it opens,
// and the unread counts the tray icon shows. No display: the main window asks and shows.

#include <QMap>
#include <QString>
#include <optional>

enum class TNotifyKind { PrivateMessage, RoomNotice, Instruction };

struct TNotifyInput {
    TNotifyKind Kind = TNotifyKind::PrivateMessage;
    bool Own = false;          // the user's own message coming back from the server
    bool History = false;      // replayed on entering a room, not new
    bool WindowActive = false; // the window that shows it has the focus
    bool NoDisturb = false;    // "免打扰"
    bool SoundOn = true;       // the kind's switch: private-message or room sounds
    QString From;              // the sender's nickname, or the room's name
    QString FromId;            // the sender's id (shown when there is no nickname)
    QString Html;              // the content as shown
    QString Target;            // TNotification::Target of the window
};

struct TNotification {
    QString Title;
    QString Body;   // plain text, at most BodyLength characters
    QString Target; // "talk:" + peer id or "room:" + room id
};

constexpr int NotifyBodyLength = 120;

// Nothing for own, replayed or watched items, under do-not-disturb, or with the kind's switch
// off.
std::optional<TNotification> NotifyDecision(const TNotifyInput& In);

QString TalkTarget(const QString& PeerId);
QString RoomTarget(int RoomID);

// The text of message HTML, blanks folded, cut to Length characters with an ellipsis.
QString PlainTextOf(const QString& Html, int Length);

// Unread items per window, for the tray's tool tip and badge.
class TUnreadCount {
public:
    void Add(const QString& Target) { ++FCounts[Target]; }
    void Clear(const QString& Target) { FCounts.remove(Target); }
    // Every target whose name starts with Prefix ("room:").
    void ClearStartingWith(const QString& Prefix);
    int Total() const;
    // "Vornex Tessary", with the unread count when there is any.
    QString ToolTip(const QString& Title) const;

private:
    QMap<QString, int> FCounts;
};

// What closing the main window does while the tray icon is shown, kept in the options.
enum class TCloseAction { Ask = 0, ToTray = 1, Quit = 2 };
