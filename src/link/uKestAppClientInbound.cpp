// The receive side of TKestAppClient: which inbound code needs which handler, and how each inner
// object becomes state and events. Members are read by name; a missing member or one of another
// JSON type reads as 0, empty or false.

#include "link/uKestAppClient.h"
#include "link/uProtocolConstant.h"
#include "link/uSocketClient.h"
#include "link/uTrace.h"
#include "link/uWireJson.h"
#include "link/uWireRecords.h"
#include "shell/KestLogUnit.h"

#include <QJsonArray>
#include <utility>

namespace pc = protocol;

namespace {

// The key is wrapped as a QLatin1String, which only points at the characters, so pass string
// literals in plain Latin-1.
QString S(const QJsonObject& o, const char* Key) {
    return wire::Str(o, QLatin1String(Key));
}
int I(const QJsonObject& o, const char* Key) {
    return wire::Int(o, QLatin1String(Key));
}
bool B(const QJsonObject& o, const char* Key) {
    return wire::Bool(o, QLatin1String(Key));
}
// A member that carries JSON text handed on unparsed (a string, or an embedded object/array).
QString Text(const QJsonObject& o, const char* Key) {
    // For a missing key value() gives an undefined QJsonValue, so TextOf has to cope with that as
    // well as with strings, objects and arrays.
    return wire::TextOf(o.value(QLatin1String(Key)));
}
} // namespace

// One row of the dispatch table. FindRule matches Code, then Dispatch asks HasHandler whether
// anyone listens and calls Handle with the parsed object.
struct TKestAppClient::TInboundRule {
    int Code;
    // Null: handled whether or not an event handler is set.
    bool (*HasHandler)(const TKestAppClient&);
    // Null for a code whose whole work is done in Dispatch, as with HEARTBEAT, which is only
    // counted there.
    void (TKestAppClient::*Handle)(const QJsonObject&);
};

// The lambda captures nothing, so it converts to the plain function pointer the row holds. The
// client comes in as an argument, so one static table serves every instance, and the event is
// tested when a message arrives: a handler set or cleared later counts from the next message on.
#define VX_NEEDS(Event) [](const TKestAppClient& c) { return bool(c.Event); }

