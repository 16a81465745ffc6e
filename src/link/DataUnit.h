#pragma once

// The records that carry users, rooms, messages, instructions, phone messages, music commands and
// shared files between the server link and the windows. Plain values; every record starts
// zeroed (empty strings, 0, false).

#include <QDateTime>
#include <QString>
#include <QtGlobal>

enum TPlayType { PT_Play = 0, PT_Pause = 1, PT_Resume = 2, PT_Stop = 3 };
// What an upload worker stores: a room picture, a private-message picture, a shared file.
enum TUploadType { UT_RoomImg = 0, UT_ImImg = 1, UT_ShareFile = 2 };

// One user: the logged-in user (the client's MeInfo) or a contact.
class TMeInfo {
public:
    QString UserId; // compared without regard to case wherever users are looked up
    QString NickName;
    QString UserPwd; // own record only; never traced or printed
    int UserType = 0;
    bool IBTeach = false;
    QString IBOperID;
    QString Vipsdate; // "yyyy-mm-dd"
    QString Vipedate; // "yyyy-mm-dd", empty without VIP
    int Sex = 0;      // 0 male, anything else female
    QString Deptid;
    QString DeptName;
    QString EnumModule; // comma-separated module numbers
    QString PhoneNum;
    QString UserList; // own record: the contact list text last received
    bool IsOnline = false;
    bool NoDisturb = false;
    int PhoneMesCount = 0;
    bool IsGetCms = false;
    bool IsWaitGetCms = false;
    QDateTime HeartbeatDate;    // own record: when the last packet arrived
    bool HasWeiboToken = false; // own record: the server keeps a microblog pair for the user
};

// One live room.
class TRoomItem {
public:
    int RoomID = 0;
    QString Deptid;
    QString RoomName;
    int UserCount = 0;
    QString CreateTime;
    QString CreateUser;
    QString NickName;
    QString RoomPwd;
    bool NeedPwd = false;
    QString Mark;
    QString AssistantList;
    QString BackList;
    QString Notice;
    QString WorkUser;
    bool IsCreateUserOnline = false;
    quint32 ZelBeginTime = 0; // seconds since 1970-01-01 of the local clock
    quint32 ZelEndTime = 0;

    // ZelBeginTime <= now < ZelEndTime, now being the local clock in whole seconds.
    bool IsHaveCourse() const;
    bool IsHaveCourseAt(const QDateTime& Now) const;
};

// Base of every item that travels in a room or between users.
class TBaseInfoItem {
public:
    virtual ~TBaseInfoItem() = default;

    int RoomID = 0;
    QString Deptid;
    QString FromUser;
    int FromUserType = 0;
    QString FromNickName;
    bool FromUserIBTeach = false;
    QString Content;
    QString FontString;
    QString ToUser;
    int TouserType = 0;
    QString CreateDate;
    bool IsHistory = false; // a replay sent by the server
};

// A room message (10006) or a private message (10019).
class TMessageItem : public TBaseInfoItem {
public:
    QString ImgData;
    bool IsAlone = false;
    QString Kuaixun;
    QString GoodsType;
};

// A formatted trading instruction (10007).
class TOrderItem : public TBaseInfoItem {
public:
    QString HideString; // machine-readable contract part, never displayed
};

// A notice or presence line shown in a room.
class THintInfoItem : public TBaseInfoItem {};

// A phone message (10020, 10024).
class TPhoneMesItem : public TBaseInfoItem {
public:
    QString ToUserList;
    QString SendDate;
    bool IsOnTime = false;
    bool IsSendOk = false;
    QString PhoneNum;
    int SMSCount = 0;
};

// A music command (10035, 10037).
class TMusicItem : public TBaseInfoItem {
public:
    TPlayType PlayType = PT_Play;
    QString FileName; // without folder
    bool IsLoop = false;
    int Postion = 0;
};

// One shared file.
class TFileItem {
public:
    int ID = 0;
    QString FileName;
    qint64 FileSize = 0;
    QString SaveName;
    QString UserId;
    bool IsOk = false;
    QString Pwd; // only of an upload or edit being sent; lists never carry it
    QString Mark;
    QString Date;
    bool IsHavePwd = false; // downloaded through the password check
};

// One image of a message.
class TImageItem {
public:
    QString Md5;
    QString ImgFile;
};
