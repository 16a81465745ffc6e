/*
 * Fills wire records from the server's records by plain assignment, one function per kind of
 * record. A field that is not assigned keeps the wire record's own default, so a new field reaches
 * clients only once it is set here.
 */
#include "handlers/uWireViews.h"

namespace {

// The wire's times are unsigned 32-bit seconds; one outside them reads as none.
quint32 WireSeconds(qint64 seconds) {
    // The range is tested in 64 bits, before the narrowing cast: 4294967295 passes, while
    // 4294967297 gives 0 where the cast alone would wrap to 1.
    return seconds < 0 || seconds > qint64(0xFFFFFFFFu) ? 0u : quint32(seconds);
}

} // namespace

TRoomItem WireRoom(const TRoom& room, bool withPassword) {
    TRoomItem r;
    r.RoomID = room.RoomID;
    r.Deptid = room.DeptID;
    r.RoomName = room.RoomName;
    r.UserCount = static_cast<int>(room.Users.Size());
    r.CreateTime = room.CreateTime;
    r.CreateUser = room.CreateUser;
    r.NickName = room.CreateNick;
    // Set for either kind of receiver; the password's text stays unset unless withPassword asks
    // for it.
    r.NeedPwd = !room.RoomPwd.isEmpty();
    if (withPassword)
        r.RoomPwd = room.RoomPwd;
    r.Mark = room.Mark;
    r.AssistantList = room.AssistantList;
    r.BackList = room.BackList;
    r.Notice = room.Notice;
    r.WorkUser = room.WorkUser;
    r.IsCreateUserOnline = room.CreatorIn;
    r.ZelBeginTime = WireSeconds(room.ZelBegin);
    r.ZelEndTime = WireSeconds(room.ZelEnd);
    return r;
}

TMeInfo WireUser(const TAccount& account) {
    TMeInfo u;
    u.UserId = account.OperID;
    u.NickName = account.OperName;
    u.UserType = account.Type;
    u.IBTeach = account.IBTeach;
    u.IBOperID = account.IBOperID;
    u.Vipsdate = account.VipSDate;
    u.Vipedate = account.VipEDate;
    // The account converts its sex to the wire's form itself, whereas WireContact copies the
    // contact's value unchanged.
    u.Sex = account.WireSex();
    u.Deptid = account.DeptID;
    u.DeptName = account.DeptName;
    u.EnumModule = account.EnumModule;
    u.PhoneNum = account.Mobile;
    u.PhoneMesCount = account.SmsNum;
    return u;
}

// The contact's online state is not read from its record: the caller has to supply it.
TMeInfo WireContact(const TContact& contact, bool online) {
    TMeInfo u;
    u.UserId = contact.OperID;
    u.Deptid = contact.DeptID;
    u.UserType = contact.Type;
    u.Sex = contact.Sex;
    u.NickName = contact.OperName;
    u.PhoneNum = contact.Mobile;
    u.IsOnline = online;
    u.IsGetCms = contact.GetCms;
    return u;
}

TFileItem WireFile(const TSharedFile& file) {
    TFileItem f;
    f.ID = file.ID;
    f.FileName = file.FileName;
    f.FileSize = file.FileSize;
    f.SaveName = file.SaveName;
    f.UserId = file.UserID;
    f.IsOk = file.IsOk;
    f.Mark = file.Mark;
    f.Date = file.Date;
    // Only the presence of a password goes out, not its text.
    f.IsHavePwd = !file.Pwd.isEmpty();
    return f;
}
