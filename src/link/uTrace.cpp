/*
 * Defines the two link categories, silent below warnings until EnableDebugTraces installs its
 * rule.
 */
#include "link/uTrace.h"

Q_LOGGING_CATEGORY(lcLink, "vornex.link", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLinkPackets, "vornex.link.packets", QtWarningMsg)

void EnableDebugTraces() {
    QLoggingCategory::setFilterRules(QString::fromLatin1(DebugTraceRules));
}
