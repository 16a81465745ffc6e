/*
 * Serves files over HTTP with libmicrohttpd, takes SMS replies as posted forms and hands WebSocket
 * connections to a consumer. Start opens the listener, the connection clocks and the daemon, in
 * that order; from then on the daemon's threads call the static callbacks with the publisher as
 * `cls`. Handle runs several times per request, keeping its state in a TRequest, and ends in File,
 * Reply or WebSocket. After an accepted WebSocket request, Upgraded passes on a copy of the
 * socket. Completed frees the TRequest, and Notify ties each connection to its entry in
 * FConnections.
 */
#include "net/uHttpPublisher.h"

#include "net/uHttpConnections.h"
#include "net/uHttpHeaders.h"
#include "shell/uPasswordHash.h"
#include "store/uShareFolders.h"
#include "uSignedToken.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using TConnections = THttpConnections;
using namespace httpheaders;

// The file `relative` names under the canonical folder `base`, or empty. Canonical paths resolve
// "..", "." and links, so the prefix test sees where a path really leads.
QString ResolveIn(const QString& base, const QString& relative) {
    QFileInfo target(QDir(base).filePath(relative));
    // A folder is answered by its index page, as web servers do.
    for (const char* index : {"index.html", "index.htm"})
        if (target.isDir() && QFileInfo(QDir(target.filePath()).filePath(index)).isFile())
            target.setFile(QDir(target.filePath()).filePath(QLatin1String(index)));
    // canonicalFilePath is empty for a path that does not exist. The slash added to `base`
    // matters: without it, a base of /srv/pub would also admit /srv/public/x.
    const QString real = target.canonicalFilePath();
    if (real.isEmpty() || !real.startsWith(base + QLatin1Char('/')) || !QFileInfo(real).isFile())
        return {};
    return real;
}

// Open needs no token; Protected means a token was needed and is valid; Refused means it did not
// pass; Unknown means the guard could not tell. File answers the last two with 403 and 503.
enum class TAccess { Open, Protected, Refused, Unknown };

// Whether the published file `relative` (under the root) may go out for `token`.
TAccess Access(const THttpPublisher::TShareGuard& guard, const QString& relative,
               const QString& token) {
    QString userId, saveName;
    if (!guard.IsProtected || !TShareFolders::IsSharedFile(relative, &userId, &saveName))
        return TAccess::Open;
    // An empty optional is not taken as "no": the file stays back until the guard can give an
    // answer.
    const std::optional<bool> needsLink = guard.IsProtected(userId, saveName);
    if (!needsLink)
        return TAccess::Unknown;
    if (!*needsLink)
        return TAccess::Open;
    // The token is checked against the link purpose, this one user and file, and the current time,
    // so a link made for another file does not open this one.
    return signedtoken::Check(guard.Key, QLatin1String(THttpPublisher::LinkPurpose),
                              TShareFolders::LinkSubject(userId, saveName), token,
                              QDateTime::currentSecsSinceEpoch())
               ? TAccess::Protected
               : TAccess::Refused;
}

// MHD gives null for a missing header, which becomes an empty array; callers cannot tell a missing
// header from an empty one.
QByteArray Header(MHD_Connection* c, const char* name) {
    return QByteArray(MHD_lookup_connection_value(c, MHD_HEADER_KIND, name));
}

// Given to MHD as its unescape callback. The URL reaches Handle as a C string, so a decoded NUL
// would hide the rest of the path from the checks.
size_t Unescape(void*, MHD_Connection*, char* s) {
    return UnescapeKeepingNul(s);
}

// Gives the numeric address without a name lookup. On failure the result is empty and `port` is
// left untouched.
QString PeerAddress(MHD_Connection* c, quint16* port) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    char host[NI_MAXHOST] = {}, service[NI_MAXSERV] = {};
    if (!info || !info->client_addr ||
        getnameinfo(info->client_addr,
                    info->client_addr->sa_family == AF_INET6 ? sizeof(sockaddr_in6)
                                                             : sizeof(sockaddr_in),
                    host, sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV))
        return {};
    *port = quint16(atoi(service));
    return QString::fromLatin1(host);
}

