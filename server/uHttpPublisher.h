#pragma once

// Publishes a folder (the FTP server's root) read-only over HTTP on a thread of its own: plain
// files only (a folder by its index.html or index.htm), no directory listings, nothing outside
// the folder. With a token set it also takes
// phone replies: POST /sms/reply with "Authorization: Bearer <token>" and the form fields
// to (user id), phone and content.

#include <QString>
#include <functional>
#include <memory>
#include <thread>

namespace httplib {
class Server;
}

class THttpPublisher {
public:
    using TOnReply =
        std::function<void(const QString& toUser, const QString& phone, const QString& content)>;

    // `onReply` is called on the HTTP thread; it must only hand the reply on.
    THttpPublisher(const QString& root, const QString& replyToken, TOnReply onReply);
    ~THttpPublisher();

    bool Start(const QString& host, int port, QString* error);
    void Stop();
    int Port() const { return FPort; }

    // The file under `root` that `urlPath` names, or empty when it names nothing publishable.
    static QString Resolve(const QString& root, const QString& urlPath);

private:
    QString FRoot;
    std::string FToken;
    TOnReply FOnReply;
    std::unique_ptr<httplib::Server> FServer;
    std::thread FThread;
    int FPort = 0;
};