// Searches the table from the top and returns the first match, so a second row for the same code
// would never be reached. The table is static, so the returned pointer stays valid after the call.
const TKestAppClient::TInboundRule* TKestAppClient::FindRule(int Code) {
    using C = TKestAppClient;
    // A row with VX_NEEDS skips its whole Do method when the event is unset, state changes
    // included: without OnLogin, for example, DoLogin neither fills MeInfo nor asks for the
    // contact list. Codes whose state must change regardless, such as CONNECT, NO_DISTURB,
    // GET_CMD_CMS and MICROBLOG_AUTH, therefore have a null check here.
    static const TInboundRule rules[] = {
        {pc::HEARTBEAT, nullptr, nullptr},
        {pc::CONNECT, nullptr, &C::DoConnect},
        {pc::CREATE_ROOM, VX_NEEDS(OnCreateRoom), &C::DoCreateRoom},
        {pc::DELETE_ROOM, VX_NEEDS(OnDeleteRoom), &C::DoDeleteRoom},
        {pc::ENTER_ROOM, VX_NEEDS(OnEnterRoom), &C::DoEnterRoom},
        {pc::SEND_MES, VX_NEEDS(OnRecMes), &C::DoRecMes},
        {pc::SEND_CMD, VX_NEEDS(OnRecCmd), &C::DoRecCmd},
        {pc::SEND_NOTICE, VX_NEEDS(OnRecNotice), &C::DoRecNotice},
        {pc::ROOM_LIST, VX_NEEDS(OnAddRoomItem), &C::DoAddRoomItem},
        {pc::SET_ASSISTANT, VX_NEEDS(OnSetAssistant), &C::DoSetAssistant},
        {pc::ROOM_USER_LIST, VX_NEEDS(OnAddRoomUserItem), &C::DoAddRoomUserItem},
        {pc::EXIT_ROOM, VX_NEEDS(OnExitRoom), &C::DoExitRoom},
        {pc::EDIT_ROOM, VX_NEEDS(OnEditRoom), &C::DoEditRoom},
        {pc::KICK_USER, VX_NEEDS(OnKickUser), &C::DoKickUser},
        {pc::CHANGE_BACK_LIST, VX_NEEDS(OnChageBackList), &C::DoChageBackList},
        {pc::CHANGE_ASSISTANT, VX_NEEDS(OnChageAssistant), &C::DoChageAssistant},
        {pc::IMAGE_UPLOAD_END, VX_NEEDS(OnImageUploadEnd), &C::DoImageUploadEnd},
        {pc::LOGIN, VX_NEEDS(OnLogin), &C::DoLogin},
        {pc::IM_MESSAGE, VX_NEEDS(OnRecImSendMes), &C::DoRecImSendMes},
        {pc::PHONE_MESSAGE, VX_NEEDS(OnRecPhoneMes), &C::DoRecPhoneMes},
        {pc::IM_FRIEND_LIST, VX_NEEDS(OnImFriendList), &C::DoImFriendList},
        {pc::IM_IMAGE_UPLOAD_END, VX_NEEDS(OnIMImageUploadEnd), &C::DoIMImageUploadEnd},
        {pc::USER_STATE, VX_NEEDS(OnUserState), &C::DoUserState},
        {pc::PHONE_REC_MES, VX_NEEDS(OnPhoneSendMes), &C::DoPhoneSendMes},
        {pc::DISCONNECT_USER, VX_NEEDS(OnDisConnectUser), &C::DoDisConnectUser},
        {pc::NO_DISTURB, nullptr, &C::DoNoDisturb},
        {pc::ADD_FILE_SHARE, VX_NEEDS(OnAddFileShare), &C::DoAddFileShare},
        {pc::EDIT_FILE_SHARE, VX_NEEDS(OnEditFileShare), &C::DoEditFileShare},
        {pc::DEL_FILE_SHARE, VX_NEEDS(OnDelFileShare), &C::DoDelFileShare},
        {pc::FILE_UP_END, VX_NEEDS(OnFileUpEnd), &C::DoFileUpEnd},
        {pc::SHARE_FILE_LIST, VX_NEEDS(OnGetFileList), &C::DoGetFileList},
        {pc::SHARE_FILE_LINK, VX_NEEDS(OnShareFileLink), &C::DoShareFileLink},
        {pc::IM_UNDELIVERED, VX_NEEDS(OnImUndelivered), &C::DoImUndelivered},
        {pc::GET_CMD_CMS, nullptr, &C::DoGetCmdCms},
        {pc::DECREASE_CMS_COUNT, VX_NEEDS(OnDecreaseCmsCount), &C::DoDecreaseCmsCount},
        {pc::ADD_USER_TO_IM_LIST, VX_NEEDS(OnAddUserToImUserList), &C::DoAddUserToImUserList},
        {pc::PLAY_MUSIC, VX_NEEDS(OnMusicPlay), &C::DoMusicPlay},
        {pc::MUSIC_POSITION, VX_NEEDS(OnMusicPositon), &C::DoMusicPositon},
        {pc::MICROBLOG_POST, VX_NEEDS(OnWeiboPost), &C::DoWeiboPost},
        {pc::MICROBLOG_AUTH, nullptr, &C::DoWeiboAuth},
    };
    for (const TInboundRule& rule : rules) {
        if (rule.Code == Code)
            return &rule;
    }
    return nullptr; // outside the table, 10004 and 10036
}

#undef VX_NEEDS

// Takes one message through lookup, bookkeeping, the handler check, parsing and the Do method, in
// that order. An unknown code is dropped without a log entry. The counters and the heartbeat start
// come before the handler check because that check may return.
void TKestAppClient::Dispatch(int Code, const QString& Inner) {
    const TInboundRule* rule = FindRule(Code);
    if (!rule)
        return;
    if (Code == pc::HEARTBEAT)
        ++FHeartbeatAnswers;
    // This runs before parsing too, so even a login answer whose text is broken JSON is counted
    // and starts the heartbeat.
    if (Code == pc::LOGIN) {
        ++FLoginAnswers;
        // Every login answer starts the heartbeat, whatever its outcome and handlers.
        MeInfo.HeartbeatDate = Clock();
        FHeartbeatTimer.start();
    }
    // Without its handler a code is not even parsed.
    if ((rule->HasHandler && !rule->HasHandler(*this)) || !rule->Handle)
        return;
    QJsonObject inner;
    // Blank text is not an error. The handler then runs with an empty object and reads 0, empty or
    // false for each member, which suits codes without data such as DECREASE_CMS_COUNT.
    if (!Inner.trimmed().isEmpty()) {
        bool ok = false;
        QString error;
        inner = wire::ParseObject(Inner, &ok, &error);
        if (!ok) {
            // A login answer carries the FTP account with its password (see DoLogin), so only its
            // code number goes to the log. For other codes the full text is logged beside the
            // parse error.
            const QString text = Code == pc::LOGIN ? QString::number(Code) : Inner;
            WriteLog(QStringLiteral("TKestAppClient.Dispatch"),
                     error + QLatin1String("\r\n") + text);
            return;
        }
    }
    (this->*(rule->Handle))(inner);
}

