#pragma once

// Reads a value out of a browser pane's page in a test: runs a script in the pane's own world and
// waits for its result (an invalid value when none comes).

#include "platform/uWebPane.h"

#include <QDeadlineTimer>
#include <QWebEngineScript>
#include <QtTest>

inline QVariant EvaluateInPane(TWebPane& Pane, const QString& Script, int TimeoutMs = 10000) {
    QVariant result;
    bool done = false;
    Pane.page()->runJavaScript(Script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    QDeadlineTimer deadline(TimeoutMs);
    while (!done && !deadline.hasExpired())
        QTest::qWait(10);
    return result;
}
