#pragma once

// The chat server's settings: a GBK INI file (see `vornex-chatd --help`), some of which the command
// line overrides. Nothing here is secret by default; a password appears only when the operator
// writes one into the file.

#include "net/uFloodLimiter.h"

#include <QString>
#include <QStringList>

struct TServerSettings {
    // [Server]
    QString ListenAddress = QStringLiteral("127.0.0.1");
    int ListenPort = 8821;
    int MinClientVersion = 34;          // envelopes with a lower `version` get login error 4
    int ReplayCount = 20;               // public messages replayed on entry
    int ReplayInstructionCount = 20;    // and instructions, counted on their own
    int IdleTimeoutSec = 90;            // a connection silent this long is dropped
    int LiveWindowMs = 15000;           // a session heard from within this is "online" for a login
    int PasswordIterations = 60000;     // PBKDF2 rounds for newly stored password hashes
    int LoginTimeoutSec = 30;           // a connection that does not log in within this is closed
    int MaxPendingLogins = 256;         // password checks waiting or running, in total
    int MaxPendingLoginsPerAddress = 8; // and from one address; a login over either is told busy
    int MaxMessageBytes = 64 * 1024;    // a room or private message larger than this is refused
    int LogMaxKB = 10 * 1024;           // Log.txt is moved to Log.txt.1 when it would pass this
    int HistoryQueueItems = 100000;     // room history waiting for the database; then refused

    // [Database]
    QString DatabaseFile = QStringLiteral("vornex-chatd.db"); // SQLite, relative to the config
    QString OdbcConnection; // when set, SQL Server through ODBC instead of SQLite
    // When set, PostgreSQL instead of either: postgresql://[user@]host[:port]/database
    QString PostgresUrl;
    QString DatabasePassword; // PostgreSQL's, unless the address holds one

    // [Cluster] several servers sharing presence, rooms and traffic through Redis
    QString ClusterRedis;    // redis://[[user]:password@]host:port; empty: a server on its own
    QString ClusterPassword; // Redis's, unless the address holds one
    int ClusterTtlSec = 20;  // a node that stops refreshing its records is gone after this

    // [Service] handed out with every login answer, but for the microblog keys, which stay here
    QString FtpHost = QStringLiteral("127.0.0.1");
    int FtpPort = 2121;
    QString FtpRootDir = QStringLiteral("/");
    // Shared with the file server, which checks the users' upload tokens with it; empty: the
    // login answer carries no FTP account.
    QString UploadKey;
    int UploadTokenHours = 24;
    QString ImageWebRoot; // default: the HTTP publisher's "images/"
    QString FileWebRoot;  // default: the HTTP publisher's "ShareFiles/"
    QString FriendListWebRoot;
    QString SystemNotice;
    QString DeptNotice;
    QString Notice;
    QString SystemAppKey;
    QString SystemAppSecret;
    QString SystemOauthToken;
    QString SystemOauthTokenSecret;

    // [Microblog] the service the server posts to (uMicroblogService.h); empty Api: none
    QString MicroblogApi;
    QString MicroblogRequestTokenUrl;
    QString MicroblogAuthorizeUrl;
    QString MicroblogAccessTokenUrl;
    QString MicroblogUpdateUrl;
    QString MicroblogUploadUrl;

    // [Http]
    QString HttpListen;                              // "ADDR:PORT"; empty: no HTTP publisher
    QString PublishRoot = QStringLiteral("ftproot"); // the FTP server's folder on this machine
    // The web client's folder, published at /web/; empty: "web" beside the program, when there.
    QString WebRoot;
    QString SmsReplyToken; // bearer token of the phone-reply endpoint; empty: endpoint off
    // Signs the download addresses of password-protected shared files; empty: a random key for
    // this process. The nodes of a cluster share one.
    QString LinkKey;
    // Further folders published read-only, each on an address of its own ("DIR@ADDR:PORT"; the
    // web site's other ports).
    QStringList Sites;
    // Origins ("http://host:port") whose pages may open the WebSocket endpoint /ws; empty: only
    // pages of the publisher's own address.
    QStringList WebSocketOrigins;
    // Proxies in front of the publisher whose X-Forwarded-For names a WebSocket's client.
    QStringList TrustedProxies;

    // [Flood] what one sender may have relayed, per second
    TFloodLimits Flood;

    // [Sms]
    QString SmsGateway; // a program path, or an http(s) URL; empty: messages stay queued
    int SmsDispatchSec = 10;

    // Loads `fileName` (missing keys keep the defaults above); relative paths are taken from the
    // file's folder.
    static TServerSettings Load(const QString& fileName);
};

// Splits "ADDR:PORT" (IPv4 or a name; "[v6]:PORT" too). Returns false when malformed.
bool SplitHostPort(const QString& text, QString& host, int& port);
