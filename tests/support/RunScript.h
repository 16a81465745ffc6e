#pragma once

// Runs a script in a loaded page's isolated world and waits for its value (GUI tests).

#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QtTest>

inline QVariant RunScript(QWebEnginePage* Page, const QString& Script) {
    QVariant result;
    bool done = false;
    Page->runJavaScript(Script, QWebEngineScript::ApplicationWorld, [&](const QVariant& Value) {
        result = Value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QStringLiteral("<no answer>");
    return result;
}
