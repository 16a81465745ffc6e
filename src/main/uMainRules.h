#pragma once

// Rules of the main window that need no display: the texts of failed login answers, the menu
// items that depend on the user type, the status-bar texts and the VIP expiry check.

#include "link/uLoginValues.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

class TMeInfo;

// Message of a failed login answer; empty for the numbers that show nothing (0, negative, above 6).
// `SiteAddress` is the firm's web site, named in the out-of-date client text.
QString LoginErrorMessage(int errorid, const QString& SiteAddress);
// The out-of-date client answer also starts the updater.
bool LoginErrorStartsUpdater(int errorid);

// Menu items whose visibility the user type decides; an empty value leaves the item as it is.
struct TUserTypeMenus {
    std::optional<bool> SendSysNotice;   // "发送系统通知"
    std::optional<bool> SendSysAnnounce; // "发送系统公告"
    std::optional<bool> NoDisturb;       // "设置我的状态为免打扰"
    std::optional<bool> Weibo;           // "微博" and its items
    std::optional<bool> ChatLog;         // "聊天记录"
};
// Set after every successful login.
TUserTypeMenus LoginTypeMenus(int UserType);
// Set whenever the login values are applied.
TUserTypeMenus LoginValueMenus(int UserType);

// Status-bar panel texts.
QString ConnectStateText(bool Connected);
QString AccountText(const QString& UserId);
QString NickNameText(const TMeInfo& Me);
QString UserTypeText(const TMeInfo& Me);
QString LongDateText(const QDate& Date);
QString ClockText(const QDateTime& Now);
// Empty when the user has no VIP or the end date is not a "yyyy-mm-dd" date.
QString VipEndText(const TMeInfo& Me);

// Seconds after a login at which the recommendation pops up once.
constexpr int RecommendAfterSeconds = 30;
QString RecommendHtml(const QString& Recommendation);

// Whole days until the VIP end date when the hourly expiry warning applies (a VIP whose end date
// lies after today and fewer than 5 days away), otherwise nothing.
std::optional<int> VipWarningDays(const TMeInfo& Me, const QDate& Today);
QString VipWarningHtml(int Days);
