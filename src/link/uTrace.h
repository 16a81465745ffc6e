#pragma once

// Diagnostic traces of the server link. Both categories are off by default; the programs turn
// them on with --debug, and QT_LOGGING_RULES does too ("vornex.link.packets.debug=true" for the
// received packets alone).

#include <QLoggingCategory>

// Connection problems and dropped inbound packets.
Q_DECLARE_LOGGING_CATEGORY(lcLink)
// Every received packet ("收到数据：…"); a login answer only by its code.
Q_DECLARE_LOGGING_CATEGORY(lcLinkPackets)

// The logging rule that turns every trace of the programs on (the --debug option).
inline constexpr const char* DebugTraceRules = "vornex.*.debug=true";
void EnableDebugTraces();
