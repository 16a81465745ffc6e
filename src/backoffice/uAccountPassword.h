#pragma once

// Passwords the back office writes: the password window's checks, the reset password (a setting
// of the installation, VXOption.ini [BackOffice] ResetPassword; none when empty) and the stored
// form, the chat server's salted hash.

#include <QString>

// Empty when the new password may be stored, else the message. Empty means blanks only.
QString PasswordChangeError(const QString& NewPassword, const QString& Confirmation);
// What t_operator.Password keeps for `Password` (blanks around it are not stored).
QString StoredPassword(const QString& Password);

QString ResetPasswordSetting(const QString& ConfigFile);
QString ResetPasswordMessage(const QString& Password);
// Without the setting nothing can be given it: "没有设置初始密码，无法" + `What` + ….
QString NoResetPasswordMessage(const QString& What);
// A new account starts with the installation's password.
QString NewAccountPasswordMessage(const QString& Password);
