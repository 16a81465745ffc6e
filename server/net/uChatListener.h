#pragma once

// The listening socket. Accepted connections are handed on as plain non-blocking descriptors:
// the sessions read and write them directly, so an idle connection holds no buffers.

#include <QTcpServer>
#include <functional>

class TChatListener : public QTcpServer {
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;

    std::function<void(int descriptor)> OnAccepted;

protected:
    void incomingConnection(qintptr descriptor) override;
};
