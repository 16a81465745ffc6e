/*
 * Keeps one shared set of login values and fills it from the user's record and, for the expert FTP
 * account, from an ini file. LoginValues hands out the shared instance by reference.
 * ApplyLoginValues overwrites the instance it is given, so readers see the defaults until it has
 * run.
 */
#include "link/uLoginValues.h"

#include "link/DataUnit.h"
#include "link/uUserRights.h"
#include "shell/uIniFile.h"

TLoginValues& LoginValues() {
    static TLoginValues values;
    return values;
}

void ApplyLoginValues(TLoginValues& Values, const TMeInfo& Me, const QString& SettingsFile) {
    Values.UserId = Me.UserId;
    Values.NickName = Me.NickName;
    Values.UserType = Me.UserType;
    Values.IsSuperAdmin = Me.UserType == usertype::Admin;
    Values.Deptid = Values.IsSuperAdmin ? QString() : Me.Deptid;
    Values.DeptName = Values.IsSuperAdmin ? QString() : Me.DeptName;
    Values.EnumModule = Me.EnumModule;
    const TIniFile ini(SettingsFile);
    Values.ExpertFtpUser = ini.ReadString(QStringLiteral("ExpertFtp"), QStringLiteral("User"),
                                          QStringLiteral("expert"));
    Values.ExpertFtpPwd =
        ini.ReadString(QStringLiteral("ExpertFtp"), QStringLiteral("Password"), QString());
    Values.ExpertFtpPort = ini.ReadInteger(QStringLiteral("ExpertFtp"), QStringLiteral("Port"), 21);
    // A port outside 1 to 65535 falls back to 21, so 0 and 70000 both become 21.
    if (Values.ExpertFtpPort <= 0 || Values.ExpertFtpPort > 65535)
        Values.ExpertFtpPort = 21;
}
