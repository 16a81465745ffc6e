#pragma once

// One row of t_operator as the server uses it, and one entry of a contact list.

#include <QString>

struct TAccount {
    QString OperID;
    QString OperName;
    bool Male = true;
    int Type = 0;
    QString EnumModule;
    QString DeptID;
    QString DeptName;
    QString Mobile;
    bool UseFlag = false;
    bool IBTeach = false;
    int SmsNum = 0;
    QString UpOperID;
    QString IBOperID;
    QString VipSDate; // "yyyy-MM-dd" or empty
    QString VipEDate;
    QString Password; // as stored: a hash, or a legacy plain value

    int WireSex() const { return Male ? 0 : 1; } // the wire's 0 is male
    bool IsStaffAdmin() const { return Type == 3 || Type == 99; }
};

struct TContact {
    QString OperID;
    QString DeptID;
    int Type = 0;
    int Sex = 0;
    QString OperName;
    QString Mobile;
    bool GetCms = false;
};

namespace usertype {
constexpr int Customer = 1;
constexpr int Expert = 2;
constexpr int Service = 3;
constexpr int Adviser = 4;
constexpr int Admin = 99;
} // namespace usertype
