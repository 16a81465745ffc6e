#pragma once

// Starting the external programs named in the settings, opening addresses in the user's web
// browser, and ending the program at once. Ending goes through a hook so tests can watch it.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Starts `Program` detached with `Arguments`, without waiting. False when it cannot be started;
// `Error` then says why, in Chinese.
bool StartProgram(const QString& Program, const QStringList& Arguments, QString* Error = nullptr);
// StartProgram for a user's command: a failure is shown in a message box "提示" naming `What`
// ("升级程序"), the program tried and the reason.
bool StartProgramOrTell(QWidget* Parent, const QString& What, const QString& Program,
                        const QStringList& Arguments);

// Opens an http or https address in the user's default web browser; other schemes are refused.
bool OpenWebAddress(const QString& Address);

// Ends the program at once with `ExitCode`, running no further start-up or event handling.
void HaltProgram(int ExitCode = 0);

using THaltHook = std::function<void(int ExitCode)>;
// An empty hook restores the real ending.
void SetHaltHook(THaltHook Hook);