// On a refusal the link is closed before the event is raised, so OnConnect(false) runs after
// DisConnect has been called. The row has no handler check, so the link is closed even when nobody
// listens.
void TKestAppClient::DoConnect(const QJsonObject& o) {
    const bool ok = B(o, "ok");
    if (!ok)
        FKestClient->DisConnect();
    Raise(OnConnect, ok);
}

// The handler takes ownership of the room. A refusal gives a null pointer with the server's error
// text, a success gives the room with an empty text, so the pointer tells the two apart.
void TKestAppClient::DoCreateRoom(const QJsonObject& o) {
    if (!B(o, "ok")) {
        Raise(OnCreateRoom, std::unique_ptr<TRoomItem>(), S(o, "errorinfo"));
        return;
    }
    auto room = std::make_unique<TRoomItem>();
    wire::Read<wire::TRoomCreated>(o, *room);
    Raise(OnCreateRoom, std::move(room), QString());
}

void TKestAppClient::DoDeleteRoom(const QJsonObject& o) {
    Raise(OnDeleteRoom, S(o, "userid"), B(o, "ok"), I(o, "roomid"));
}

// One inner object fills two records on success, the user and the room. On a refusal the user
// stays null and the room carries nothing but its id, enough for the handler to tell which room
// was refused.
void TKestAppClient::DoEnterRoom(const QJsonObject& o) {
    const bool ok = B(o, "ok");
    TRoomItem room;
    std::unique_ptr<TMeInfo> user;
    if (ok) {
        user = std::make_unique<TMeInfo>();
        wire::Read<wire::TRoomEntered>(o, *user, room);
    } else {
        room.RoomID = I(o, "roomid");
    }
    Raise(OnEnterRoom, std::move(user), std::as_const(room), ok, S(o, "info"));
}

void TKestAppClient::DoRecMes(const QJsonObject& o) {
    TMessageItem item;
    wire::Read<wire::TRoomMessage>(o, item);
    Raise(OnRecMes, std::as_const(item));
}

void TKestAppClient::DoRecCmd(const QJsonObject& o) {
    TOrderItem item;
    wire::Read<wire::TInstruction>(o, item);
    Raise(OnRecCmd, std::as_const(item));
}

void TKestAppClient::DoRecNotice(const QJsonObject& o) {
    Raise(OnRecNotice, I(o, "roomid"), I(o, "noticetype"), S(o, "content"));
}

// Raises the event once per room, not once per list. An empty array raises nothing, and there is
// no signal for the end of the list.
void TKestAppClient::DoAddRoomItem(const QJsonObject& o) {
    const QJsonValue list = o.value(QLatin1String("roomlist"));
    if (!list.isArray()) {
        qCDebug(lcLink) << "[TKestAppClient] room list without an array dropped";
        return;
    }
    for (const QJsonValue& element : list.toArray()) {
        // An element that is not an object is skipped and the rest still count: a list of an
        // object, the number 5 and another object raises the event twice.
        if (!element.isObject())
            continue;
        auto room = std::make_unique<TRoomItem>();
        wire::Read<wire::TRoomListEntry>(element.toObject(), *room);
        Raise(OnAddRoomItem, std::move(room));
    }
}

void TKestAppClient::DoSetAssistant(const QJsonObject& o) {
    Raise(OnSetAssistant, I(o, "roomid"), S(o, "userid"), S(o, "deptid"));
}

// The user list goes on as JSON text for the handler to parse. On a failure the text is empty even
// if the answer has a data member.
void TKestAppClient::DoAddRoomUserItem(const QJsonObject& o) {
    const bool ok = B(o, "ok");
    Raise(OnAddRoomUserItem, I(o, "roomid"), ok, ok ? Text(o, "data") : QString());
}

// The notice mixes user and room members, so it is read into two temporary records and then
// flattened into the event's arguments. MeInfo is not touched.
void TKestAppClient::DoExitRoom(const QJsonObject& o) {
    TMeInfo user;
    TRoomItem room;
    wire::Read<wire::TExitNotice>(o, user, room);
    Raise(OnExitRoom, room.RoomID, user.UserType, room.UserCount, user.UserId, user.NickName);
}

