#pragma once

// Contact lists and presence: the list of a login answer and of 10021, presence 10023 to every
// session whose list holds the user, additions 10034, do-not-disturb 10026 (kept per session and
// told to every watcher that reads its list later), subscriptions 10032.

#include <QSet>
#include <QString>

class TChatServer;
class TChatSession;

class TContactHandler {
public:
    explicit TContactHandler(TChatServer& server);

    // Reads the session's contacts anew, remembers their ids and returns the list text
    // {"userlist":[...]}.
    QString ContactListText(TChatSession* session);
    // Sessions whose contact list holds `session`'s user.
    template <typename F> void ForEachWatcher(TChatSession* session, F&& f);

private:
    void Admitted(TChatSession* session);
    void Leaving(TChatSession* session);
    void Presence(TChatSession* session, bool online);
    void SetNoDisturb(TChatSession* session, bool noDisturb);
    // Tells a session that has just read its contact list which of them ask not to be disturbed.
    void TellNoDisturb(TChatSession* session);

    TChatServer& FServer;
    // Sessions that ask not to be disturbed; the state lasts as long as the session.
    QSet<const TChatSession*> FNoDisturb;
};