// A bound, listening, non-blocking socket for `host`:`port`, or -1.
int Listen(const QString& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints,
                    &found) != 0)
        return -1;
    int fd = -1;
    // Tries the addresses in the resolver's order and keeps the first that can be bound and
    // listened on; a failed one is closed and `fd` set back to -1 so that the loop goes on.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        // The threads of the pool share this listener, so a thread that finds the connection
        // already taken by another must not block in accept.
        fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        const int on = 1;
        if (fd >= 0 && (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
                        bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, 1024) != 0)) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

// Asks the socket itself, because with port 0 the kernel picks the number and the caller's value
// says nothing.
int BoundPort(int fd) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return -1;
    return ntohs(address.ss_family == AF_INET6
                     ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                     : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

// A key that comes twice keeps its last value, and a key without a value gets an empty one.
// MHD_YES lets the iteration go on.
MHD_Result AddArgument(void* cls, MHD_ValueKind, const char* key, const char* value) {
    static_cast<QHash<QString, QString>*>(cls)->insert(QString::fromUtf8(key),
                                                       QString::fromUtf8(value));
    return MHD_YES;
}

// The socket context is the entry Notify stored when the connection started.
TConnections::TEntry* EntryOf(MHD_Connection* c) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<TConnections::TEntry*>(info->socket_context) : nullptr;
}

} // namespace

// One request's state between the server's calls for it.
struct THttpPublisher::TRequest {
    // Filled for a POST only; other bodies are read and thrown away.
    QByteArray Body;
    // Stays set once the form passes the limit: nothing more is appended, and Reply turns the form
    // down when the body has ended.
    bool TooLarge = false;
    // Set by WebSocket once the consumer agrees, and moved out by Upgraded, which MHD calls later.
    std::optional<THttpUpgrade> Upgrade;
};