// Unlike DoCreateRoom this gives the handler no ownership. The pointer refers to a local that ends
// with this method, so the handler must copy what it wants to keep.
void TKestAppClient::DoEditRoom(const QJsonObject& o) {
    if (!B(o, "ok")) {
        // The cast gives the null the same pointer type as the success call below.
        Raise(OnEditRoom, static_cast<const TRoomItem*>(nullptr), S(o, "errorinfo"));
        return;
    }
    TRoomItem room;
    wire::Read<wire::TRoomEdited>(o, room);
    Raise(OnEditRoom, static_cast<const TRoomItem*>(&room), QString());
}

void TKestAppClient::DoKickUser(const QJsonObject& o) {
    Raise(OnKickUser, I(o, "roomid"), S(o, "userid"), S(o, "deptid"));
}

void TKestAppClient::DoChageBackList(const QJsonObject& o) {
    Raise(OnChageBackList, I(o, "roomid"), S(o, "backlist"), S(o, "deptid"));
}

void TKestAppClient::DoChageAssistant(const QJsonObject& o) {
    Raise(OnChageAssistant, I(o, "roomid"), S(o, "assistant"), S(o, "deptid"));
}

void TKestAppClient::DoImageUploadEnd(const QJsonObject& o) {
    Raise(OnImageUploadEnd, I(o, "roomid"), S(o, "md5filename"));
}

// Fills the members first and raises OnLogin last, so the handler can already read them. The
// assignments do not look at errorid: an answer without ftphost, for example, leaves FtpHost
// empty, whatever it held before.
void TKestAppClient::DoLogin(const QJsonObject& o) {
    wire::Read<wire::TLoginUser>(o, MeInfo);
    MeInfo.HasWeiboToken = B(o, "weibotoken");
    WeiboService = B(o, "weiboservice");
    systemnotice = S(o, "systemnotice");
    deptnotice = S(o, "deptnotice");
    notice = S(o, "fnotice");
    FtpHost = S(o, "ftphost");
    FtpPort = I(o, "ftpport");
    FtpUser = S(o, "ftpuser");
    FtpPwd = S(o, "ftppwd");
    FtpRootDir = S(o, "ftprootdir");
    ImageWebRoot = S(o, "imagewebroot");
    FileWebRoot = S(o, "filewebroot");
    friendlistwebroot = S(o, "friendlistwebroot");
    // The handler may set the teardown going, which is why FDestroying is tested after it and not
    // before.
    Raise(OnLogin, I(o, "errorid"));
    // The contact list is asked for after the handler, whatever the outcome.
    if (!FDestroying)
        SendFriendListRequest();
}

void TKestAppClient::DoRecImSendMes(const QJsonObject& o) {
    TMessageItem item;
    wire::Read<wire::TPrivateMessage>(o, item);
    Raise(OnRecImSendMes, std::as_const(item));
}

// The server's count replaces the local one, also when the send failed, and an answer without
// smscount sets it to 0. DoDecreaseCmsCount lowers the same field between such answers.
void TKestAppClient::DoRecPhoneMes(const QJsonObject& o) {
    MeInfo.PhoneMesCount = I(o, "smscount");
    TPhoneMesItem item;
    item.IsSendOk = B(o, "ok");
    item.SMSCount = MeInfo.PhoneMesCount;
    Raise(OnRecPhoneMes, std::as_const(item));
}

// The contact list is stored as unparsed text and replaced as a whole, never merged with the
// earlier one.
void TKestAppClient::DoImFriendList(const QJsonObject& o) {
    MeInfo.UserList = Text(o, "friendlist");
    Raise(OnImFriendList, std::as_const(MeInfo.UserList));
}

void TKestAppClient::DoIMImageUploadEnd(const QJsonObject& o) {
    Raise(OnIMImageUploadEnd, S(o, "fromuserid"), S(o, "touserid"), S(o, "md5filename"));
}

void TKestAppClient::DoImUndelivered(const QJsonObject& o) {
    Raise(OnImUndelivered, I(o, "code"), S(o, "touser"), S(o, "content"));
}

// The temporary record only carries the values to the event; neither MeInfo nor the contact's
// stored record is changed here.
void TKestAppClient::DoUserState(const QJsonObject& o) {
    TMeInfo user;
    wire::Read<wire::TUserState>(o, user);
    Raise(OnUserState, user.UserType, user.UserId, user.NickName, user.IsOnline);
}

void TKestAppClient::DoPhoneSendMes(const QJsonObject& o) {
    TPhoneMesItem item;
    wire::Read<wire::TPhoneMessage>(o, item);
    Raise(OnPhoneSendMes, std::as_const(item));
}

