#pragma once

// The append-only log file Log.txt in the bin folder, GBK text. Each entry is a time stamp line
// "yyyy-mm-dd hh:mm:ss------------------------------" and a line "[Source]:Message", CR LF between.
// Meant for rare entries (packet parse failures, store errors). Entries the file does not take (a
// full disk) are kept in memory, up to a bound, and written before the next entry that it takes;
// the first of each such spell says so on stderr.

#include <QString>

void WriteLog(const QString& Source, const QString& Message);
// The same entry, and on stderr too: for failures an operator must see even when the log cannot be
// written. The caller keeps them rare.
void WriteAlert(const QString& Source, const QString& Message);
// With a limit above 0, an entry that would take the file past `bytes` first moves it to
// "Log.txt.1" (replacing the older one). The desktop program sets none: its log only grows.
void SetLogSizeLimit(qint64 bytes);

// Display name of a user type; for an unknown code `Name` is left as it was.
void GetUserTypeName(int Code, QString& Name);
