/*
 * Fills a TServerSettings from an INI file and parses the "ADDR:PORT" form that settings and
 * command line share. Load starts from the struct's own defaults and hands a field's present value
 * to the reader as the fallback for its key, so the defaults live in the header alone. Local paths
 * are made absolute against the settings file's folder, and keys that hold several values are
 * split at semicolons. Options of the command line are applied later by TServerApp::Start.
 */
#include "uServerSettings.h"

#include "shell/uIniFile.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

namespace {

// An empty value must stay empty, because it has a meaning of its own for some keys, while
// absoluteFilePath would turn it into the base folder. With the base /etc/chat, "../data/x.db"
// becomes "/etc/data/x.db"; an absolute path is only tidied.
QString Path(const QDir& base, const QString& value) {
    return value.isEmpty() ? value : QDir::cleanPath(base.absoluteFilePath(value));
}

} // namespace

TServerSettings TServerSettings::Load(const QString& fileName) {
    TServerSettings s;
    const TIniFile ini(fileName);
    // The file's own folder, not the working directory, so the same file gives the same paths
    // wherever the server is started.
    const QDir base = QFileInfo(fileName).absoluteDir();
    auto str = [&](const char* section, const char* key, const QString& def) {
        return ini.ReadString(QLatin1String(section), QLatin1String(key), def);
    };
    auto num = [&](const char* section, const char* key, int def) {
        return ini.ReadInteger(QLatin1String(section), QLatin1String(key), def);
    };
    s.ListenAddress = str("Server", "Listen", s.ListenAddress);
    s.ListenPort = num("Server", "Port", s.ListenPort);
    s.MinClientVersion = num("Server", "MinClientVersion", s.MinClientVersion);
    s.ReplayCount = num("Server", "ReplayCount", s.ReplayCount);
    s.ReplayInstructionCount = num("Server", "ReplayInstructionCount", s.ReplayInstructionCount);
    s.IdleTimeoutSec = num("Server", "IdleTimeout", s.IdleTimeoutSec);
    s.LiveWindowMs = num("Server", "LiveWindowMs", s.LiveWindowMs);
    s.PasswordIterations = num("Server", "PasswordIterations", s.PasswordIterations);
    s.LoginTimeoutSec = num("Server", "LoginTimeout", s.LoginTimeoutSec);
    s.MaxPendingLogins = num("Server", "MaxPendingLogins", s.MaxPendingLogins);
    s.MaxPendingLoginsPerAddress =
        num("Server", "MaxPendingLoginsPerAddress", s.MaxPendingLoginsPerAddress);
    s.MaxMessageBytes = num("Server", "MaxMessageBytes", s.MaxMessageBytes);
    s.HistoryQueueItems = num("Server", "HistoryQueueItems", s.HistoryQueueItems);
    s.LogMaxKB = num("Server", "LogMaxKB", s.LogMaxKB);

    // The default name passes through Path too, so without the key the database lies beside the
    // settings file.
    s.DatabaseFile = Path(base, str("Database", "File", s.DatabaseFile));
    s.OdbcConnection = str("Database", "Odbc", s.OdbcConnection);
    s.PostgresUrl = str("Database", "Postgres", s.PostgresUrl);
    s.DatabasePassword = str("Database", "Password", s.DatabasePassword);

    s.ClusterRedis = str("Cluster", "Redis", s.ClusterRedis);
    s.ClusterPassword = str("Cluster", "Password", s.ClusterPassword);
    s.ClusterTtlSec = num("Cluster", "Ttl", s.ClusterTtlSec);

    s.FtpHost = str("Service", "FtpHost", s.FtpHost);
    s.FtpPort = num("Service", "FtpPort", s.FtpPort);
    // Names a folder as the FTP server's clients see it, not a local path, so it is left
    // unresolved.
    s.FtpRootDir = str("Service", "FtpRootDir", s.FtpRootDir);
    s.UploadKey = str("Service", "UploadKey", s.UploadKey);
    s.UploadTokenHours = num("Service", "UploadTokenHours", s.UploadTokenHours);
    s.ImageWebRoot = str("Service", "ImageWebRoot", s.ImageWebRoot);
    s.FileWebRoot = str("Service", "FileWebRoot", s.FileWebRoot);
    s.FriendListWebRoot = str("Service", "FriendListWebRoot", s.FriendListWebRoot);
    s.SystemNotice = str("Service", "SystemNotice", s.SystemNotice);
    s.DeptNotice = str("Service", "DeptNotice", s.DeptNotice);
    s.Notice = str("Service", "Notice", s.Notice);
    s.SystemAppKey = str("Service", "SystemAppKey", s.SystemAppKey);
    s.SystemAppSecret = str("Service", "SystemAppSecret", s.SystemAppSecret);
    s.SystemOauthToken = str("Service", "SystemOauthToken", s.SystemOauthToken);
    s.SystemOauthTokenSecret = str("Service", "SystemOauthTokenSecret", s.SystemOauthTokenSecret);

    s.MicroblogApi = str("Microblog", "Api", s.MicroblogApi);
    s.MicroblogRequestTokenUrl = str("Microblog", "RequestTokenUrl", s.MicroblogRequestTokenUrl);
    s.MicroblogAuthorizeUrl = str("Microblog", "AuthorizeUrl", s.MicroblogAuthorizeUrl);
    s.MicroblogAccessTokenUrl = str("Microblog", "AccessTokenUrl", s.MicroblogAccessTokenUrl);
    s.MicroblogUpdateUrl = str("Microblog", "UpdateUrl", s.MicroblogUpdateUrl);
    s.MicroblogUploadUrl = str("Microblog", "UploadUrl", s.MicroblogUploadUrl);

    s.HttpListen = str("Http", "Listen", s.HttpListen);
    s.PublishRoot = Path(base, str("Http", "Root", s.PublishRoot));
    // Stays empty when unset, which tells TServerApp::Start to look for "web" beside the program.
    s.WebRoot = Path(base, str("Http", "WebRoot", s.WebRoot));
    s.SmsReplyToken = str("Http", "SmsReplyToken", s.SmsReplyToken);
    s.LinkKey = str("Http", "LinkKey", s.LinkKey);
    for (const QString& site : str("Http", "Sites", QString()).split(QLatin1Char(';'))) {
        const QString dir = site.section(QLatin1Char('@'), 0, -2).trimmed();
        if (!dir.isEmpty())
            s.Sites << Path(base, dir) + QLatin1Char('@') + site.section(QLatin1Char('@'), -1);
    }
    // Blanks around items and empty items are dropped, so "a ; ;b;" gives "a" and "b".
    const auto list = [&](const char* key) {
        QStringList items;
        for (const QString& item : str("Http", key, QString()).split(QLatin1Char(';')))
            if (!item.trimmed().isEmpty())
                items << item.trimmed();
        return items;
    };
    s.WebSocketOrigins = list("WebSocketOrigins");
    s.TrustedProxies = list("TrustedProxies");

    TFloodLimits& f = s.Flood;
    // The pairs hold pointers into s.Flood, so writing through `rate` changes the settings
    // although each pair is a copy. The rate held so far goes to Parse along with the text, which
    // is empty when the key is missing.
    for (auto [key, rate] :
         {std::pair{"RoomCustomer", &f.RoomCustomer}, std::pair{"RoomStaff", &f.RoomStaff},
          std::pair{"PrivateCustomer", &f.PrivateCustomer},
          std::pair{"PrivateStaff", &f.PrivateStaff}})
        *rate = TFloodRate::Parse(str("Flood", key, QString()), *rate);
    f.DisconnectSec = num("Flood", "DisconnectAfter", f.DisconnectSec);

    s.SmsGateway = str("Sms", "Gateway", s.SmsGateway);
    s.SmsDispatchSec = num("Sms", "DispatchInterval", s.SmsDispatchSec);
    return s;
}

bool SplitHostPort(const QString& text, QString& host, int& port) {
    // The last colon is the one before the port, as an IPv6 address has colons of its own:
    // "[::1]:80" splits into "[::1]" and 80, and the brackets are taken off below. No colon, or
    // one at the very start, means there is no host.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    bool ok = false;
    // `ok` tells a real 0 from text that is no number; port 0 is accepted and leaves the choice to
    // the system.
    const int p = text.mid(colon + 1).toInt(&ok);
    if (!ok || p < 0 || p > 65535)
        return false;
    // Up to here the caller's `host` and `port` are untouched. "[]:80" fails only at the final
    // check, after both were written, so they are to be used only on true.
    host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    port = p;
    return !host.isEmpty();
}