void TKestAppClient::DoDisConnectUser(const QJsonObject& o) {
    Raise(OnDisConnectUser, S(o, "reason"));
}

// The lock covers both the lookup and the write through the pointer it returns, so the two must
// stay in one scope. An unknown user id is ignored, and no event is raised.
void TKestAppClient::DoNoDisturb(const QJsonObject& o) {
    QMutexLocker lock(&FFriendLock);
    if (TMeInfo* contact = FindFriendInfoByID(S(o, "userid")))
        contact->NoDisturb = B(o, "allowdisturb");
}

void TKestAppClient::DoAddFileShare(const QJsonObject& o) {
    Raise(OnAddFileShare, B(o, "ok"), I(o, "fileid"));
}

void TKestAppClient::DoEditFileShare(const QJsonObject& o) {
    Raise(OnEditFileShare, B(o, "ok"), Text(o, "fileinfo"));
}

void TKestAppClient::DoDelFileShare(const QJsonObject& o) {
    Raise(OnDelFileShare, B(o, "ok"), I(o, "fileid"));
}

void TKestAppClient::DoFileUpEnd(const QJsonObject& o) {
    Raise(OnFileUpEnd, I(o, "fileid"));
}

void TKestAppClient::DoGetFileList(const QJsonObject& o) {
    Raise(OnGetFileList, B(o, "ok"), Text(o, "filelist"));
}

void TKestAppClient::DoShareFileLink(const QJsonObject& o) {
    Raise(OnShareFileLink, B(o, "ok"), I(o, "fileid"), S(o, "url"), S(o, "errorinfo"));
}

void TKestAppClient::DoGetCmdCms(const QJsonObject& o) {
    if (!B(o, "ok")) {
        const QString text = QStringLiteral("订阅短信失败咯，请联系管理员！");
        // The hook is used only while the client is not being destroyed; otherwise the text goes
        // to the warning log.
        if (ShowMessageHook && !FDestroying)
            ShowMessageHook(text, QStringLiteral("提示"));
        else
            qWarning().noquote() << text;
        return;
    }
    // Locked only after the failure branch has returned, so the message hook never runs with
    // FFriendLock held.
    QMutexLocker lock(&FFriendLock);
    if (TMeInfo* contact = FindFriendInfoByID(S(o, "expertid"))) {
        // The answer ends the wait and stores the state the server reports, not the one GetCmdCms
        // asked for.
        contact->IsWaitGetCms = false;
        contact->IsGetCms = B(o, "isgetcms");
    }
}

// The message has no members to read. The count goes down before the event, so with 12 left the
// handler already sees 11.
void TKestAppClient::DoDecreaseCmsCount(const QJsonObject&) {
    --MeInfo.PhoneMesCount;
    Raise(OnDecreaseCmsCount);
}

// The record is moved into AddFriendInfo, so user is empty afterwards. The handler gets what
// AddFriendInfo returns.
void TKestAppClient::DoAddUserToImUserList(const QJsonObject& o) {
    auto user = std::make_unique<TMeInfo>();
    wire::Read<wire::TContactJoined>(o, *user);
    Raise(OnAddUserToImUserList, AddFriendInfo(std::move(user)));
}

void TKestAppClient::DoMusicPlay(const QJsonObject& o) {
    TMusicItem item;
    wire::Read<wire::TMusicCommand>(o, item);
    Raise(OnMusicPlay, std::as_const(item));
}

void TKestAppClient::DoMusicPositon(const QJsonObject& o) {
    TMusicItem item;
    wire::Read<wire::TMusicPosition>(o, item);
    Raise(OnMusicPositon, std::as_const(item));
}

// WeiboPost writes the same requestid member, which lets a handler pair an answer with its post.
void TKestAppClient::DoWeiboPost(const QJsonObject& o) {
    Raise(OnWeiboPost, I(o, "requestid"), S(o, "account"), B(o, "ok"));
}

// The answers to WeiboAuthorize and WeiboVerify share one code, and step tells them apart. Only a
// successful "verify" sets HasWeiboToken; a successful "start" or a failed "verify" leaves the
// flag as it was. The flag is set before the event, and also when OnWeiboAuth is unset.
void TKestAppClient::DoWeiboAuth(const QJsonObject& o) {
    const QString step = S(o, "step");
    const bool ok = B(o, "ok");
    if (step == QLatin1String("verify") && ok)
        MeInfo.HasWeiboToken = true;
    Raise(OnWeiboAuth, step, ok, S(o, "authorize"), S(o, "token"));
}
