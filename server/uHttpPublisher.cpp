#include "uHttpPublisher.h"

#include "shell/uPasswordHash.h"
#include "uShareFolders.h"
#include "uSignedToken.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <fstream>
#include <httplib.h>

namespace {

// One range within the file (a download carrying on) is served; several ranges, which could make
// the answer many times the file, and ranges outside it are refused.
bool RangeServable(const httplib::Ranges& ranges, qint64 size) {
    if (ranges.empty())
        return true;
    if (ranges.size() > 1)
        return false;
    const auto [first, last] = ranges.front();
    if (first < 0) // the last `last` bytes
        return last > 0 && size > 0;
    return first < size && (last < 0 || last >= first);
}

// The web site's script pages (".asp", ".aspx") are pages too when published as files.
std::string ContentType(const QString& file) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("asp") || suffix == QLatin1String("aspx"))
        return "text/html";
    return QMimeDatabase()
        .mimeTypeForFile(file, QMimeDatabase::MatchExtension)
        .name()
        .toStdString();
}

// The file `relative` names under the canonical folder `base`, or empty. Canonical paths resolve
// "..", "." and links, so the prefix test sees where a path really leads.
QString ResolveIn(const QString& base, const QString& relative) {
    QFileInfo target(QDir(base).filePath(relative));
    // A folder is answered by its index page, as web servers do.
    for (const char* index : {"index.html", "index.htm"})
        if (target.isDir() && QFileInfo(QDir(target.filePath()).filePath(index)).isFile())
            target.setFile(QDir(target.filePath()).filePath(QLatin1String(index)));
    const QString real = target.canonicalFilePath();
    if (real.isEmpty() || !real.startsWith(base + QLatin1Char('/')) || !QFileInfo(real).isFile())
        return {};
    return real;
}

enum class TAccess { Open, Protected, Refused, Unknown };

// Whether the published file `file` (canonical, under `root`) may go out for `token`.
TAccess Access(const THttpPublisher::TShareGuard& guard, const QString& root, const QString& file,
               const QString& token) {
    QString userId, saveName;
    const QString base = QFileInfo(root).canonicalFilePath();
    if (!guard.IsProtected ||
        !TShareFolders::IsSharedFile(file.mid(base.size() + 1), &userId, &saveName))
        return TAccess::Open;
    const std::optional<bool> needsLink = guard.IsProtected(userId, saveName);
    if (!needsLink)
        return TAccess::Unknown;
    if (!*needsLink)
        return TAccess::Open;
    return signedtoken::Check(guard.Key, QLatin1String(THttpPublisher::LinkPurpose),
                              TShareFolders::LinkSubject(userId, saveName), token,
                              QDateTime::currentSecsSinceEpoch())
               ? TAccess::Protected
               : TAccess::Refused;
}

} // namespace

THttpPublisher::THttpPublisher(const QString& root, const QString& replyToken, TOnReply onReply)
    : FRoot(root)
    , FToken(replyToken.toStdString())
    , FOnReply(std::move(onReply)) {}

THttpPublisher::~THttpPublisher() {
    Stop();
}

QString THttpPublisher::Resolve(const QString& root, const QString& urlPath) {
    const QString base = QFileInfo(root).canonicalFilePath();
    if (base.isEmpty() || urlPath.contains(QChar(0)) || urlPath.contains(QLatin1Char('\\')))
        return {};
    const QString relative = urlPath.mid(urlPath.startsWith('/') ? 1 : 0);
    // A user's shared files are found whatever case the address gives the user's folder.
    for (const QString& candidate : TShareFolders::Candidates(base, relative))
        if (const QString real = ResolveIn(base, candidate); !real.isEmpty())
            return real;
    return ResolveIn(base, relative);
}

bool THttpPublisher::Start(const QString& host, int port, QString* error) {
    FServer = std::make_unique<httplib::Server>();
    const QString root = FRoot;
    FServer->Get(R"(/.*)", [root, this](const httplib::Request& req, httplib::Response& res) {
        const QString file = Resolve(root, QString::fromStdString(req.path));
        if (file.isEmpty()) {
            res.status = 404;
            res.set_content("Not Found", "text/plain");
            return;
        }
        const TAccess access =
            Access(FGuard, root, file, QString::fromStdString(req.get_param_value("token")));
        if (access != TAccess::Open)
            res.set_header("Cache-Control", "no-store");
        if (access == TAccess::Refused || access == TAccess::Unknown) {
            res.status = access == TAccess::Refused ? 403 : 503;
            res.set_content(access == TAccess::Refused ? "Forbidden" : "Try again later",
                            "text/plain");
            return;
        }
        const auto size = static_cast<size_t>(QFileInfo(file).size());
        if (!RangeServable(req.ranges, qint64(size))) {
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
            return;
        }
        // The library answers a range as asked; one that runs past the end is cut to the file
        // here, or the answer would promise bytes that do not exist.
        auto& ranges = const_cast<httplib::Ranges&>(req.ranges);
        if (!ranges.empty() && ranges.front().first >= 0 &&
            ranges.front().second >= static_cast<ssize_t>(size))
            ranges.front().second = static_cast<ssize_t>(size) - 1;
        auto stream = std::make_shared<std::ifstream>(file.toStdString(), std::ios::binary);
        const std::string type = ContentType(file);
        res.set_content_provider(
            size, type, [stream](size_t offset, size_t length, httplib::DataSink& sink) {
                char chunk[65536];
                stream->seekg(static_cast<std::streamoff>(offset));
                stream->read(chunk, static_cast<std::streamsize>(std::min(length, sizeof chunk)));
                const auto got = stream->gcount();
                if (got <= 0)
                    return false;
                sink.write(chunk, static_cast<size_t>(got));
                return true;
            });
    });
    FServer->Post("/sms/reply", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string expected = "Bearer " + FToken;
        if (FToken.empty() ||
            !passwordhash::SameSecret(req.get_header_value("Authorization"), expected)) {
            res.status = 401;
            return;
        }
        const QString to = QString::fromStdString(req.get_param_value("to"));
        const QString phone = QString::fromStdString(req.get_param_value("phone"));
        const QString content = QString::fromStdString(req.get_param_value("content"));
        if (to.isEmpty() || phone.isEmpty()) {
            res.status = 400;
            res.set_content("to and phone are required", "text/plain");
            return;
        }
        FOnReply(to, phone, content);
        res.status = 202;
    });
    const std::string address = host.toStdString();
    FPort = port == 0 ? FServer->bind_to_any_port(address)
                      : (FServer->bind_to_port(address, port) ? port : -1);
    if (FPort <= 0) {
        if (error)
            *error = QStringLiteral("cannot listen for HTTP on %1:%2").arg(host).arg(port);
        FServer.reset();
        return false;
    }
    FThread = std::thread([this] { FServer->listen_after_bind(); });
    return true;
}

void THttpPublisher::Stop() {
    if (!FServer)
        return;
    FServer->stop();
    if (FThread.joinable())
        FThread.join();
    FServer.reset();
}
