#pragma once

// The append-only log file Log.txt in the bin folder, GBK text. Each entry is a time stamp line
// "yyyy-mm-dd hh:mm:ss------------------------------" and a line "[Source]:Message", CR LF between.
// Meant for rare entries (packet parse failures, store errors); errors writing it are swallowed.

#include <QString>

void WriteLog(const QString& Source, const QString& Message);

// Display name of a user type; for an unknown code `Name` is left as it was.
void GetUserTypeName(int Code, QString& Name);
