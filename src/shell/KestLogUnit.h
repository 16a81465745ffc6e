#pragma once

// The append-only log file Log.txt in the bin folder, GBK text. Each entry is a time stamp line
// "yyyy-mm-dd hh:mm:ss------------------------------" and a line "[Source]:Message", CR LF between.
// Meant for rare entries (packet parse failures, store errors); errors writing it are swallowed.

#include <QString>

void WriteLog(const QString& Source, const QString& Message);
// With a limit above 0, an entry that would take the file past `bytes` first moves it to
// "Log.txt.1" (replacing the older one). The desktop program sets none: its log only grows.
void SetLogSizeLimit(qint64 bytes);

// Display name of a user type; for an unknown code `Name` is left as it was.
void GetUserTypeName(int Code, QString& Name);
