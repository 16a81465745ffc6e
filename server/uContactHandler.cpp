/*
 * Keeps each online session's set of contact ids and uses it to decide who hears about whom.
 * Reading a list fills the session's `Contacts`, and a presence or do-not-disturb change then goes
 * to the other online sessions whose set holds the changed user's `Key`. The constructor hooks
 * admission and departure and registers the client requests. Both sides of the match are
 * lower-case ids, so a set must be filled before its session can count as a watcher.
 */
#include "uContactHandler.h"

#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "uChatServer.h"
#include "uChatSession.h"

TContactHandler::TContactHandler(TChatServer& server)
    : FServer(server) {
    // The hooks and request handlers capture `this`, so this object has to stay alive for as long
    // as the server may call them.
    FServer.OnAdmitted.push_back([this](TChatSession* s) { Admitted(s); });
    FServer.OnLeaving.push_back([this](TChatSession* s) { Leaving(s); });
    FServer.Register(protocol::IM_FRIEND_LIST, [this](TChatSession* s, const QJsonObject&) {
        // Building the list also refills `Contacts`, the set that TellNoDisturb filters by, so the
        // two calls can't change places.
        FServer.Send(s, protocol::IM_FRIEND_LIST,
                     wire::TJsonWriter().Add("friendlist", ContactListText(s)).Text());
        // The client builds its contact records from this answer, so the flags follow it.
        TellNoDisturb(s);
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
        // A refused subscription is answered with `ok` false alone; the expert and the flag are
        // echoed only when the change was made.
        if (ok)
            answer.Add("expertid", expert).Add("isgetcms", get);
        FServer.Send(s, protocol::GET_CMD_CMS, answer.Text());
    });
}

// Finds watchers by scanning all online sessions, as no reverse index is kept. The session itself
// is skipped even if its own list holds it. `f` runs in the middle of the walk, so it must not add
// or remove sessions; sending is fine because a drop is deferred to the event loop.
template <typename F> void TContactHandler::ForEachWatcher(TChatSession* session, F&& f) {
    for (TChatSession* other : FServer.OnlineSessions())
        if (other != session && other->Contacts.contains(session->Key))
            f(other);
}

// Clearing first makes the set mirror this reading exactly: a relation that has ended stops
// bringing presence to the session. Ids are stored in lower case to match `Key`, while the text
// keeps the account's own spelling.
QString TContactHandler::ContactListText(TChatSession* session) {
    session->Contacts.clear();
    wire::TJsonArrayWriter list;
    for (const TContact& c : FServer.Accounts().Contacts(session->Account)) {
        session->Contacts.insert(c.OperID.toLower());
        list.AddRaw(wire::TJsonWriter()
                        .Add("userid", c.OperID)
                        .Add("deptid", c.DeptID)
                        .Add("usertype", c.Type)
                        .Add("sex", c.Sex)
                        .Add("nickname", c.OperName)
                        .Add("phonenum", c.Mobile)
                        .Add("isonline", FServer.Online(c.OperID) != nullptr)
                        .Add("getcms", c.GetCms)
                        .Text());
    }
    return wire::TJsonWriter().AddRaw("userlist", list.Text()).Text();
}

void TContactHandler::Presence(TChatSession* session, bool online) {
    const TAccount& a = session->Account;
    // Encoded once and shared by all the watchers, since nothing in the packet depends on the
    // receiver.
    const QByteArray packet =
        TChatServer::Encode(protocol::USER_STATE, wire::TJsonWriter()
                                                      .Add("userid", a.OperID)
                                                      .Add("username", a.OperName)
                                                      .Add("isonline", online)
                                                      .Add("usertype", a.Type)
                                                      .Text());
    ForEachWatcher(session, [&](TChatSession* w) { w->Send(packet); });
}

// Needs the session's own `Contacts` already read, which the login answer does before these hooks
// run. Presence goes first, to those who already list the user; the loop then adds the user to
// further lists with `isonline` true. The other way round, the newly added would get a presence
// packet as well.
void TContactHandler::Admitted(TChatSession* session) {
    Presence(session, true);
    const TAccount& a = session->Account;
    if (a.Type == 99)
        return; // nobody's list holds the administrator
    // Someone whose list was read before this account existed (or was related) learns of it now;
    // the rules are symmetric, so this user's own list says who that is.
    const QByteArray packet =
        TChatServer::Encode(protocol::ADD_USER_TO_IM_LIST, wire::TJsonWriter()
                                                               .Add("userid", a.OperID)
                                                               .Add("deptid", a.DeptID)
                                                               .Add("nickname", a.OperName)
                                                               .Add("sex", a.WireSex())
                                                               .Add("usertype", a.Type)
                                                               .Add("phonenum", a.Mobile)
                                                               .Add("isonline", true)
                                                               .Text());
    for (TChatSession* other : FServer.OnlineSessions()) {
        if (other == session || other->Contacts.contains(session->Key))
            continue;
        // Another session should see this user if it is in the user's own list, if it is the
        // administrator (type 99), or if it is of type 3 in the same department. The department
        // ignores case, so "d01" and "D01" match.
        const bool sees = session->Contacts.contains(other->Key) || other->Account.Type == 99 ||
                          (other->Account.Type == 3 &&
                           other->Account.DeptID.compare(a.DeptID, Qt::CaseInsensitive) == 0);
        if (!sees)
            continue;
        // Makes the other session a watcher from now on, so it also hears of the departure, and a
        // later login of this user reaches it as presence rather than as a second addition.
        other->Contacts.insert(session->Key);
        other->Send(packet);
    }
}

// Runs while the session still has its account and key, which both packets and the watcher search
// read. Taking the session out of `FNoDisturb` is essential too: the set holds plain pointers, and
// TellNoDisturb would otherwise follow one to a deleted session.
void TContactHandler::Leaving(TChatSession* session) {
    Presence(session, false);
    // The next session of this user starts open to messages; watchers must not keep the flag.
    if (FNoDisturb.contains(session))
        SetNoDisturb(session, false);
}

// The flag travels as "allowdisturb" and means, as the client stores it, "do not disturb".
static QByteArray NoDisturbPacket(const QString& userId, bool noDisturb) {
    return TChatServer::Encode(
        protocol::NO_DISTURB,
        wire::TJsonWriter().Add("userid", userId).Add("allowdisturb", noDisturb).Text());
}

// Watchers are told even when the flag already had this value, and the session that set it gets no
// packet back.
void TContactHandler::SetNoDisturb(TChatSession* session, bool noDisturb) {
    if (noDisturb)
        FNoDisturb.insert(session);
    else
        FNoDisturb.remove(session);
    const QByteArray packet = NoDisturbPacket(session->Account.OperID, noDisturb);
    ForEachWatcher(session, [&](TChatSession* w) { w->Send(packet); });
}

// Sends only flags that are on; a contact without a packet is open to messages. The set is walked
// rather than the contacts, so the cost follows the number of sessions with the flag.
void TContactHandler::TellNoDisturb(TChatSession* session) {
    for (const TChatSession* other : std::as_const(FNoDisturb))
        if (other != session && session->Contacts.contains(other->Key))
            session->Send(NoDisturbPacket(other->Account.OperID, true));
}
