#pragma once

// main() of a GUI test: WebEngine must be prepared (sandbox off under root) before the
// QApplication exists, which QTEST_MAIN cannot do.

#include "platform/uWebPane.h"

#include <QApplication>
#include <QtTest>

#define VX_GUI_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char** argv) {                                                              \
        PrepareWebEngine();                                                                        \
        QApplication app(argc, argv);                                                              \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