// The server's callbacks; `cls` is the publisher.
struct THttpPublisherCallbacks {
    static MHD_Result Send(MHD_Connection* c, unsigned status, const QByteArray& body,
                           const QByteArray& type = "text/plain",
                           std::initializer_list<std::pair<const char*, QByteArray>> extra = {}) {
        // MHD copies the bytes, since `body` is often a temporary that is gone before the answer
        // is sent.
        MHD_Response* r = MHD_create_response_from_buffer(
            size_t(body.size()), const_cast<char*>(body.constData()), MHD_RESPMEM_MUST_COPY);
        if (!type.isEmpty())
            MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, type.constData());
        return Queue(c, status, r, extra);
    }

    // Takes over the caller's reference to `r`. Headers with an empty value are left out, so
    // callers can list a header that applies only in some cases and pass an empty array in the
    // others.
    static MHD_Result Queue(MHD_Connection* c, unsigned status, MHD_Response* r,
                            std::initializer_list<std::pair<const char*, QByteArray>> extra) {
        MHD_add_response_header(r, "X-Content-Type-Options", "nosniff");
        for (const auto& [name, value] : extra)
            if (!value.isEmpty())
                MHD_add_response_header(r, name, value.constData());
        const MHD_Result result = MHD_queue_response(c, status, r);
        // A queued response holds its own reference until it is sent; this gives up ours, whether
        // or not queueing worked.
        MHD_destroy_response(r);
        return result;
    }

    // MHD calls this first with the headers alone, then with each piece of the body, and last with
    // an upload size of 0. The null `*state` marks the first call.
    static MHD_Result Handle(void* cls, MHD_Connection* c, const char* url, const char* method,
                             const char*, const char* upload, size_t* uploadSize, void** state) {
        auto* self = static_cast<THttpPublisher*>(cls);
        auto* request = static_cast<THttpPublisher::TRequest*>(*state);
        const bool post = strcmp(method, "POST") == 0;
        if (!request) {
            // Refusals go out at once and close the connection; anything else is answered on a
            // later call, after the body, so that the connection can be kept.
            *state = new THttpPublisher::TRequest;
            // Without an iterator function the call just counts the header lines.
            if (MHD_get_connection_values(c, MHD_HEADER_KIND, nullptr, nullptr) >
                self->FLimits.HeaderLines)
                return Send(c, MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE, "Too many header lines");
            if (post && strcmp(url, "/sms/reply") != 0)
                return Send(c, MHD_HTTP_NOT_FOUND, "Not Found");
            // With no token configured each POST is refused. The check runs in the first call,
            // before any of the body is read.
            if (post && (self->FToken.isEmpty() ||
                         !passwordhash::SameSecret(Header(c, MHD_HTTP_HEADER_AUTHORIZATION),
                                                   "Bearer " + self->FToken)))
                return Send(c, MHD_HTTP_UNAUTHORIZED, {}, {});
            return MHD_YES;
        }
        if (*uploadSize > 0) {
            // Read to the end (within the request's time) so that the answer reaches the client;
            // only a form is kept.
            request->TooLarge |=
                post && request->Body.size() + qint64(*uploadSize) > self->FLimits.BodyBytes;
            // A form of exactly BodyBytes is still accepted.
            if (post && !request->TooLarge)
                request->Body.append(upload, qsizetype(*uploadSize));
            *uploadSize = 0;
            return MHD_YES;
        }
        // Takes the request off the clock before answering, so that a slow disk or guard does not
        // get the connection cut off. Completed starts the clock for the next request.
        if (TConnections::TEntry* entry = EntryOf(c))
            self->FConnections->RequestIn(entry);
        if (post)
            return Reply(self, c, request);
        if (strcmp(method, "GET") != 0 && strcmp(method, "HEAD") != 0)
            return Send(c, MHD_HTTP_METHOD_NOT_ALLOWED, "Method Not Allowed", "text/plain",
                        {{MHD_HTTP_HEADER_ALLOW, "GET, HEAD, POST"}});
        // A plain GET of this path, without the Upgrade header, is looked up as a file like any
        // other.
        if (strcmp(url, THttpPublisher::WebSocketPath) == 0 &&
            HasToken(Header(c, MHD_HTTP_HEADER_UPGRADE), "websocket"))
            return WebSocket(self, c, request, url, method);
        return File(self, c, url);
    }

    static MHD_Result File(THttpPublisher* self, MHD_Connection* c, const char* url) {
        QString urlPath = QString::fromUtf8(url);
        const QLatin1String webPath(THttpPublisher::WebPath);
        // With a slash appended, the site's folder matches even when its address lacks the last
        // slash, while a longer name that merely begins the same does not.
        const bool web = !self->FWebRoot.isEmpty() && (urlPath + u'/').startsWith(webPath);
        // The redirect adds the last slash; without it a browser would resolve the page's relative
        // links against the parent folder.
        if (web && urlPath.size() < webPath.size())
            return Send(c, MHD_HTTP_MOVED_PERMANENTLY, {}, {},
                        {{MHD_HTTP_HEADER_LOCATION, THttpPublisher::WebPath}});
        // Drops the prefix but keeps its last slash, so the rest still begins with "/".
        if (web)
            urlPath = urlPath.mid(webPath.size() - 1);
        const QString& root = web ? self->FWebRoot : self->FRoot;
        const QString file = THttpPublisher::Resolve(root, urlPath);
        if (file.isEmpty())
            return Send(c, MHD_HTTP_NOT_FOUND, "Not Found");
        // Taken from the resolved file and not from the URL, so the checks below judge where the
        // file really lies. The extra 1 skips the slash behind the root.
        const QString relative = file.mid(QFileInfo(root).canonicalFilePath().size() + 1);
        const QByteArray type = ContentType(file);
        // Anything else under images/ is answered as if it did not exist, so a stored page or
        // script never goes out from there.
        if (!web && relative.startsWith(QLatin1String("images/"), Qt::CaseInsensitive) &&
            !IsPicture(type))
            return Send(c, MHD_HTTP_NOT_FOUND, "Not Found");
        const TAccess access = web ? TAccess::Open
                                   : Access(self->FGuard, relative,
                                            QString::fromUtf8(MHD_lookup_connection_value(
                                                c, MHD_GET_ARGUMENT_KIND, "token")));
        // Answers that depend on a token must not stay in a cache, where they would outlive the
        // link. For open files the value is empty and Queue leaves the header out.
        const QByteArray cache = access != TAccess::Open ? "no-store" : "";
        if (access == TAccess::Refused)
            return Send(c, MHD_HTTP_FORBIDDEN, "Forbidden", "text/plain",
                        {{MHD_HTTP_HEADER_CACHE_CONTROL, cache}});
        if (access == TAccess::Unknown)
            return Send(c, MHD_HTTP_SERVICE_UNAVAILABLE, "Try again later", "text/plain",
                        {{MHD_HTTP_HEADER_CACHE_CONTROL, cache}});

        const int fd = open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return Send(c, MHD_HTTP_NOT_FOUND, "Not Found");
        const qint64 size = QFileInfo(file).size();
        std::optional<TByteRange> range;
        if (!ParseRange(Header(c, MHD_HTTP_HEADER_RANGE), size, &range)) {
            close(fd);
            return Send(c, MHD_HTTP_RANGE_NOT_SATISFIABLE, {}, {},
                        {{MHD_HTTP_HEADER_CONTENT_RANGE, "bytes */" + QByteArray::number(size)}});
        }
        // For an empty file this is 0 to -1, which gives a length of 0 below.
        const TByteRange part = range.value_or(TByteRange{0, size - 1});
        MHD_Response* r = MHD_create_response_from_fd_at_offset64(
            uint64_t(part.Last - part.First + 1), fd, uint64_t(part.First));
        // The response owns `fd` once it exists and closes it when destroyed; only when creation
        // fails is it still ours to close.
        if (!r) {
            close(fd);
            return MHD_NO;
        }
        // Looks for a ShareFiles folder at any depth; section leaves out the file name, so a file
        // merely called that does not count. Such files are sent as attachments, to be saved and
        // not shown in the browser.
        const bool shared = !web && relative.section(QLatin1Char('/'), 0, -2)
                                        .split(QLatin1Char('/'))
                                        .contains(QLatin1String("ShareFiles"), Qt::CaseInsensitive);
        return Queue(c, range ? MHD_HTTP_PARTIAL_CONTENT : MHD_HTTP_OK, r,
                     {{MHD_HTTP_HEADER_CONTENT_TYPE, type},
                      {MHD_HTTP_HEADER_ACCEPT_RANGES, "bytes"},
                      {MHD_HTTP_HEADER_CACHE_CONTROL, web ? QByteArray("no-cache") : cache},
                      {"Content-Security-Policy",
                       web ? QByteArray(THttpPublisher::WebPolicy) : QByteArray()},
                      {MHD_HTTP_HEADER_CONTENT_DISPOSITION,
                       shared ? Attachment(QFileInfo(file).fileName()) : QByteArray()},
                      {MHD_HTTP_HEADER_CONTENT_RANGE,
                       range ? "bytes " + QByteArray::number(part.First) + '-' +
                                   QByteArray::number(part.Last) + '/' + QByteArray::number(size)
                             : QByteArray()}});
    }

    static MHD_Result Reply(THttpPublisher* self, MHD_Connection* c,
                            const THttpPublisher::TRequest* request) {
        // Answered only now, after the whole body was read.
        if (request->TooLarge)
            return Send(c, MHD_HTTP_CONTENT_TOO_LARGE, "The form is too large", "text/plain",
                        {{MHD_HTTP_HEADER_CONNECTION, "close"}});
        QHash<QString, QString> form;
        // Pairs are split before decoding, so an encoded "&" or "=" stays part of its value. A
        // pair without "=" or with an empty name is skipped, and a repeated name keeps its last
        // value.
        for (const QByteArray& pair : request->Body.split('&')) {
            const int eq = pair.indexOf('=');
            const auto decode = [](QByteArray part) {
                // The plus signs go first, or a decoded "%2B" would turn into a space as well:
                // "a+b%2Bc" gives "a b+c".
                return QString::fromUtf8(QByteArray::fromPercentEncoding(part.replace('+', ' ')));
            };
            if (eq > 0)
                form.insert(decode(pair.left(eq)), decode(pair.mid(eq + 1)));
        }
        const QString to = form.value(QStringLiteral("to"));
        const QString phone = form.value(QStringLiteral("phone"));
        if (to.isEmpty() || phone.isEmpty())
            return Send(c, MHD_HTTP_BAD_REQUEST, "to and phone are required");
        // Runs on the daemon's thread, before the 202 is queued; `content` may be empty.
        self->FOnReply(to, phone, form.value(QStringLiteral("content")));
        return Send(c, MHD_HTTP_ACCEPTED, {}, {});
    }

    static MHD_Result WebSocket(THttpPublisher* self, MHD_Connection* c,
                                THttpPublisher::TRequest* request, const char* url,
                                const char* method) {
        THttpUpgrade upgrade;
        upgrade.Path = url;
        upgrade.Origin = Header(c, MHD_HTTP_HEADER_ORIGIN);
        upgrade.Key = Header(c, "Sec-WebSocket-Key");
        upgrade.Version = Header(c, "Sec-WebSocket-Version");
        upgrade.Protocol = Header(c, "Sec-WebSocket-Protocol");
        upgrade.UserAgent = Header(c, MHD_HTTP_HEADER_USER_AGENT);
        upgrade.ForwardedFor = Header(c, "X-Forwarded-For");
        upgrade.PeerAddress = PeerAddress(c, &upgrade.PeerPort);
        MHD_get_connection_values(c, MHD_GET_ARGUMENT_KIND, &AddArgument, &upgrade.Arguments);
        // The WebSocket handshake asks for a GET, "upgrade" among the Connection tokens and a key
        // that is 16 bytes in base64.
        if (strcmp(method, "GET") != 0 ||
            !HasToken(Header(c, MHD_HTTP_HEADER_CONNECTION), "upgrade") ||
            QByteArray::fromBase64(upgrade.Key.trimmed()).size() != 16)
            return Send(c, MHD_HTTP_BAD_REQUEST, "Bad WebSocket request");
        if (upgrade.Version.trimmed() != "13")
            return Send(c, MHD_HTTP_UPGRADE_REQUIRED, "WebSocket version 13 only", "text/plain",
                        {{"Sec-WebSocket-Version", "13"}});
        if (!self->OnWebSocketRequest || !self->OnWebSocket)
            return Send(c, MHD_HTTP_NOT_FOUND, "Not Found");
        // The consumer decides from the collected headers, address and arguments while a plain
        // HTTP refusal is still possible.
        if (!self->OnWebSocketRequest(upgrade))
            return Send(c, MHD_HTTP_FORBIDDEN, "Forbidden");
        // Must come before the response is queued: Upgraded finds the details here. `upgrade` is
        // moved from after this, which is why the key below is read from the request.
        request->Upgrade = std::move(upgrade);
        MHD_Response* r = MHD_create_response_for_upgrade(&Upgraded, self);
        return Queue(c, MHD_HTTP_SWITCHING_PROTOCOLS, r,
                     {{MHD_HTTP_HEADER_UPGRADE, "websocket"}, // MHD adds "Connection: Upgrade"
                      {"Sec-WebSocket-Accept",
                       THttpPublisher::WebSocketAccept(request->Upgrade->Key.trimmed())}});
    }

    static void Upgraded(void* cls, MHD_Connection* c, void* state, const char* extra,
                         size_t extraSize, MHD_socket sock, MHD_UpgradeResponseHandle* urh) {
        auto* self = static_cast<THttpPublisher*>(cls);
        auto* request = static_cast<THttpPublisher::TRequest*>(state);
        // Must come before the socket is handed on: shutdown acts on the connection, not on one
        // descriptor, so an expired clock would also cut the consumer's copy.
        if (TConnections::TEntry* entry = EntryOf(c))
            self->FConnections->Upgraded(entry);
        // The consumer gets its own descriptor, because MHD closes `sock` itself.
        const int fd = fcntl(sock, F_DUPFD_CLOEXEC, 0);
        // MHD only closes its descriptor (no shutdown), so the consumer's copy stays connected.
        MHD_upgrade_action(urh, MHD_UPGRADE_ACTION_CLOSE);
        if (fd < 0)
            return;
        // Clears the non-blocking flag, so the consumer receives a blocking socket.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // `extra` holds what the client sent right behind its headers. MHD has already read it
        // from the socket, so the consumer must handle it before anything it receives itself.
        self->OnWebSocket(std::move(*request->Upgrade), fd,
                          QByteArray(extra, qsizetype(extraSize)));
    }

    static void Completed(void* cls, MHD_Connection* c, void** state, MHD_RequestTerminationCode) {
        auto* self = static_cast<THttpPublisher*>(cls);
        // Clearing the pointer lets Handle see the next request on a kept connection as a new one.
        delete static_cast<THttpPublisher::TRequest*>(*state);
        *state = nullptr;
        if (TConnections::TEntry* entry = EntryOf(c))
            self->FConnections->Answered(entry);
    }

    static void Notify(void* cls, MHD_Connection* c, void** socketContext,
                       MHD_ConnectionNotificationCode code) {
        auto* self = static_cast<THttpPublisher*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo* info =
                MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
            *socketContext = self->FConnections->Opened(info ? info->connect_fd : -1);
        } else {
            // MHD reports the close while the descriptor is still open, which is the order
            // THttpConnections needs.
            self->FConnections->Closed(static_cast<TConnections::TEntry*>(*socketContext));
            *socketContext = nullptr;
        }
    }
};

