#pragma once

// Everything `vornex-chatd` does between parsing its options and running the event loop: the
// database, the demo, the chat listener and the HTTP publisher.

#include "uServerSettings.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TServerDatabase;
class TChatServer;
class THttpPublisher;

struct TServerOptions {
    QString ConfigFile;
    bool InitDb = false;
    bool Demo = false;
    QString DemoPassword;
    QString Listen; // "ADDR:PORT"
    QString DbFile;
    QString Http; // "ADDR:PORT"
};

class TServerApp {
public:
    TServerApp();
    ~TServerApp();

    // Opens, prepares and starts everything; on failure `error` says why.
    bool Start(const TServerOptions& options, QString* error);
    TChatServer& Server() { return *FServer; }
    const TServerSettings& Settings() const { return FSettings; }
    // The address lines printed once the server accepts ("http ..." only with the publisher).
    QString ListenLine() const;
    QString HttpLine() const;
    // "site DIR ADDR:PORT" for every further published folder.
    QStringList SiteLines() const { return FSiteLines; }

private:
    TServerSettings FSettings;
    std::unique_ptr<TServerDatabase> FDb;
    std::unique_ptr<TChatServer> FServer;
    std::unique_ptr<THttpPublisher> FHttp;
    QString FHttpHost;
    std::vector<std::unique_ptr<THttpPublisher>> FSites;
    QStringList FSiteLines;
};
