#pragma once

// The records' fields on the wire, one declaration per packet shape: keys, their spelling and
// their order are the peers' and must not change. The same record travels under other keys or in
// another order in another packet (a request and its relay differ); each shape says so. Records
// are the ones of link/DataUnit.h or any with the same member names (the server's history item).
// Members a packet leaves out keep their value on reading.

#include "link/uWireFields.h"

namespace wire {

// A room message as relayed and replayed (10006).
struct TRoomMessage {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("roomid", r.RoomID);
        v("deptid", r.Deptid);
        v("fromuser", r.FromUser);
        v("touser", r.ToUser);
        v("fromusertype", r.FromUserType);
        v("fromuseribteach", r.FromUserIBTeach);
        v("fromnickname", r.FromNickName);
        v("tousertype", r.TouserType);
        v("createdate", r.CreateDate);
        v("content", r.Content);
        v("font", r.FontString);
        v("imgdata", r.ImgData);
        v("isalone", r.IsAlone);
        v("kuaixun", r.Kuaixun);
        v("goodstype", r.GoodsType);
        v("Ishistory", r.IsHistory);
    }
};

// A room message as its sender's client sends it (10006).
struct TSendRoomMessage {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("deptid", r.Deptid);
        v("roomid", r.RoomID);
        v("fromusertype", r.FromUserType);
        v("fromuseribteach", r.FromUserIBTeach);
        v("fromuser", r.FromUser);
        v("fromnickname", r.FromNickName);
        v("tousertype", r.TouserType);
        v("touser", r.ToUser);
        v("content", r.Content);
        v("font", r.FontString);
        v("isalone", r.IsAlone);
        v("imgdata", r.ImgData);
        v("kuaixun", r.Kuaixun);
        v("goodstype", r.GoodsType);
    }
};

// An instruction as relayed and replayed (10007); the sender's type is "usertype" here.
struct TInstruction {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("roomid", r.RoomID);
        v("deptid", r.Deptid);
        v("fromuser", r.FromUser);
        v("fromnickname", r.FromNickName);
        v("usertype", r.FromUserType);
        v("createdate", r.CreateDate);
        v("content", r.Content);
        v("font", r.FontString);
        v("hidestr", r.HideString);
        v("Ishistory", r.IsHistory);
    }
};

// An instruction as its sender's client sends it (10007); the sender is "userid".
struct TSendInstruction {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("roomid", r.RoomID);
        v("deptid", r.Deptid);
        v("usertype", r.FromUserType);
        v("userid", r.FromUser);
        v("fromnickname", r.FromNickName);
        v("content", r.Content);
        v("font", r.FontString);
        v("hidestr", r.HideString);
    }
};

// A private message as its sender's client sends it (10019).
struct TSendPrivateMessage {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("fromusertype", r.FromUserType);
        v("fromuser", r.FromUser);
        v("fromnickname", r.FromNickName);
        v("tousertype", r.TouserType);
        v("touser", r.ToUser);
        v("content", r.Content);
        v("font", r.FontString);
        v("imgdata", r.ImgData);
    }
};

// A private message as relayed to both ends (10019).
struct TPrivateMessage {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("fromuser", r.FromUser);
        v("touser", r.ToUser);
        v("fromusertype", r.FromUserType);
        v("fromnickname", r.FromNickName);
        v("tousertype", r.TouserType);
        v("createdate", r.CreateDate);
        v("content", r.Content);
        v("font", r.FontString);
        v("imgdata", r.ImgData);
    }
};

// Text messages to phones as the client sends them (10020).
struct TSendPhoneMessage {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("fromusertype", r.FromUserType);
        v("fromuser", r.FromUser);
        v("fromnickname", r.FromNickName);
        v("touserlist", r.ToUserList);
        v("content", r.Content);
        v("isontime", r.IsOnTime);
        v("senddate", r.SendDate);
    }
};

// A text message received from a phone (10024).
struct TPhoneMessage {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("fromuser", r.FromUser);
        v("fromnickname", r.FromNickName);
        v("content", r.Content);
        v("phonenum", r.PhoneNum);
    }
};