THttpPublisher::THttpPublisher(const QString& root, const QString& replyToken, TOnReply onReply)
    : FRoot(root)
    , FToken(replyToken.toUtf8())
    , FOnReply(std::move(onReply)) {}

THttpPublisher::~THttpPublisher() {
    Stop();
}

QString THttpPublisher::Resolve(const QString& root, const QString& urlPath) {
    const QString base = QFileInfo(root).canonicalFilePath();
    // An empty base means that the root does not exist.
    if (base.isEmpty() || urlPath.contains(QChar(0)) || urlPath.contains(QLatin1Char('\\')))
        return {};
    // Only one slash is removed. "//etc/hosts" leaves the absolute "/etc/hosts", which
    // QDir::filePath returns unchanged and the prefix test in ResolveIn then rejects.
    const QString relative = urlPath.mid(urlPath.startsWith('/') ? 1 : 0);
    // A user's shared files are found whatever case the address gives the user's folder.
    for (const QString& candidate : TShareFolders::Candidates(base, relative))
        if (const QString real = ResolveIn(base, candidate); !real.isEmpty())
            return real;
    return ResolveIn(base, relative);
}

// The accept value of RFC 6455: SHA-1 over the key's base64 text, not its decoded bytes, followed
// by the fixed GUID; the 20-byte digest becomes 28 characters.
QByteArray THttpPublisher::WebSocketAccept(const QByteArray& key) {
    return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                    QCryptographicHash::Sha1)
        .toBase64();
}

