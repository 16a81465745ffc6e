#include "uCliSession.h"

#include "link/uKestAppClient.h"

#include <QCoreApplication>
#include <iostream>
#include <string>

namespace {
// Lets the socket hand its last bytes to the system before the program ends.
constexpr int LingerMs = 100;
constexpr int DrainPollMs = 20;
} // namespace

TCliSession::TCliSession(TKestAppClient& Client, cli::TEmit Emit, QObject* parent)
    : QObject(parent)
    , FClient(Client)
    , FEmit(std::move(Emit)) {
    FDrainTimer.setInterval(DrainPollMs);
    connect(&FDrainTimer, &QTimer::timeout, this, &TCliSession::DrainStep);
}

TCliSession::~TCliSession() {
    // The reader ends by itself at the end of stdin, which precedes the end of the session.
    if (FReader.joinable())
        FReader.join();
}

void TCliSession::Start() {
    FReader = std::thread([this] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QByteArray bytes = QByteArray::fromStdString(line);
            QMetaObject::invokeMethod(
                this, [this, bytes] { HandleLine(bytes); }, Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(
            this, [this] { EndOfInput(); }, Qt::QueuedConnection);
    });
}

void TCliSession::HandleLine(const QByteArray& Line) {
    if (Line.trimmed().isEmpty())
        return;
    cli::ExecuteLine(FClient, Line, FEmit);
}

void TCliSession::EndOfInput() {
    FDrainClock.start();
    FDrainTimer.start();
    DrainStep();
}

void TCliSession::DrainStep() {
    if (!FDrainTimer.isActive())
        return;
    if (FClient.PendingSendCount() > 0 && FDrainClock.elapsed() < DrainLimitMs)
        return;
    FDrainTimer.stop();
    FClient.DisConnect();
    QTimer::singleShot(LingerMs, qApp, [] { QCoreApplication::exit(0); });
}
