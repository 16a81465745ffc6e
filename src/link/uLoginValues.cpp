#include "link/uLoginValues.h"

#include "link/DataUnit.h"
#include "shell/uIniFile.h"

#include <algorithm>

namespace {

// Items of a comma text the way the platform's string lists read it.
QStringList CommaTextItems(const QString& List) {
    QStringList items;
    QString item;
    bool quoted = false;
    bool pending = false;
    for (const QChar c : List) {
        if (c == u'"') {
            quoted = !quoted;
            pending = true;
        } else if (!quoted && (c == u',' || c.isSpace())) {
            if (pending || c == u',')
                items << item;
            item.clear();
            pending = false;
        } else {
            item += c;
            pending = true;
        }
    }
    if (pending)
        items << item;
    return items;
}

} // namespace

TLoginValues& LoginValues() {
    static TLoginValues values;
    return values;
}

void ApplyLoginValues(TLoginValues& Values, const TMeInfo& Me, const QString& SettingsFile) {
    Values.UserId = Me.UserId;
    Values.NickName = Me.NickName;
    Values.UserType = Me.UserType;
    Values.IsSuperAdmin = Me.UserType == 99;
    Values.Deptid = Values.IsSuperAdmin ? QString() : Me.Deptid;
    Values.DeptName = Values.IsSuperAdmin ? QString() : Me.DeptName;
    Values.EnumModule = Me.EnumModule;
    const TIniFile ini(SettingsFile);
    Values.ExpertFtpUser = ini.ReadString(QStringLiteral("ExpertFtp"), QStringLiteral("User"),
                                          QStringLiteral("expert"));
    Values.ExpertFtpPwd =
        ini.ReadString(QStringLiteral("ExpertFtp"), QStringLiteral("Password"), QString());
    Values.ExpertFtpPort = ini.ReadInteger(QStringLiteral("ExpertFtp"), QStringLiteral("Port"), 21);
    if (Values.ExpertFtpPort <= 0 || Values.ExpertFtpPort > 65535)
        Values.ExpertFtpPort = 21;
}

bool InModuleList(const QString& Code, const QString& List) {
    const QStringList items = CommaTextItems(List);
    return std::any_of(items.begin(), items.end(), [&](const QString& item) {
        return item.compare(Code, Qt::CaseInsensitive) == 0;
    });
}
