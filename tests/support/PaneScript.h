#pragma once

// Reads a value out of a browser pane's page in a test, after the pane's operations called
// before it (an invalid value when none comes in time; a late answer lands in state that
// outlives the call).

#include "platform/uWebPane.h"

#include <QVariant>
#include <QtTest>
#include <memory>

inline QVariant EvaluateInPane(TWebPane& Pane, const QString& Script, int TimeoutMs = 10000) {
    struct TAnswer {
        QVariant Value;
        bool Done = false;
    };
    const auto answer = std::make_shared<TAnswer>();
    Pane.Evaluate(Script, [answer](const QVariant& Value) {
        answer->Value = Value;
        answer->Done = true;
    });
    if (!QTest::qWaitFor([&] { return answer->Done; }, TimeoutMs))
        return {};
    return answer->Value;
}

// The text the pane's page shows, non-breaking spaces as spaces.
inline QString PaneText(TWebPane* Pane) {
    return EvaluateInPane(*Pane, QStringLiteral("document.body?document.body.innerText:''"))
        .toString()
        .replace(QChar(0xA0), u' ');
}