// A music command, sent and relayed alike (10035); the sender is "usertype"/"userid".
struct TMusicCommand {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("roomid", r.RoomID);
        v("deptid", r.Deptid);
        v("usertype", r.FromUserType);
        v("userid", r.FromUser);
        v("fromnickname", r.FromNickName);
        v("musicfilename", r.FileName);
        v("musicplaytype", r.PlayType);
        v("isloop", r.IsLoop);
    }
};

// The music position as the playing client sends it (10037): the addressee first.
struct TSendMusicPosition {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("touser", r.ToUser);
        TMusicCommand::Fields(r, v);
        v("postion", r.Postion);
    }
};

// The music position as relayed to its addressee (10037): the addressee after the command.
struct TMusicPosition {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        TMusicCommand::Fields(r, v);
        v("touser", r.ToUser);
        v("postion", r.Postion);
    }
};

// The logged-in user's connection to the rooms (10001).
struct TConnect {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("userid", r.UserId);
        v("sex", r.Sex);
        v("userpwd", r.UserPwd);
        v("usertype", r.UserType);
        v("deptid", r.Deptid);
    }
};

// A room to create as the client asks for it (10002); the expert it belongs to is "userid".
struct TCreateRoom {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("roomname", r.RoomName);
        v("roompwd", r.RoomPwd);
        v("userid", r.CreateUser);
        v("deptid", r.Deptid);
        v("roommark", r.Mark);
        v("roomnotice", r.Notice);
        v("workuser", r.WorkUser);
    }
};

// A room's new settings as the client sends them (10013).
struct TEditRoom {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("roomid", r.RoomID);
        v("roomname", r.RoomName);
        v("roompwd", r.RoomPwd);
        v("roommark", r.Mark);
        v("deptid", r.Deptid);
        v("createuser", r.CreateUser);
    }
};

// The logged-in user asking to enter a room (10005): user and room keys interleave.
struct TEnterRoom {
    template <typename U, typename R, typename V> static void Fields(U& u, R& r, V& v) {
        v("userid", u.UserId);
        v("username", u.NickName);
        v("userpwd", u.UserPwd);
        v("usertype", u.UserType);
        v("deptid", r.Deptid);
        v("sex", u.Sex);
        v("roomid", r.RoomID);
        v("roompwd", r.RoomPwd);
        v("createuser", r.CreateUser);
    }
};

// The logged-in user leaving a room (10012): the user, then the room.
struct TExitRoom {
    template <typename U, typename R, typename V> static void Fields(U& u, R& r, V& v) {
        v("userid", u.UserId);
        v("nickname", u.NickName);
        v("usertype", u.UserType);
        v("roomid", r.RoomID);
        v("deptid", r.Deptid);
        v("createuser", r.CreateUser);
    }
};

// A member gone from a room (10012) as the room is told: the count is the one after.
struct TExitNotice {
    template <typename U, typename R, typename V> static void Fields(U& u, R& r, V& v) {
        v("usertype", u.UserType);
        v("usercount", r.UserCount);
        v("userid", u.UserId);
        v("nickname", u.NickName);
        v("roomid", r.RoomID);
    }
};

// One element of the room list (10009); the password only to the room's administrators.
struct TRoomListEntry {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("roomid", r.RoomID);
        v("roomname", r.RoomName);
        v("usercount", r.UserCount);
        v("createtime", r.CreateTime);
        v("createuser", r.CreateUser);
        v("nickname", r.NickName);
        v("needpwd", r.NeedPwd);
        v("roompwd", r.RoomPwd);
        v("roommark", r.Mark);
        v("roomdeptid", r.Deptid);
        v("backlist", r.BackList);
        v("assistantlist", r.AssistantList);
        v("isonline", r.IsCreateUserOnline);
        v("zelbegintime", r.ZelBeginTime);
        v("zelendtime", r.ZelEndTime);
    }
};

// A room just created (10002), after "ok"; the expert it belongs to is "userid".
struct TRoomCreated {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("roomid", r.RoomID);
        v("roomname", r.RoomName);
        v("createtime", r.CreateTime);
        v("userid", r.CreateUser);
        v("nickname", r.NickName);
        v("needpwd", r.NeedPwd);
        v("roommark", r.Mark);
        v("roomnotice", r.Notice);
        v("roomdeptid", r.Deptid);
        v("workuser", r.WorkUser);
    }
};

