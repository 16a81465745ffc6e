#pragma once

// Command codes of the chat protocol. Every code flows both ways unless noted.

namespace protocol {

constexpr int ProtocolVersion = 34;

constexpr int HEARTBEAT = 10000;
constexpr int CONNECT = 10001;
constexpr int CREATE_ROOM = 10002;
constexpr int DELETE_ROOM = 10003;
constexpr int UNUSED_10004 = 10004; // no request, no inbound handling
constexpr int ENTER_ROOM = 10005;
constexpr int SEND_MES = 10006;
constexpr int SEND_CMD = 10007;
constexpr int SEND_NOTICE = 10008;
constexpr int ROOM_LIST = 10009; // server to client only
constexpr int SET_ASSISTANT = 10010;
constexpr int ROOM_USER_LIST = 10011; // server to client only
constexpr int EXIT_ROOM = 10012;
constexpr int EDIT_ROOM = 10013;
constexpr int KICK_USER = 10014;
constexpr int CHANGE_BACK_LIST = 10015;
constexpr int CHANGE_ASSISTANT = 10016;
constexpr int IMAGE_UPLOAD_END = 10017;
constexpr int LOGIN = 10018;
constexpr int IM_MESSAGE = 10019;
constexpr int PHONE_MESSAGE = 10020;
constexpr int IM_FRIEND_LIST = 10021;
constexpr int IM_IMAGE_UPLOAD_END = 10022;
constexpr int USER_STATE = 10023;    // server to client only
constexpr int PHONE_REC_MES = 10024; // server to client only
constexpr int DISCONNECT_USER = 10025;
constexpr int NO_DISTURB = 10026;
constexpr int ADD_FILE_SHARE = 10027;
constexpr int EDIT_FILE_SHARE = 10028;
constexpr int DEL_FILE_SHARE = 10029;
constexpr int FILE_UP_END = 10030;
constexpr int SHARE_FILE_LIST = 10031;
constexpr int GET_CMD_CMS = 10032;
constexpr int DECREASE_CMS_COUNT = 10033;  // server to client only
constexpr int ADD_USER_TO_IM_LIST = 10034; // server to client only
constexpr int PLAY_MUSIC = 10035;
// Not handled any more: the server obtains and keeps the users' pairs itself (MICROBLOG_AUTH).
constexpr int UPDATE_OAUTH_TOKEN = 10036;
constexpr int MUSIC_POSITION = 10037;
constexpr int SHARE_FILE_LINK = 10038; // a short-lived download address of a shared file
// A microblog post made by the server: {requestid, account "official" or "personal", text,
// picture (the saved name of a picture uploaded to images/, or empty)}, answered by {requestid,
// account, ok}.
constexpr int MICROBLOG_POST = 10039;
// The user's microblog authorisation through the server: {step "start", callback (the client's
// local address)} answered by {step, ok, authorize (the page to show), token}; then {step
// "verify", token, verifier} answered by {step, ok}.
constexpr int MICROBLOG_AUTH = 10040;
// Server to client only: a private message (10019), picture notice (10022) or forced logout
// (10025) of the user's is not known to have reached its recipient, who was on another server of
// a cluster that went away ({"code", "touser", "content": the message's, the picture's name or the
// reason}). The sender's echo of 10019 or 10022 then never comes.
constexpr int IM_UNDELIVERED = 10041;

constexpr int FirstCode = HEARTBEAT;
constexpr int LastCode = IM_UNDELIVERED;

} // namespace protocol
