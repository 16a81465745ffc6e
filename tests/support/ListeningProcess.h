#pragma once

// A server program for end-to-end tests (vornex-chatd, the stand-in scripts of scripts/) that
// reports its loopback address as a line "listening HOST:PORT" once it is ready. Stopped when the
// object goes.

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

class TListeningProcess {
public:
    ~TListeningProcess() { Stop(); }

    // Starts the program and waits for its "listening" line; false when it never came.
    bool Start(const QString& Program, const QStringList& Arguments,
               const QProcessEnvironment& Environment = QProcessEnvironment::systemEnvironment()) {
        QProcessEnvironment env = Environment;
        env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
        FProcess.setProcessEnvironment(env);
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        FOutput.clear(); // a restart reports its own address
        FProcess.start(Program, Arguments);
        return WaitFor(QStringLiteral("listening "), 30000) && Port() > 0;
    }

    // Everything the program wrote so far.
    QString Output() {
        FOutput += QString::fromUtf8(FProcess.readAll());
        return FOutput;
    }
    bool WaitFor(const QString& Text, int Ms = 10000) {
        return QTest::qWaitFor([&] { return Output().contains(Text); }, Ms);
    }
    // The rest of the first line that starts with `Prefix` ("listening ", "http ").
    QString Line(const QString& Prefix) {
        const QRegularExpression line(QStringLiteral("^") + QRegularExpression::escape(Prefix) +
                                          QStringLiteral("(\\S+)\\s*$"),
                                      QRegularExpression::MultilineOption);
        return line.match(Output()).captured(1);
    }
    QString Address() { return Line(QStringLiteral("listening ")); }
    int Port() { return Address().section(QLatin1Char(':'), -1).toInt(); }
    // Asks the program to end and waits for it.
    void Stop() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.terminate();
            FProcess.waitForFinished(10000);
        }
    }
    // Ends the program at once, with no chance to say goodbye to anyone.
    void Kill() {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }

private:
    QProcess FProcess;
    QString FOutput;
};
