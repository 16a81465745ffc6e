#pragma once

// Publishes a folder (the FTP server's root) read-only over HTTP on a thread of its own: plain
// files only (a folder by its index.html or index.htm), no directory listings, nothing outside
// the folder. A password-protected shared file is served only with the token of a download link
// (see TShareGuard), and never cached. With a reply token set it also takes
// phone replies: POST /sms/reply with "Authorization: Bearer <token>" and the form fields
// to (user id), phone and content.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace httplib {
class Server;
}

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

    // `onReply` is called on the HTTP thread; it must only hand the reply on.
    THttpPublisher(const QString& root, const QString& replyToken, TOnReply onReply);
    ~THttpPublisher();

    // Before Start; without a guard shared files are served like any other.
    void SetShareGuard(TShareGuard guard) { FGuard = std::move(guard); }
    bool Start(const QString& host, int port, QString* error);
    void Stop();
    int Port() const { return FPort; }

    // The file under `root` that `urlPath` names, or empty when it names nothing publishable.
    static QString Resolve(const QString& root, const QString& urlPath);

private:
    QString FRoot;
    std::string FToken;
    TOnReply FOnReply;
    TShareGuard FGuard;
    std::unique_ptr<httplib::Server> FServer;
    std::thread FThread;
    int FPort = 0;
};
