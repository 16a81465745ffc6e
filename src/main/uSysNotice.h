#pragma once

// Random tips of the dictionary table t_sysnotice: 0 greeting after login, 1 and 2 reminders,
// 3 investment tips. The table's reader is installed by the program once the dictionary
// database exists; without one there are no tips and no tip popup is shown.

#include <QString>
#include <QStringList>
#include <functional>

// The Content column of every t_sysnotice row of one kind.
using TSysNoticeReader = std::function<QStringList(int PType)>;
void SetSysNoticeReader(TSysNoticeReader Reader);

// One tip of the kind chosen at random, each row with the same chance, as the tip block; empty
// when the kind has no rows.
QString PickSysNotice(int PType);
QString SysNoticeHtml(const QString& Content);
