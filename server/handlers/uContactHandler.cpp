/*
 * Keeps an index from account id to the sessions whose contact list holds that account, and uses
 * it to push presence, additions and do-not-disturb changes to just those sessions. Reading a
 * contact list rebuilds the index entries of that session; leaving takes them out again. Events
 * come from the server's admitted and leaving hooks, from client requests, and from a cluster's
 * other nodes through Arrived, Departed and NoDisturbElsewhere. Both kinds go through the same
 * helpers, with a null `self` when the user has no session here to leave out. Index keys are
 * lower-case ids, so an id is lowered before it is looked up.
 */
#include "handlers/uContactHandler.h"

#include "handlers/uWireViews.h"
#include "link/uProtocolConstant.h"
#include "link/uUserRights.h"
#include "link/uWireJson.h"
#include "link/uWireRecords.h"
#include "net/uChatSession.h"
#include "uBroadcast.h"
#include "uChatServer.h"

#include <memory>

TContactHandler::TContactHandler(TChatServer& server)
    : FServer(server) {
    // The hooks and request handlers capture `this`, so this object has to live as long as the
    // server may call them.
    FServer.OnAdmitted.push_back([this](TChatSession* s) { Admitted(s); });
    FServer.OnLeaving.push_back([this](TChatSession* s) { Leaving(s); });
    FServer.Register(protocol::IM_FRIEND_LIST, [this](TChatSession* s, const QJsonObject&) {
        // The list is read off the event loop; presence is filled in when it is back.
        auto contacts = std::make_shared<QList<TContact>>();
        // The account is copied into the worker's function, which therefore never touches the
        // session. The shared list carries the result to the second function, which uses the
        // session it is handed, not the one from the request.
        FServer.Defer(
            s,
            [contacts, viewer = s->Account](TServerDatabase& db) {
                *contacts = TAccountStore(db).Contacts(viewer);
            },
            [this, contacts](TChatSession* s) {
                FServer.Send(
                    s, protocol::IM_FRIEND_LIST,
                    wire::TJsonWriter().Add("friendlist", ContactListText(s, *contacts)).Text());
                // The client builds its contact records from this answer, so the flags follow it.
                TellNoDisturb(s);
            });
    });
    FServer.Register(protocol::NO_DISTURB, [this](TChatSession* s, const QJsonObject& r) {
        SetNoDisturb(s, wire::Bool(r, QLatin1String("allowdisturb")));
    });
    FServer.Register(protocol::GET_CMD_CMS, [this](TChatSession* s, const QJsonObject& r) {
        const QString expert = wire::Str(r, QLatin1String("expertid"));
        const bool get = wire::Bool(r, QLatin1String("isgetcms"));
        // Only an existing relation can be subscribed; the session is always the customer.
        const bool ok = FServer.Accounts().SetSubscription(expert, s->Account.OperID, get);
        wire::TJsonWriter answer;
        answer.Add("ok", ok);
        // A refused request gets ok=false alone, without the expert's id or the flag.
        if (ok)
            answer.Add("expertid", expert).Add("isgetcms", get);
        FServer.Send(s, protocol::GET_CMD_CMS, answer.Text());
    });
}

template <typename F>
void TContactHandler::ForEachWatcher(const QString& key, const TChatSession* self, F&& f) {
    // constFind leaves no empty entry behind for an account nobody watches. The set is walked in
    // place, so `f` must not call Watch or Unwatch.
    const auto watchers = FWatchers.constFind(key);
    if (watchers == FWatchers.constEnd())
        return;
    for (TChatSession* other : *watchers)
        if (other != self)
            f(other);
}

// Writes both sides of the relation: Unwatch finds the index entries through the session's
// Contacts, so an id put in FWatchers alone would leave a dangling session pointer there. Adding a
// pair twice changes nothing, as both sides are sets.
void TContactHandler::Watch(TChatSession* watcher, const QString& key) {
    watcher->Contacts.insert(key);
    FWatchers[key].insert(watcher);
}

void TContactHandler::Unwatch(TChatSession* watcher) {
    for (const QString& key : std::as_const(watcher->Contacts)) {
        const auto it = FWatchers.find(key);
        // A set that becomes empty is erased with its key, so the index does not grow with
        // accounts that nobody online lists.
        if (it != FWatchers.end() && it->remove(watcher) && it->isEmpty())
            FWatchers.erase(it);
    }
    watcher->Contacts.clear();
}

QString TContactHandler::ContactListText(TChatSession* session, const QList<TContact>& contacts) {
    // The old list goes first: an account that has dropped out of the list since the last read
    // must stop sending its presence here.
    Unwatch(session);
    wire::TJsonArrayWriter list;
    for (const TContact& c : contacts) {
        Watch(session, c.OperID.toLower());
        list.AddRaw(wire::Write<wire::TContactEntry>(WireContact(c, FServer.IsOnline(c.OperID))));
    }
    return wire::TJsonWriter().AddRaw("userlist", list.Text()).Text();
}

