// A stand-in for the video-teaching client, written from the documented wire only: it records
// its process id and parameter text, says 3026 to the room window named by the seventh field and
// records the answer, then runs until it is ended (a minute at most). The record goes to
// "<program>.txt".

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QTimer>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QFile record(QCoreApplication::applicationFilePath() + QStringLiteral(".txt"));
    if (argc != 2 || !record.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 2;
    const QString params = QString::fromLocal8Bit(argv[1]);
    record.write("pid=" + QByteArray::number(::getpid()) + "\nparams=" + params.toUtf8() + "\n");
    const QString window = params.split(QLatin1Char('|')).value(6);
    QLocalSocket socket;
    socket.connectToServer(QStringLiteral("vornex-video-%1-%2").arg(::getuid()).arg(window));
    if (!socket.waitForConnected(5000))
        return 3;
    socket.write("3026 0 777\n");
    socket.waitForBytesWritten(5000);
    while (!socket.canReadLine() && socket.waitForReadyRead(5000)) {
    }
    record.write("answer=" + socket.readLine());
    // Left behind by a failed test, it still ends.
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}
