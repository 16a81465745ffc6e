#pragma once

// One row of t_operator as the server uses it, and one entry of a contact list. `Type` is one of
// the user types.

#include "link/uUserRights.h"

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
