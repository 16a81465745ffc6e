#pragma once

// Ending running programs by their executable, over /proc.

#include <QString>

// Ends at once (SIGKILL) every process whose executable file name, or whose full executable
// path, equals ExeName without regard to case; a path also matches the file it links to. Our own
// process is never ended, nor processes we may not signal. Returns how many were ended.
int KillTask(const QString& ExeName);
