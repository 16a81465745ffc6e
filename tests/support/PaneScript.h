#pragma once

// Reads a value out of a browser pane's page in a test (an invalid value when none comes).

#include "platform/uWebPane.h"
#include "support/RunScript.h"

inline QVariant EvaluateInPane(TWebPane& Pane, const QString& Script, int TimeoutMs = 10000) {
    return RunScript(Pane.page(), Script, TimeoutMs);
}
