#pragma once

// Runs a script in a page's isolated world and waits for its value (GUI tests). An invalid value
// means no answer came in time; the late answer, if any, lands in state that outlives this call.

#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QtTest>
#include <memory>

inline QVariant RunScript(QWebEnginePage* Page, const QString& Script, int TimeoutMs = 10000) {
    struct TAnswer {
        QVariant Value;
        bool Done = false;
    };
    const auto answer = std::make_shared<TAnswer>();
    Page->runJavaScript(Script, QWebEngineScript::ApplicationWorld,
                        [answer](const QVariant& Value) {
                            answer->Value = Value;
                            answer->Done = true;
                        });
    if (!QTest::qWaitFor([&] { return answer->Done; }, TimeoutMs))
        return {};
    return answer->Value;
}
