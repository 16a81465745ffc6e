/*
 * Runs the video program for a room window and learns that program's window handle over a local
 * socket. Start ends a running instance, opens the listener and only then launches the program, so
 * the socket exists when it connects. Each connection is then read line by line: a valid handshake
 * stores the handle, is answered on the same connection and is passed to OnHandshake.
 */
#include "platform/uVideoClient.h"

#include "platform/uKillTask.h"
#include "platform/uProcess.h"
#include "shell/uAppConfig.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"

#include <QDebug>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <unistd.h>

namespace {

constexpr int MaxLineLength = 64;

// A separator inside a value would shift all later fields, so "A|b" is sent as "Ab".
QString Field(QString Text) {
    return Text.remove(QLatin1Char('|'));
}

} // namespace

// Host "h", user "12", nickname " A|b ", no teacher, panel 100 and window 200 give
// "h|6789|12|Ab|0|100|200".
QString BuildVideoClientParams(const TVideoClientParams& Params) {
    return QStringList{Field(Params.Host),
                       QStringLiteral("6789"),
                       Field(Params.UserId),
                       Field(Params.NickName.trimmed()),
                       QString::number(Params.IsTeacher ? -1 : 0),
                       QString::number(Params.PanelHandle),
                       QString::number(Params.WindowHandle)}
        .join(QLatin1Char('|'));
}

QString VideoClientProgram() {
    const QString program =
        TIniFile(PathInfo().ConfigFile())
            .ReadString(QStringLiteral("Site"), QStringLiteral("VideoClient"), QString())
            .trimmed();
    return TAppConfig::ProgramPath(program.isEmpty() ? QStringLiteral("Qelvo.exe") : program);
}

// User 1000 and window 42 give "vornex-video-1000-42", so users and room windows do not share a
// socket.
QString VideoHandshakeName(quint64 RoomWindowHandle) {
    return QStringLiteral("vornex-video-%1-%2").arg(::getuid()).arg(RoomWindowHandle);
}

void KillVideoClient() {
    // Killed processes are gone a moment later; the next start must not meet the old one.
    if (KillTask(VideoClientProgram()) > 0)
        QThread::msleep(100);
}

TVideoClient::TVideoClient(QObject* Parent)
    : QObject(Parent) {}

TVideoClient::~TVideoClient() = default;

bool TVideoClient::Start(const TVideoClientParams& Params) {
    Stop();
    if (!Listen(Params.WindowHandle))
        return false;
    // The inner braces make a list of one item: the whole parameter text travels as a single
    // argument.
    if (StartProgram(VideoClientProgram(), {BuildVideoClientParams(Params)}))
        return true;
    delete FServer;
    FServer = nullptr;
    return false;
}

void TVideoClient::Stop() {
    KillVideoClient();
    // Accepted sockets are children of the server, so open connections end with it.
    delete FServer;
    FServer = nullptr;
    FClientHandle = 0;
}

bool TVideoClient::Listening() const {
    return FServer && FServer->isListening();
}

QString TVideoClient::ServerName() const {
    return FServer ? FServer->serverName() : QString();
}

bool TVideoClient::Listen(quint64 RoomWindowHandle) {
    const QString name = VideoHandshakeName(RoomWindowHandle);
    FServer = new QLocalServer(this);
    // Has to be set before listen(), which creates the socket with these access rights.
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a room window that did not end cleanly.
    QLocalServer::removeServer(name);
    if (!FServer->listen(name)) {
        qDebug() << "[TVideoClient.Listen]" << FServer->errorString();
        delete FServer;
        FServer = nullptr;
        return false;
    }
    connect(FServer, &QLocalServer::newConnection, this, &TVideoClient::Accept);
    return true;
}

void TVideoClient::Accept() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TVideoClient::Read(QLocalSocket* Socket) {
    while (Socket->canReadLine()) {
        // The two extra bytes leave room for a line ending; a piece that comes back without '\n'
        // belongs to a line that is too long.
        const QByteArray line = Socket->readLine(MaxLineLength + 2);
        if (!line.endsWith('\n'))
            return Socket->abort();
        const QList<QByteArray> parts = line.trimmed().split(' ');
        bool ok = false;
        // "3026 0 4711" gives 4711. With "3026 0 x" ok stays false, and with another number of
        // parts it is never set, so both lines are skipped.
        const quint64 handle = parts.size() == 3 ? parts[2].toULongLong(&ok) : 0;
        if (parts[0] != QByteArray::number(VideoHandshakeMessage) || !ok || handle == 0)
            continue;
        FClientHandle = handle;
        Socket->write(QByteArray::number(VideoHandshakeMessage) + " 0 0\n");
        Socket->flush();
        // Calls a copy, so the handler may replace OnHandshake while it runs.
        if (const auto handler = OnHandshake)
            handler(handle);
    }
    // What remains is an unfinished line. A short one waits for its rest; a longer one ends the
    // connection instead of piling up.
    if (Socket->bytesAvailable() > MaxLineLength)
        Socket->abort();
}
