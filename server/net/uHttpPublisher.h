#pragma once

// Publishes a folder (the FTP server's root) read-only over HTTP: plain files only (a folder by
// its index.html or index.htm), no directory listings, nothing outside the folder. A
// password-protected shared file is served only with the token of a download link (see
// TShareGuard), and never cached. Shared files go out as attachments and nothing is ever
// sniffed, so an uploaded page never runs on the site's origin; under images/ only pictures are
// served. With a reply token set it also takes phone replies: POST /sms/reply with
// "Authorization: Bearer <token>" and the form fields to (user id), phone and content.
//
// The server is event driven (a few epoll threads), so clients that send slowly hold a
// connection each, not a thread: see TLimits for what one client may take.
//
// With a web root set, /web/ serves that folder instead (the web client), under a
// Content-Security-Policy that lets its pages run only their own scripts.
//
// WebSocket hand-off: a GET of /ws with "Upgrade: websocket", "Connection: Upgrade",
// "Sec-WebSocket-Version: 13" and a well-formed Sec-WebSocket-Key is put to OnWebSocketRequest
// (400 when malformed, 426 for another version, 404 when no handler is set, 403 when it
// refuses). On accept the publisher answers 101 with Sec-WebSocket-Accept and calls OnWebSocket
// with a descriptor of the connection's socket and the bytes the client already sent past its
// headers. Ownership: the descriptor is a dup() made for the consumer, which owns it from then
// on (blocking mode, close-on-exec; the consumer closes it when done, which ends the connection).
// The publisher releases its own copy and MHD's upgrade handle before OnWebSocket returns, so
// nothing of the connection is left in the publisher and Stop() never waits for WebSockets. Set
// both callbacks before Start; they run on the publisher's threads (several at once) and must not
// block: hand the socket on.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

struct MHD_Daemon;
class THttpConnections;

// What a WebSocket upgrade request carried: its headers' values as sent.
struct THttpUpgrade {
    QByteArray Path;                   // "/ws"
    QHash<QString, QString> Arguments; // the query's, decoded
    QByteArray Origin;                 // empty when the client sent none
    QByteArray Key;                    // Sec-WebSocket-Key, checked to be 16 bytes in base64
    QByteArray Version;                // Sec-WebSocket-Version, "13"
    QByteArray Protocol;               // Sec-WebSocket-Protocol, empty when none
    QByteArray UserAgent;
    QByteArray ForwardedFor; // X-Forwarded-For, empty when none
    QString PeerAddress;     // the client's address, e.g. "127.0.0.1" or "::1"
    quint16 PeerPort = 0;
};

class THttpPublisher {
public:
    using TOnReply =
        std::function<void(const QString& toUser, const QString& phone, const QString& content)>;

    // Which shared files ("ShareFiles/USER/NAME" under the root) need a link: such a file is
    // served with "?token=" signed with `Key` (purpose LinkPurpose, subject
    // TShareFolders::LinkSubject) and refused (403) without one.
    struct TShareGuard {
        QByteArray Key;
        // Called on the HTTP threads; none when it cannot be told now (nothing is served then).
        std::function<std::optional<bool>(const QString& userId, const QString& saveName)>
            IsProtected;
    };
    static constexpr const char* LinkPurpose = "file";

    // What one client may take. A request whose headers pass HeaderBytes or HeaderLines is
    // answered 431 and its connection closed; one not all in (headers and body) RequestSeconds
    // after the connection opened or its previous answer went out, or that sends nothing for
    // IdleSeconds, is closed.
    struct TLimits {
        int HeaderBytes = 32 * 1024;
        int HeaderLines = 100;
        int BodyBytes = 64 * 1024; // a phone reply's form; more is answered 413
        int RequestSeconds = 30;
        int IdleSeconds = 30;
        int PerAddress = 64; // connections from one address; more are closed at once
        int Connections = 4000;
        int Threads = 0; // 0: one per core
    };

    static constexpr const char* WebSocketPath = "/ws";

    // Decides from the request's headers whether to take a WebSocket; see the top of this file.
    std::function<bool(const THttpUpgrade&)> OnWebSocketRequest;
    // Takes the accepted WebSocket: `fd` is the consumer's, `extraBytes` its first frames' bytes.
    std::function<void(THttpUpgrade upgrade, int fd, QByteArray extraBytes)> OnWebSocket;

    // `onReply` is called on the HTTP threads; it must only hand the reply on.
    THttpPublisher(const QString& root, const QString& replyToken, TOnReply onReply);
    ~THttpPublisher();

    // Before Start; without a guard shared files are served like any other.
    void SetShareGuard(TShareGuard guard) { FGuard = std::move(guard); }
    void SetLimits(const TLimits& limits) { FLimits = limits; }
    // Before Start: the folder published at WebPath; empty (the default) publishes none there.
    void SetWebRoot(const QString& folder) { FWebRoot = folder; }
    static constexpr const char* WebPath = "/web/";
    static constexpr const char* WebPolicy =
        "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
        "img-src 'self' http: https:; object-src 'none'; base-uri 'none'; form-action 'none'; "
        "frame-ancestors 'none'";
    bool Start(const QString& host, int port, QString* error);
    void Stop();
    int Port() const { return FPort; }

    // The file under `root` that `urlPath` names, or empty when it names nothing publishable.
    static QString Resolve(const QString& root, const QString& urlPath);

    // Sec-WebSocket-Accept for the client's Sec-WebSocket-Key.
    static QByteArray WebSocketAccept(const QByteArray& key);

private:
    struct TRequest;
    friend struct THttpPublisherCallbacks;

    QString FRoot;
    QString FWebRoot;
    QByteArray FToken;
    TOnReply FOnReply;
    TShareGuard FGuard;
    TLimits FLimits;
    std::unique_ptr<THttpConnections> FConnections;
    MHD_Daemon* FDaemon = nullptr;
    int FPort = 0;
};
