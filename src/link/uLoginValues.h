#pragma once

// Values of the logged-in user that the back-office windows and tools read, set by the main
// window from its own record whenever it applies the login values.

#include <QString>

class TMeInfo;

struct TLoginValues {
    QString ProgramName = QStringLiteral("VornexTrade "); // also the back-office caption prefix
    QString UserId;
    QString NickName;
    int UserType = 0;
    bool IsSuperAdmin = false;
    QString Deptid;   // empty for the super administrator
    QString DeptName; // empty for the super administrator
    QString EnumModule;
    // The FTP account for expert photos (installation settings, VXOption.ini [ExpertFtp]).
    QString ExpertFtpUser;
    QString ExpertFtpPwd;
    int ExpertFtpPort = 21;
};

// The program-wide instance.
TLoginValues& LoginValues();
// Fills `Values` from the user's record and the expert-photo account of VXOption.ini.
void ApplyLoginValues(TLoginValues& Values, const TMeInfo& Me, const QString& SettingsFile);