// On failure returns false with FPort at -1 and, if `error` is given, a message in it.
bool THttpPublisher::Start(const QString& host, int port, QString* error) {
    const int listener = Listen(host, port);
    FPort = listener < 0 ? -1 : BoundPort(listener);
    if (FPort <= 0) {
        if (listener >= 0)
            close(listener);
        if (error)
            *error = QStringLiteral("cannot listen for HTTP on %1:%2").arg(host).arg(port);
        return false;
    }
    // Must exist before the daemon starts, since Notify may use it as soon as a client connects.
    FConnections = std::make_unique<THttpConnections>(std::chrono::seconds(FLimits.RequestSeconds));
    // A thread per core, so a slow disk or database answer holds up only its own.
    const unsigned threads = FLimits.Threads > 0
                                 ? unsigned(FLimits.Threads)
                                 : std::clamp(std::thread::hardware_concurrency(), 2u, 16u);
    // The port argument is 0 because MHD takes over the listener passed in the options. The thread
    // count is the configured one, or the core count held between 2 and 16, so an unknown count of
    // 0 gives 2.
    FDaemon = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_UPGRADE, 0, nullptr, nullptr,
        &THttpPublisherCallbacks::Handle, this, MHD_OPTION_LISTEN_SOCKET, listener,
        MHD_OPTION_THREAD_POOL_SIZE, threads, MHD_OPTION_CONNECTION_TIMEOUT,
        unsigned(FLimits.IdleSeconds), MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        unsigned(FLimits.PerAddress), MHD_OPTION_CONNECTION_LIMIT, unsigned(FLimits.Connections),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t(FLimits.HeaderBytes),
        MHD_OPTION_NOTIFY_COMPLETED, &THttpPublisherCallbacks::Completed, this,
        MHD_OPTION_NOTIFY_CONNECTION, &THttpPublisherCallbacks::Notify, this,
        MHD_OPTION_UNESCAPE_CALLBACK, &Unescape, nullptr, MHD_OPTION_END);
    if (!FDaemon) {
        close(listener);
        FConnections.reset();
        FPort = -1;
        if (error)
            *error = QStringLiteral("cannot serve HTTP on %1:%2").arg(host).arg(port);
        return false;
    }
    return true;
}

// Does nothing when the daemon is not running, so it can be called before the destructor calls it
// again.
void THttpPublisher::Stop() {
    if (!FDaemon)
        return;
    // Stopping ends the open connections, which still runs Completed and Notify; FConnections may
    // go only after that.
    MHD_stop_daemon(FDaemon);
    FDaemon = nullptr;
    FConnections.reset();
}
