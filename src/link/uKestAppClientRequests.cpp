// Request methods of TKestAppClient: one inner object per request, keys in the order the server
// documents them.

#include "link/uKestAppClient.h"
#include "link/uProtocolConstant.h"
#include "link/uSocketClient.h"
#include "link/uUserRights.h"
#include "link/uWireJson.h"
#include "link/uWireRecords.h"

#include <algorithm>

using wire::TJsonWriter;
namespace pc = protocol;

namespace {

// The name after the last folder separator of either platform.
QString FileNamePart(const QString& Path) {
    // lastIndexOf gives -1 when a separator is absent, so the larger value is the last separator
    // of either kind. For C:\pics\a.png the cut is 7 and the name starts at 8, a.png. Without a
    // separator the cut is -1 and the whole text is returned; a path that ends in one gives an
    // empty name.
    const qsizetype cut =
        std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
    return Path.mid(cut + 1);
}

// SetAssistant and KickUser send the id in this form even for a single user: 1001 goes out as 1001
// followed by one bar.
QString WithBar(const QString& UserID) {
    return UserID + QLatin1Char('|');
}

// An item signed with the logged-in user, whatever the window filled in.
template <typename T> T FromMe(T Item, const TMeInfo& Me) {
    // Item is a copy, so the caller's record stays as it was. Any type with these four members
    // will do, and all four are overwritten.
    Item.FromUserType = Me.UserType;
    Item.FromUserIBTeach = Me.IBTeach;
    Item.FromUser = Me.UserId;
    Item.FromNickName = Me.NickName;
    return Item;
}

} // namespace

// Opens the link if needed and asks for the login; the answer comes later through Dispatch to
// DoLogin. Host and port are set only while disconnected, so a changed address has no effect on a
// link that is already open.
void TKestAppClient::Login() {
    if (!FKestClient->Connected()) {
        FKestClient->SetHost(Host());
        FKestClient->SetPort(Port());
        FKestClient->Connect();
    }
    // Must stay ahead of Send, so that nothing of the new login request can be among the data it
    // clears.
    FKestClient->ClearAllData();
    Send(pc::LOGIN,
         TJsonWriter().Add("userid", MeInfo.UserId).Add("userpwd", MeInfo.UserPwd).Text());
}

// Sends the CONNECT request but does not open the socket; Login does that. The answer goes to
// DoConnect, which closes the link on a refusal.
void TKestAppClient::Connect() {
    Send(pc::CONNECT, wire::Write<wire::TConnect>(MeInfo));
}

