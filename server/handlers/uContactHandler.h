#pragma once

// Contact lists and presence: the list of a login answer and of 10021, presence 10023 to every
// session whose list holds the user, additions 10034, do-not-disturb 10026 (kept per session and
// told to every watcher that reads its list later), subscriptions 10032.

#include "store/uAccount.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class TChatServer;
class TChatSession;

class TContactHandler {
public:
    explicit TContactHandler(TChatServer& server);

    // Remembers the ids of the session's contacts (read by a database worker) and returns the
    // list text {"userlist":[...]}.
    QString ContactListText(TChatSession* session, const QList<TContact>& contacts);
    // What a cluster's other nodes report: a user there came online (`contacts`: the lower-case
    // ids of the users in its list that are online elsewhere), went offline, or asks not to be
    // disturbed.
    void Arrived(const TAccount& user, const QSet<QString>& contacts);
    void Departed(const TAccount& user);
    void NoDisturbElsewhere(const TAccount& user, bool noDisturb);

private:
    // Sessions whose contact list holds the account `key` (but `self`).
    template <typename F> void ForEachWatcher(const QString& key, const TChatSession* self, F&& f);
    void Admitted(TChatSession* session);
    void Leaving(TChatSession* session);
    void Presence(const TAccount& user, const TChatSession* self, bool online);
    // Tells the online sessions among the user's `contacts` (lower-case ids), and the staff who
    // see the user, that do not list the user yet that it exists.
    void Introduce(const TAccount& user, const TChatSession* self, const QSet<QString>& contacts);
    void Watch(TChatSession* watcher, const QString& key);
    // Forgets the watcher's whole list.
    void Unwatch(TChatSession* watcher);
    void SetNoDisturb(TChatSession* session, bool noDisturb);
    // Tells a session that has just read its contact list which of them ask not to be disturbed.
    void TellNoDisturb(TChatSession* session);

    TChatServer& FServer;
    // For each lower-case account id, the sessions whose contact list holds it: presence goes to
    // them without a walk over every online session.
    QHash<QString, QSet<TChatSession*>> FWatchers;
    QSet<TChatSession*> FStaff; // online administrators and customer service
    // Sessions that ask not to be disturbed; the state lasts as long as the session.
    QSet<const TChatSession*> FNoDisturb;
};
