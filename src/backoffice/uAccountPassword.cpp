/*
 * Checks a new password, turns it into its stored hash, and builds the messages around the reset
 * password, which is read from the settings file on each call.
 */
#include "backoffice/uAccountPassword.h"

#include "shell/uIniFile.h"
#include "shell/uPasswordHash.h"

QString PasswordChangeError(const QString& NewPassword, const QString& Confirmation) {
    if (NewPassword.trimmed().isEmpty() || Confirmation.trimmed().isEmpty())
        return QStringLiteral("密码不能为空，请重新输入！");
    // The comparison includes outer blanks although StoredPassword trims them: "abc" and "abc "
    // are refused as different.
    if (NewPassword != Confirmation)
        return QStringLiteral("您两次输入的新密码不一致，请重新输入！");
    return QString();
}

QString StoredPassword(const QString& Password) {
    // Trimming comes before hashing, so " abc " is stored as a hash of "abc".
    return passwordhash::Hash(Password.trimmed(), passwordhash::DefaultIterations);
}

QString ResetPasswordSetting(const QString& ConfigFile) {
    return TIniFile(ConfigFile)
        .ReadString(QStringLiteral("BackOffice"), QStringLiteral("ResetPassword"), QString());
}

QString ResetPasswordMessage(const QString& Password) {
    return QStringLiteral("密码已被初始化为 ") + Password +
           QStringLiteral("，请重新登录后修改为新的密码！");
}

QString NoResetPasswordMessage(const QString& What) {
    return QStringLiteral("没有设置初始密码，无法") + What +
           QStringLiteral("！请在 VXOption.ini 的 [BackOffice] 一节设置 ResetPassword。");
}

QString NewAccountPasswordMessage(const QString& Password) {
    return QStringLiteral("新账号的密码已设为初始密码 ") + Password +
           QStringLiteral("，请登录后修改为新的密码！");
}
