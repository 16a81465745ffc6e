#pragma once

// A pyftpdlib server on loopback, started by a test on an ephemeral port over a temporary root:
// the transfer tests' own (ftpserver.py, one account) or the demo's (scripts/demo-ftpd.py, whose
// users log in with upload tokens made with UploadKey).

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TFtpTestServer {
public:
    static constexpr const char* User = "vornex";
    static constexpr const char* Password = "ftp-test-pw";
    static constexpr const char* UploadKey = "ftp-test-upload-key";

    // `Mode`: "normal", "nopassive" or "readonly" (see ftpserver.py), or "demo".
    explicit TFtpTestServer(const QString& Mode = QStringLiteral("normal")) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FTP_PASSWORD"), QString::fromLatin1(Password));
        env.insert(QStringLiteral("FTP_UPLOAD_KEY"), QString::fromLatin1(UploadKey));
        FProcess.setProcessEnvironment(env);
        const bool demo = Mode == QLatin1String("demo");
        FProcess.start(QStringLiteral("/usr/bin/python3"),
                       demo ? QStringList{DemoScript(), FRoot.path(), QStringLiteral("0")}
                            : QStringList{QStringLiteral(VX_FTP_SCRIPT), FRoot.path(), Mode});
        const QRegularExpression port(
            QStringLiteral("^(?:port |listening 127\\.0\\.0\\.1:)(\\d+)"));
        QString out;
        for (int i = 0; i < 100 && FPort == 0; ++i) {
            FProcess.waitForReadyRead(100);
            out += QString::fromUtf8(FProcess.readAllStandardOutput());
            if (const auto m = port.match(out); m.hasMatch())
                FPort = m.captured(1).toInt();
            if (FProcess.state() == QProcess::NotRunning)
                break;
        }
        if (FPort == 0)
            qWarning() << "ftp server did not start:" << FProcess.readAllStandardError();
    }

    ~TFtpTestServer() {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }

    int Port() const { return FPort; }
    QString Root() const { return FRoot.path(); }
    // Gives empty bytes for a missing file and for an empty one; Exists tells them apart.
    QByteArray Read(const QString& Relative) const {
        QFile f(QDir(FRoot.path()).filePath(Relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool Exists(const QString& Relative) const { return QDir(FRoot.path()).exists(Relative); }

private:
    // scripts/demo-ftpd.py of the same source tree as ftpserver.py.
    static QString DemoScript() {
        return QDir::cleanPath(QFileInfo(QStringLiteral(VX_FTP_SCRIPT)).absolutePath() +
                               QStringLiteral("/../../scripts/demo-ftpd.py"));
    }

    // Declared before FProcess and so destroyed after it: the directory outlives the server using
    // it.
    QTemporaryDir FRoot;
    QProcess FProcess;
    int FPort = 0;
};