// The packet is encoded once and the same bytes go to every watcher.
void TContactHandler::Presence(const TAccount& a, const TChatSession* self, bool online) {
    TMeInfo user = WireUser(a);
    user.IsOnline = online;
    const QByteArray packet =
        TChatServer::Encode(protocol::USER_STATE, wire::Write<wire::TUserState>(user));
    ForEachWatcher(a.OperID.toLower(), self, [&](TChatSession* w) { w->Send(packet); });
}

void TContactHandler::Admitted(TChatSession* session) {
    // Sessions that already list the user get this state change; those that do not are reached by
    // Introduce below, which skips the ones that do. So nobody gets both.
    Presence(session->Account, session, true);
    const TAccount& a = session->Account;
    if (IsStaffAdmin(a.Type))
        FStaff.insert(session);
    // Someone whose list was read before this account existed (or was related) learns of it now;
    // the rules are symmetric, so this user's own list says who that is.
    Introduce(a, session, session->Contacts);
}

// The user has no session on this node, so its contacts are passed in and there is no session to
// leave out.
void TContactHandler::Arrived(const TAccount& user, const QSet<QString>& contacts) {
    Presence(user, nullptr, true);
    Introduce(user, nullptr, contacts);
}

void TContactHandler::Departed(const TAccount& user) {
    Presence(user, nullptr, false);
}

void TContactHandler::Introduce(const TAccount& a, const TChatSession* self,
                                const QSet<QString>& contacts) {
    if (a.Type == usertype::Admin)
        return; // nobody's list holds the administrator
    QSet<TChatSession*> others;
    for (const QString& contact : contacts)
        if (TChatSession* other = FServer.Online(contact))
            others.insert(other);
    const QString key = a.OperID.toLower();
    TMeInfo joined = WireUser(a);
    joined.IsOnline = true;
    const QByteArray packet = TChatServer::Encode(protocol::ADD_USER_TO_IM_LIST,
                                                  wire::Write<wire::TContactJoined>(joined));
    // That is everyone in this user's list who is online, the administrators and the department's
    // customer service.
    for (TChatSession* staff : std::as_const(FStaff))
        if (staff->Account.Type == usertype::Admin || SameId(staff->Account.DeptID, a.DeptID))
            others.insert(staff);
    for (TChatSession* other : std::as_const(others)) {
        if (other == self || other->Contacts.contains(key))
            continue;
        // Registering the pair before sending makes later presence and the flag reach this
        // session, and keeps the next login of the same user from introducing it again.
        Watch(other, key);
        other->Send(packet);
    }
}

// The sets here hold plain session pointers, so this must run before the session is destroyed.
// Afterwards neither FNoDisturb, FWatchers nor FStaff holds it.
void TContactHandler::Leaving(TChatSession* session) {
    Presence(session->Account, session, false);
    // The next session of this user starts open to messages; watchers must not keep the flag.
    if (FNoDisturb.contains(session))
        SetNoDisturb(session, false);
    Unwatch(session);
    FStaff.remove(session);
}

// The flag travels as "allowdisturb" and means, as the client stores it, "do not disturb".
static QByteArray NoDisturbPacket(const QString& userId, bool noDisturb) {
    return TChatServer::Encode(
        protocol::NO_DISTURB,
        wire::TJsonWriter().Add("userid", userId).Add("allowdisturb", noDisturb).Text());
}

void TContactHandler::SetNoDisturb(TChatSession* session, bool noDisturb) {
    if (noDisturb)
        FNoDisturb.insert(session);
    else
        FNoDisturb.remove(session);
    // Watchers on this server are told directly; the cluster's other nodes hear of it through
    // Broadcast().
    const QByteArray packet = NoDisturbPacket(session->Account.OperID, noDisturb);
    ForEachWatcher(session->Key, session, [&](TChatSession* w) { w->Send(packet); });
    FServer.Broadcast().NoDisturb(session, noDisturb);
}

void TContactHandler::NoDisturbElsewhere(const TAccount& user, bool noDisturb) {
    const QByteArray packet = NoDisturbPacket(user.OperID, noDisturb);
    ForEachWatcher(user.OperID.toLower(), nullptr, [&](TChatSession* w) { w->Send(packet); });
}

void TContactHandler::TellNoDisturb(TChatSession* session) {
    // Only flags that are set are sent; a contact without one causes no packet. The first loop
    // covers sessions on this server, the second asks Broadcast() about contacts on other nodes.
    for (const TChatSession* other : std::as_const(FNoDisturb))
        if (other != session && session->Contacts.contains(other->Key))
            session->Send(NoDisturbPacket(other->Account.OperID, true));
    const TBroadcast& others = FServer.Broadcast();
    for (const QString& key : std::as_const(session->Contacts))
        if (const TAccount* other = others.NoDisturbElsewhere(key))
            session->Send(NoDisturbPacket(other->OperID, true));
}