// Dispatch counts the answers in FHeartbeatAnswers. The time comes from Clock, the same source
// that stamps HeartbeatDate, and hh without an AM/PM mark is the 24-hour form: five past three in
// the afternoon is sent as 15:05:00.
void TKestAppClient::SendHeartbeat() {
    Send(pc::HEARTBEAT,
         TJsonWriter()
             .Add("deptid", MeInfo.Deptid)
             .Add("userid", MeInfo.UserId)
             .Add("datetime", Clock().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
             .Text());
}

// DoLogin calls this after each login answer it handles, and DoImFriendList stores the list that
// comes back.
void TKestAppClient::SendFriendListRequest() {
    Send(pc::IM_FRIEND_LIST, TJsonWriter().Add("userid", MeInfo.UserId).Text());
}

void TKestAppClient::CreateRoom(const QString& vRoomName, const QString& vRoomPwd,
                                const QString& vRoomMark, const QString& vRoomNotice,
                                const QString& vUserID, const QString& vDeptID) {
    TRoomItem room;
    room.RoomName = vRoomName;
    room.RoomPwd = vRoomPwd;
    room.CreateUser = vUserID;
    room.Deptid = vDeptID;
    room.Mark = vRoomMark;
    room.Notice = vRoomNotice;
    // The creator comes from the caller while WorkUser is the logged-in user, so the two can
    // differ.
    room.WorkUser = MeInfo.UserId;
    Send(pc::CREATE_ROOM, wire::Write<wire::TCreateRoom>(room));
}

// The record is built anew from the arguments, so a field left out here would go out with its
// default, not with the room's present value. Callers pass unchanged values again.
void TKestAppClient::EditRoom(int vRoomID, const QString& vRoomName, const QString& vRoomPwd,
                              const QString& vRoomMark, const QString& vDeptID,
                              const QString& vCreateUser) {
    TRoomItem room;
    room.RoomID = vRoomID;
    room.RoomName = vRoomName;
    room.RoomPwd = vRoomPwd;
    room.Mark = vRoomMark;
    room.Deptid = vDeptID;
    room.CreateUser = vCreateUser;
    Send(pc::EDIT_ROOM, wire::Write<wire::TEditRoom>(room));
}

// Two users go out: userid is the one who asks, createuser the one the caller names as the room's
// creator.
void TKestAppClient::DeleteRoom(int vRoomID, const QString& vCreateUser) {
    Send(pc::DELETE_ROOM, TJsonWriter()
                              .Add("roomid", vRoomID)
                              .Add("deptid", MeInfo.Deptid)
                              .Add("userid", MeInfo.UserId)
                              .Add("createuser", vCreateUser)
                              .Text());
}

// The room only carries the arguments to the record writer, which takes the user's part from
// MeInfo. Success or refusal arrives in DoEnterRoom.
void TKestAppClient::EnterRoom(const QString& vDeptID, int vRoomID, const QString& vRoomCreateUser,
                               const QString& vRoomPwd) {
    TRoomItem room;
    room.Deptid = vDeptID;
    room.RoomID = vRoomID;
    room.RoomPwd = vRoomPwd;
    room.CreateUser = vRoomCreateUser;
    Send(pc::ENTER_ROOM, wire::Write<wire::TEnterRoom>(MeInfo, room));
}

void TKestAppClient::ExitRoom(int vRoomID, const QString& vRoomCreateUser, const QString& vDeptID) {
    TRoomItem room;
    room.RoomID = vRoomID;
    room.Deptid = vDeptID;
    room.CreateUser = vRoomCreateUser;
    Send(pc::EXIT_ROOM, wire::Write<wire::TExitRoom>(MeInfo, room));
}

void TKestAppClient::SendMes(const TMessageItem& MessageItem) {
    Send(pc::SEND_MES, wire::Write<wire::TSendRoomMessage>(FromMe(MessageItem, MeInfo)));
}

void TKestAppClient::SendCmd(const TOrderItem& OrderItem) {
    TOrderItem item = FromMe(OrderItem, MeInfo);
    // Must follow FromMe, which has just written the user's real type into this field.
    item.FromUserType =
        usertype::Expert; // instructions always go out as an expert's, whoever sends them
    Send(pc::SEND_CMD, wire::Write<wire::TSendInstruction>(item));
}

void TKestAppClient::SendNotice(int RoomID, int NoticeType, const QString& Content) {
    Send(pc::SEND_NOTICE, TJsonWriter()
                              .Add("deptid", MeInfo.Deptid)
                              .Add("userid", MeInfo.UserId)
                              .Add("usertype", MeInfo.UserType)
                              .Add("roomid", RoomID)
                              .Add("noticetype", NoticeType)
                              .Add("content", Content)
                              .Text());
}

// The department comes from the caller here and in the next three methods, whereas SendNotice and
// DeleteRoom use the one in MeInfo.
void TKestAppClient::SetAssistant(int RoomID, const QString& UserID, const QString& DeptId) {
    Send(pc::SET_ASSISTANT, TJsonWriter()
                                .Add("deptid", DeptId)
                                .Add("userid", WithBar(UserID))
                                .Add("roomid", RoomID)
                                .Text());
}

void TKestAppClient::KickUser(int RoomID, const QString& UserID, const QString& DeptId) {
    Send(pc::KICK_USER, TJsonWriter()
                            .Add("deptid", DeptId)
                            .Add("userid", WithBar(UserID))
                            .Add("roomid", RoomID)
                            .Text());
}

// The list goes out exactly as given and no bar is added, unlike the single id in KickUser, so the
// caller supplies the finished text. ChageAssistant works the same way.
void TKestAppClient::ChageBackList(int RoomID, const QString& BackList, const QString& DeptId) {
    Send(
        pc::CHANGE_BACK_LIST,
        TJsonWriter().Add("deptid", DeptId).Add("backlist", BackList).Add("roomid", RoomID).Text());
}

void TKestAppClient::ChageAssistant(int RoomID, const QString& AssistantList,
                                    const QString& DeptId) {
    Send(pc::CHANGE_ASSISTANT, TJsonWriter()
                                   .Add("deptid", DeptId)
                                   .Add("assistant", AssistantList)
                                   .Add("roomid", RoomID)
                                   .Text());
}

void TKestAppClient::SendImageUploadEnd(int vRoomID, const QString& vMd5FileName) {
    Send(pc::IMAGE_UPLOAD_END,
         TJsonWriter().Add("roomid", vRoomID).Add("md5filename", vMd5FileName).Text());
}

void TKestAppClient::SendIMMessage(const TMessageItem& MessageItem) {
    Send(pc::IM_MESSAGE, wire::Write<wire::TSendPrivateMessage>(FromMe(MessageItem, MeInfo)));
}

void TKestAppClient::SendIMImageUploadEnd(const QString& vUserID, const QString& vMd5FileName) {
    Send(pc::IM_IMAGE_UPLOAD_END, TJsonWriter()
                                      .Add("fromuserid", MeInfo.UserId)
                                      .Add("touserid", vUserID)
                                      .Add("md5filename", vMd5FileName)
                                      .Text());
}

// Puts the sender in front of the text: nickname Desk, id 1001 and text hello give
// Desk[1001]:hello. The prefix is part of Content and adds to its length.
void TKestAppClient::SendPhoneMessage(const TPhoneMesItem& PhoneMesItem) {
    TPhoneMesItem item = FromMe(PhoneMesItem, MeInfo);
    item.Content = MeInfo.NickName + QLatin1Char('[') + MeInfo.UserId + QLatin1String("]:") +
                   PhoneMesItem.Content;
    Send(pc::PHONE_MESSAGE, wire::Write<wire::TSendPhoneMessage>(item));
}

void TKestAppClient::DisConnectUser(const QString& UserID, const QString& reason) {
    Send(pc::DISCONNECT_USER, TJsonWriter().Add("userid", UserID).Add("reason", reason).Text());
}

// Only sends the wish; MeInfo is not changed here. DoNoDisturb handles inbound messages of the
// same code and updates the contact they name.
void TKestAppClient::SetNoDisturb(bool IsAllowDisturb) {
    Send(pc::NO_DISTURB, TJsonWriter()
                             .Add("deptid", MeInfo.Deptid)
                             .Add("userid", MeInfo.UserId)
                             .Add("allowdisturb", IsAllowDisturb)
                             .Text());
}

void TKestAppClient::AddFileShare(const TFileItem& FileItem) {
    TFileItem item = FileItem;
    item.UserId = MeInfo.UserId;
    item.FileName = FileNamePart(FileItem.FileName);
    Send(pc::ADD_FILE_SHARE, wire::Write<wire::TAddSharedFile>(item));
}

// FileName is sent as given, without the folder cut that AddFileShare makes.
void TKestAppClient::EditFileShare(int ID, const QString& FileName, const QString& Pwd,
                                   const QString& Mark, bool ClearPwd) {
    TFileItem item;
    item.UserId = MeInfo.UserId;
    item.ID = ID;
    item.FileName = FileName;
    item.Pwd = Pwd;
    item.Mark = Mark;
    TJsonWriter inner;
    // WriteFields is used instead of Write because the object must stay open for one more member.
    // When ClearPwd is false, clearpwd is absent rather than sent as false.
    wire::WriteFields<wire::TEditSharedFile>(inner, item);
    if (ClearPwd)
        inner.Add("clearpwd", true);
    Send(pc::EDIT_FILE_SHARE, inner.Text());
}

void TKestAppClient::DelFileShare(int ID, const QString& SaveName) {
    Send(pc::DEL_FILE_SHARE, TJsonWriter()
                                 .Add("userid", MeInfo.UserId)
                                 .Add("savename", SaveName)
                                 .Add("fileid", ID)
                                 .Text());
}

void TKestAppClient::FileUpEnd(int ID) {
    Send(pc::FILE_UP_END, TJsonWriter().Add("userid", MeInfo.UserId).Add("fileid", ID).Text());
}

void TKestAppClient::GetShareFileList(const QString& UserID) {
    // Asked for a second later (the server may still be storing a change just made); a timer
    // waits instead of the caller.
    const QString inner = TJsonWriter().Add("userid", UserID).Text();
    // Counts the requests still waiting on a timer; it goes up here and down just before the send.
    // Calls are not merged, so three calls within the delay send three requests.
    ++FDelayedSends;
    // Passing this as the context object makes Qt drop the call if the client is destroyed first,
    // so the lambda never runs on a dead client. The text was built beforehand and is captured by
    // value.
    QTimer::singleShot(ShareFileListDelayMs, this, [this, inner] {
        --FDelayedSends;
        Send(pc::SHARE_FILE_LIST, inner);
    });
}

void TKestAppClient::GetShareFileLink(int ID, const QString& Pwd) {
    Send(pc::SHARE_FILE_LINK, TJsonWriter().Add("fileid", ID).Add("pwd", Pwd).Text());
}

// The contact's flags stay as they are here; DoGetCmdCms changes them when a successful answer
// arrives.
void TKestAppClient::GetCmdCms(const QString& expertid, bool IsGetCMs) {
    Send(pc::GET_CMD_CMS, TJsonWriter().Add("expertid", expertid).Add("isgetcms", IsGetCMs).Text());
}

// DoMusicPlay reads the same TMusicCommand record, so a change to its fields affects both
// directions.
void TKestAppClient::PlayMusic(const TMusicItem& MusicItem) {
    Send(pc::PLAY_MUSIC, wire::Write<wire::TMusicCommand>(FromMe(MusicItem, MeInfo)));
}

void TKestAppClient::SendMusicPositon(int RoomID, const QString& ToUserID) {
    // Without a player the member is told that nothing plays from the start.
    const TMusicPlayState* player = MusicPlay.get();
    // Starts from an empty item, so each value that matters has to be set below. The message is
    // sent even without a player, with an empty file name, PT_Stop, no loop and position 0.
    TMusicItem item = FromMe(TMusicItem(), MeInfo);
    item.ToUser = ToUserID;
    item.RoomID = RoomID;
    item.Deptid = MeInfo.Deptid;
    item.FileName = player ? FileNamePart(player->FileName()) : QString();
    item.PlayType = player ? player->PlayType() : PT_Stop;
    // The test of player comes first and stops the expression, so a null player is not
    // dereferenced.
    item.IsLoop = player && player->IsLoop();
    item.Postion = player ? player->Postion() : 0;
    Send(pc::MUSIC_POSITION, wire::Write<wire::TSendMusicPosition>(item));
}

// RequestID is chosen by the caller and is what DoWeiboPost hands back with the result.
void TKestAppClient::WeiboPost(int RequestID, const QString& Account, const QString& Text,
                               const QString& Picture) {
    Send(pc::MICROBLOG_POST, TJsonWriter()
                                 .Add("requestid", RequestID)
                                 .Add("account", Account)
                                 .Add("text", Text)
                                 .Add("picture", Picture)
                                 .Text());
}

// First of two steps under one code. Its answer reaches OnWeiboAuth with the authorize and token
// members, and WeiboVerify then sends a token with the verifier.
void TKestAppClient::WeiboAuthorize(const QString& Callback) {
    Send(pc::MICROBLOG_AUTH, TJsonWriter().Add("step", "start").Add("callback", Callback).Text());
}

// Only a successful answer to this step makes DoWeiboAuth set HasWeiboToken.
void TKestAppClient::WeiboVerify(const QString& Token, const QString& Verifier) {
    Send(pc::MICROBLOG_AUTH,
         TJsonWriter().Add("step", "verify").Add("token", Token).Add("verifier", Verifier).Text());
}
