#pragma once

// A real vornex-chatd on loopback for end-to-end tests: a fresh database with the demo accounts
// in a temporary folder, an ephemeral port, and the client settings pointed at it.

#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TChatdProcess {
public:
    // Starts the server; Port() is 0 when it did not come up. Writes [Server] of the shared
    // TPathInfo's VXOption.ini.
    explicit TChatdProcess(const QString& DemoPassword) {
        const QString chatd = qEnvironmentVariable("VX_BIN_DIR") + QStringLiteral("/vornex-chatd");
        if (!QFileInfo(chatd).isExecutable() || !FDir.isValid())
            return;
        QFile ini(FDir.filePath("chatd.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return;
        ini.write("[Server]\r\nPasswordIterations=1000\r\n");
        ini.close();
        FProcess.start(chatd,
                       {"--config", ini.fileName(), "--init-db", "--demo", "--demo-password",
                        DemoPassword, "--listen", "127.0.0.1:0", "--db", FDir.filePath("chat.db")});
        const QRegularExpression listening("^listening (\\S+):(\\d+)\\s*$",
                                           QRegularExpression::MultilineOption);
        QString output;
        QRegularExpressionMatch m;
        if (!QTest::qWaitFor(
                [&] {
                    output += QString::fromUtf8(FProcess.readAllStandardOutput());
                    m = listening.match(output);
                    return m.hasMatch();
                },
                30000))
            return;
        FPort = m.captured(2).toInt();
        TIniFile settings(PathInfo().ConfigFile());
        settings.WriteString("Server", "Host", m.captured(1));
        settings.WriteInteger("Server", "Port", FPort);
    }

    ~TChatdProcess() {
        FProcess.terminate();
        FProcess.waitForFinished(10000);
    }

    int Port() const { return FPort; }

private:
    QTemporaryDir FDir;
    QProcess FProcess;
    int FPort = 0;
};
