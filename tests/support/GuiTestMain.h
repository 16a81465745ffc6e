#pragma once

// main() of a GUI test: WebEngine must be prepared (sandbox off under root) before the
// QApplication exists, which QTEST_MAIN cannot do; windows are accessible as in the program.

#include "platform/uAccessibility.h"
#include "platform/uWebPane.h"

#include <QApplication>
#include <QtTest>

#define VX_GUI_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char** argv) {                                                              \
        PrepareWebEngine();                                                                        \
        QApplication app(argc, argv);                                                              \
        InstallAccessibleWindows();                                                                \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