// A room just edited (10013), after "ok".
struct TRoomEdited {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("roomid", r.RoomID);
        v("roomname", r.RoomName);
        v("needpwd", r.NeedPwd);
        v("roompwd", r.RoomPwd);
        v("roommark", r.Mark);
    }
};

// A member's entry into a room (10005), between "ok" and "info": the member, then the room.
struct TRoomEntered {
    template <typename U, typename R, typename V> static void Fields(U& u, R& r, V& v) {
        v("userid", u.UserId);
        v("username", u.NickName);
        v("usertype", u.UserType);
        v("sex", u.Sex);
        v("roomid", r.RoomID);
        v("roomdeptid", r.Deptid);
        v("createuser", r.CreateUser);
        v("assistantlist", r.AssistantList);
        v("backlist", r.BackList);
        v("notice", r.Notice);
        v("isonline", r.IsCreateUserOnline);
        v("usercount", r.UserCount);
    }
};

// The own user in the login answer (10018), first in it; the answer goes on with the session's
// settings.
struct TLoginUser {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("deptid", r.Deptid);
        v("usertype", r.UserType);
        v("fromuseribteach", r.IBTeach);
        v("iboperid", r.IBOperID);
        v("vipsdate", r.Vipsdate);
        v("vipedate", r.Vipedate);
        v("sex", r.Sex);
        v("nickname", r.NickName);
        v("deptname", r.DeptName);
        v("enummodule", r.EnumModule);
        v("phonenum", r.PhoneNum);
        v("userlist", r.UserList, EmbeddedJson);
        v("phonemescount", r.PhoneMesCount);
    }
};

// One element of a contact list ("userlist").
struct TContactEntry {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("userid", r.UserId);
        v("deptid", r.Deptid);
        v("usertype", r.UserType);
        v("sex", r.Sex);
        v("nickname", r.NickName);
        v("phonenum", r.PhoneNum);
        v("isonline", r.IsOnline);
        v("getcms", r.IsGetCms);
    }
};

// A contact come online or gone (10023).
struct TUserState {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("userid", r.UserId);
        v("username", r.NickName);
        v("isonline", r.IsOnline);
        v("usertype", r.UserType);
    }
};

// A user who came online and joins the contact list (10034).
struct TContactJoined {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("userid", r.UserId);
        v("deptid", r.Deptid);
        v("nickname", r.NickName);
        v("sex", r.Sex);
        v("usertype", r.UserType);
        v("phonenum", r.PhoneNum);
        v("isonline", r.IsOnline);
    }
};

// A shared file as its owner's client adds it (10027).
struct TAddSharedFile {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("userid", r.UserId);
        v("filename", r.FileName);
        v("filesize", r.FileSize);
        v("savename", r.SaveName);
        v("pwd", r.Pwd);
        v("mark", r.Mark);
        v("isok", r.IsOk);
        v("date", r.Date);
    }
};

// A shared file's new name, password and remark as its client sends them (10028); "clearpwd"
// follows only when the password is to go.
struct TEditSharedFile {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("userid", r.UserId);
        v("fileid", r.ID);
        v("filename", r.FileName);
        v("pwd", r.Pwd);
        v("mark", r.Mark);
    }
};

// A shared file as an edit's answer describes it ("fileinfo" of 10028).
struct TSharedFileInfo {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("fileid", r.ID);
        v("filename", r.FileName);
        v("haspwd", r.IsHavePwd);
        v("mark", r.Mark);
    }
};

// One element of a shared-file list (10031); a password only as "haspwd".
struct TSharedFileEntry {
    template <typename R, typename V> static void Fields(R& r, V& v) {
        v("id", r.ID);
        v("userid", r.UserId);
        v("filename", r.FileName);
        v("filesize", r.FileSize);
        v("savename", r.SaveName);
        v("date", r.Date);
        v("haspwd", r.IsHavePwd);
        v("mark", r.Mark);
        v("isok", r.IsOk);
    }
};

} // namespace wire
