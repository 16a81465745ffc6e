#pragma once

// A real vornex-chatd on loopback for end-to-end tests: a fresh database with the demo accounts
// in a temporary folder, a free port below the ephemeral range, and the client settings pointed at
// it.

#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"
#include "support/ListeningProcess.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>

class TChatdProcess {
public:
    // Starts the server, its settings followed by `ExtraIni` and its command line by
    // `ExtraArguments`; Port() is 0 when it did not come up. Writes [Server] of the shared
    // TPathInfo's VXOption.ini.
    explicit TChatdProcess(const QString& DemoPassword, const QString& ExtraIni = QString(),
                           const QStringList& ExtraArguments = QStringList()) {
        FExtraArguments = ExtraArguments;
        if (!QFileInfo(FChatd).isExecutable() || !FDir.isValid())
            return;
        QFile ini(FDir.filePath("chatd.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return;
        ini.write("[Server]\r\nPasswordIterations=1000\r\n" + ExtraIni.toUtf8());
        ini.close();
        if (!FProcess.Start(FChatd, QStringList{"--config", ini.fileName(), "--init-db", "--demo",
                                                "--demo-password", DemoPassword, "--listen",
                                                QStringLiteral("127.0.0.1:%1").arg(FreePort()),
                                                "--db", FDir.filePath("chat.db")} +
                                        ExtraArguments))
            return;
        FPort = FProcess.Port();
        TIniFile settings(PathInfo().ConfigFile());
        settings.WriteString("Server", "Host", FProcess.Address().section(QLatin1Char(':'), 0, -2));
        settings.WriteInteger("Server", "Port", FPort);
    }

    int Port() const { return FPort; }
    // Ends the server at once, as a crash does: its clients see their links close.
    void Kill() { FProcess.Kill(); }
    // Starts the ended server again on its port with its database; false when it did not come
    // up there.
    bool Restart() {
        FProcess.Stop();
        const QStringList arguments =
            QStringList{"--config", FDir.filePath("chatd.ini"),
                        "--listen", QStringLiteral("127.0.0.1:%1").arg(FPort),
                        "--db",     FDir.filePath("chat.db")} +
            FExtraArguments;
        return FPort > 0 && FProcess.Start(FChatd, arguments) && FProcess.Port() == FPort;
    }
    // The running server: what it wrote, and its other address lines.
    TListeningProcess& Process() { return FProcess; }

private:
    // Outside the kernel's ephemeral range (32768 and up): while a restarted server is away, no
    // outgoing connection of another suite can take its port.
    static int FreePort() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const int port = 20000 + QRandomGenerator::global()->bounded(12000);
            QTcpServer probe;
            if (probe.listen(QHostAddress::LocalHost, quint16(port)))
                return port;
        }
        return 0;
    }

    const QString FChatd = qEnvironmentVariable("VX_BIN_DIR") + QStringLiteral("/vornex-chatd");
    QStringList FExtraArguments;
    QTemporaryDir FDir;
    TListeningProcess FProcess;
    int FPort = 0;
};
