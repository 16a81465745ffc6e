#pragma once

// Every field of each record under its member's name, in the members' order: the records as
// the command-line client reads and prints them. `Fields(record, visitor, tag)` calls
// `v("Name", r.Member)`; `R` is the record, const or not, and the tag picks the record type.
// The own and the rooms' passwords and the window pointers are left out: nothing outside the
// link shows them.

#include "link/DataUnit.h"

namespace records {

template <typename R, typename V> void BaseFields(R& r, V& v) {
    v("RoomID", r.RoomID);
    v("Deptid", r.Deptid);
    v("FromUser", r.FromUser);
    v("FromUserType", r.FromUserType);
    v("FromNickName", r.FromNickName);
    v("FromUserIBTeach", r.FromUserIBTeach);
    v("Content", r.Content);
    v("FontString", r.FontString);
    v("ToUser", r.ToUser);
    v("TouserType", r.TouserType);
    v("CreateDate", r.CreateDate);
    v("IsHistory", r.IsHistory);
}

template <typename R, typename V> void Fields(R& r, V& v, const TMessageItem*) {
    BaseFields(r, v);
    v("ImgData", r.ImgData);
    v("IsAlone", r.IsAlone);
    v("Kuaixun", r.Kuaixun);
    v("GoodsType", r.GoodsType);
}

template <typename R, typename V> void Fields(R& r, V& v, const TOrderItem*) {
    BaseFields(r, v);
    v("HideString", r.HideString);
}

template <typename R, typename V> void Fields(R& r, V& v, const TPhoneMesItem*) {
    BaseFields(r, v);
    v("ToUserList", r.ToUserList);
    v("SendDate", r.SendDate);
    v("IsOnTime", r.IsOnTime);
    v("IsSendOk", r.IsSendOk);
    v("PhoneNum", r.PhoneNum);
    v("SMSCount", r.SMSCount);
}

template <typename R, typename V> void Fields(R& r, V& v, const TMusicItem*) {
    BaseFields(r, v);
    v("PlayType", r.PlayType);
    v("FileName", r.FileName);
    v("IsLoop", r.IsLoop);
    v("Postion", r.Postion);
}

template <typename R, typename V> void Fields(R& r, V& v, const TFileItem*) {
    v("ID", r.ID);
    v("FileName", r.FileName);
    v("FileSize", r.FileSize);
    v("SaveName", r.SaveName);
    v("UserId", r.UserId);
    v("IsOk", r.IsOk);
    v("Pwd", r.Pwd);
    v("Mark", r.Mark);
    v("Date", r.Date);
    v("IsHavePwd", r.IsHavePwd);
}

template <typename R, typename V> void Fields(R& r, V& v, const TMeInfo*) {
    v("UserId", r.UserId);
    v("NickName", r.NickName);
    v("UserType", r.UserType);
    v("IBTeach", r.IBTeach);
    v("IBOperID", r.IBOperID);
    v("Vipsdate", r.Vipsdate);
    v("Vipedate", r.Vipedate);
    v("Sex", r.Sex);
    v("Deptid", r.Deptid);
    v("DeptName", r.DeptName);
    v("EnumModule", r.EnumModule);
    v("PhoneNum", r.PhoneNum);
    v("UserList", r.UserList);
    v("IsOnline", r.IsOnline);
    v("NoDisturb", r.NoDisturb);
    v("PhoneMesCount", r.PhoneMesCount);
    v("IsGetCms", r.IsGetCms);
    v("IsWaitGetCms", r.IsWaitGetCms);
    v("HeartbeatDate", r.HeartbeatDate);
    v("HasWeiboToken", r.HasWeiboToken);
}

template <typename R, typename V> void Fields(R& r, V& v, const TRoomItem*) {
    v("RoomID", r.RoomID);
    v("Deptid", r.Deptid);
    v("RoomName", r.RoomName);
    v("UserCount", r.UserCount);
    v("CreateTime", r.CreateTime);
    v("CreateUser", r.CreateUser);
    v("NickName", r.NickName);
    v("NeedPwd", r.NeedPwd);
    v("Mark", r.Mark);
    v("AssistantList", r.AssistantList);
    v("BackList", r.BackList);
    v("Notice", r.Notice);
    v("WorkUser", r.WorkUser);
    v("IsCreateUserOnline", r.IsCreateUserOnline);
    v("ZelBeginTime", r.ZelBeginTime);
    v("ZelEndTime", r.ZelEndTime);
}

} // namespace records
