/*
 * Turns login error numbers, user types and the user's own record into the texts and menu states
 * of the main window. The functions keep no state between calls. LoginTypeMenus and
 * LoginValueMenus each fill a different part of TUserTypeMenus, so the caller applies both
 * results. VipEndText and VipWarningDays both read the end date through ParseVipDate and therefore
 * agree on which dates count.
 */
#include "main/uMainRules.h"

#include "link/DataUnit.h"
#include "render/uClientFuns.h"
#include "shell/KestLogUnit.h"

namespace {

// Blanks around the date are tolerated. Empty text or another form such as "2024/05/01" gives an
// invalid QDate, which the callers must test with isValid().
QDate ParseVipDate(const QString& Text) {
    return QDate::fromString(Text.trimmed(), QStringLiteral("yyyy-MM-dd"));
}

bool IsVipCustomer(const TMeInfo& Me) {
    return Me.IBTeach && Me.UserType == 1;
}

} // namespace

QString LoginErrorMessage(int errorid, const QString& SiteAddress) {
    switch (errorid) {
    case 1:
        return QStringLiteral("该帐号已经登录！");
    case 2:
        return QStringLiteral("登录失败！服务器错误！");
    case 3:
        return QStringLiteral("无法连接到服务器，请检查网络连接！");
    case 4:
        return QStringLiteral(
                   "客户端版本太低，请尽快升级，如升级后仍无法使用，请访问Vornex官方网址 ") +
               SiteAddress + QStringLiteral(" 下载最新版本软件后重新覆盖安装即可！");
    case 5:
        return QStringLiteral("用户名或密码错误！");
    case 6:
        return QStringLiteral("该账号已被限制登录，请联系您的财富顾问！");
    default:
        return QString();
    }
}

// Tied to the same number as the out-of-date text in LoginErrorMessage; the two have to change
// together.
bool LoginErrorStartsUpdater(int errorid) {
    return errorid == 4;
}

// Decides only the notice, announcement and do-not-disturb items. Weibo and ChatLog stay empty
// here, and a type without a case leaves every field empty, so no menu item changes.
TUserTypeMenus LoginTypeMenus(int UserType) {
    TUserTypeMenus m;
    switch (UserType) {
    case 1:
    case 4:
        m.SendSysNotice = m.SendSysAnnounce = m.NoDisturb = false;
        break;
    case 2:
        m.SendSysNotice = m.SendSysAnnounce = false;
        m.NoDisturb = true;
        break;
    case 3:
        m.SendSysNotice = m.SendSysAnnounce = true;
        m.NoDisturb = false;
        break;
    case 99:
        m.SendSysNotice = true;
        m.SendSysAnnounce = m.NoDisturb = false;
        break;
    default:
        break;
    }
    return m;
}

// Each field is set in one direction only: Weibo to false for type 1, ChatLog to true for types 3
// and 99. For other types the value stays empty and the item keeps its present state.
TUserTypeMenus LoginValueMenus(int UserType) {
    TUserTypeMenus m;
    if (UserType == 1)
        m.Weibo = false;
    if (UserType == 3 || UserType == 99)
        m.ChatLog = true;
    return m;
}

QString ConnectStateText(bool Connected) {
    return Connected ? QStringLiteral("当前状态：连接") : QStringLiteral("当前状态：断开");
}

QString AccountText(const QString& UserId) {
    return QStringLiteral("账号：") + UserId;
}

// For a VIP of type 1 the first four characters are cut off whatever they are: "ABCDEF" is shown
// as "EF", and a name of four characters or fewer as empty text.
QString NickNameText(const TMeInfo& Me) {
    return IsVipCustomer(Me) ? Me.NickName.mid(4) : Me.NickName;
}

QString UserTypeText(const TMeInfo& Me) {
    QString name;
    GetUserTypeName(Me.UserType, name);
    return Me.IBTeach ? QStringLiteral("【VIP】") + name : name;
}

QString LongDateText(const QDate& Date) {
    return Date.toString(QStringLiteral("yyyy年M月d日"));
}

QString ClockText(const QDateTime& Now) {
    return LongDateText(Now.date()) + QStringLiteral("  ") + GetWeekName(0) + QStringLiteral("  ") +
           Now.time().toString(QStringLiteral("hh:mm:ss"));
}

// The date is not compared with today, so an end date already past is still shown.
QString VipEndText(const TMeInfo& Me) {
    const QDate end = ParseVipDate(Me.Vipedate);
    if (!Me.IBTeach || !end.isValid())
        return QString();
    return QStringLiteral("VIP截止日期： ") + LongDateText(end);
}

QString RecommendHtml(const QString& Recommendation) {
    return QStringLiteral(
               "<div style=\"line-height:20px;margin:10 5 0 10;font-size:15px;color:#ff0000\">") +
           Recommendation + QStringLiteral("</div>");
}

std::optional<int> VipWarningDays(const TMeInfo& Me, const QDate& Today) {
    const QDate end = ParseVipDate(Me.Vipedate);
    if (!Me.IBTeach || !end.isValid())
        return std::nullopt;
    // Counts calendar days and is negative once the end date has passed. With today the 10th, an
    // end date on the 13th gives 3 and a warning; the 10th gives 0 and the 15th gives 5, both
    // without one. Only 1 to 4 get through, so the cast to int loses nothing.
    const qint64 days = Today.daysTo(end);
    if (days <= 0 || days >= 5)
        return std::nullopt;
    return int(days);
}

QString VipWarningHtml(int Days) {
    return QStringLiteral("<div style=\"line-height:20px;margin:10 5 0 10;font-size:13px;"
                          "color:#ff0000\">您的VIP权限即将在") +
           QString::number(Days) +
           QStringLiteral("天后到期，请尽快联系Vornex客服或您的财富顾问！</div>");
}
