#pragma once

// The video-teaching client: a separate program that a room window starts while the room's
// course runs, and the handshake between the two.
//
// Program: VXOption.ini [Site] VideoClient, default "Qelvo.exe"; a name without a folder is
// taken from the bin folder. Only one runs at a time: starting ends the running one.
//
// Start: the program gets one argument, the parameter text of seven fields joined by "|":
//   host | "6789" | user id | nickname (trimmed) | teacher flag | panel handle | window handle
// The teacher flag is -1 for the room's creating expert and 0 for everybody else; the handles
// are the native window ids (QWidget::winId()) of the room window's video panel and of the room
// window itself, in decimal. A "|" cannot be carried inside a field and is left out.
//
// Handshake: the room window listens on the local socket (QLocalServer) named
// "vornex-video-" + the user's numeric uid + "-" + the room window handle in decimal, which only
// the same user can reach. The video client connects and sends the ASCII line
// "3026 0 <its window handle in decimal>\n" (the message number and its two parameters); the room
// window answers on that connection with the line "3026 0 0\n". A line that is not a 3026 with a
// handle in its second parameter is ignored; a line longer than 64 bytes ends the connection.

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

struct TVideoClientParams {
    QString Host;
    QString UserId;
    QString NickName;
    bool IsTeacher = false;
    quint64 PanelHandle = 0;
    quint64 WindowHandle = 0;
};

inline constexpr int VideoHandshakeMessage = 3026;

QString BuildVideoClientParams(const TVideoClientParams& Params);
// The absolute path of the video client program of the settings.
QString VideoClientProgram();
QString VideoHandshakeName(quint64 RoomWindowHandle);
// Ends every running instance of the video client program.
void KillVideoClient();

// One room window's video client: its start and its handshake listener.
class TVideoClient : public QObject {
    Q_OBJECT
public:
    explicit TVideoClient(QObject* Parent = nullptr);
    ~TVideoClient() override;

    // Ends the running video client, listens for the handshake of the room window
    // Params.WindowHandle and starts the program. False when it cannot be started; nothing
    // listens then.
    bool Start(const TVideoClientParams& Params);
    // Ends the video client and stops listening.
    void Stop();
    // Listens for the handshake of the room window RoomWindowHandle (Start does it first).
    bool Listen(quint64 RoomWindowHandle);

    bool Listening() const;
    QString ServerName() const;
    // The window handle the video client gave in its last handshake; 0 before one.
    quint64 ClientHandle() const { return FClientHandle; }
    // Each accepted handshake, after its answer is sent.
    std::function<void(quint64 ClientHandle)> OnHandshake;

private:
    void Accept();
    void Read(QLocalSocket* Socket);

    QLocalServer* FServer = nullptr;
    quint64 FClientHandle = 0;
};
