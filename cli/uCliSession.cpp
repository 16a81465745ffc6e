#include "uCliSession.h"

#include "link/uFriendList.h"
#include "link/uKestAppClient.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <iostream>
#include <string>

namespace {

// Lets the socket hand its last bytes to the system before the program ends.
constexpr int LingerMs = 100;
constexpr int EndPollMs = 20;

// Runs `Extra` after the handler that is already bound.
template <typename F, typename... A>
void Also(std::function<void(QObject*, A...)>& Event, F Extra) {
    // The old handler is copied into the new one before the assignment replaces it. It may be
    // unbound, and calling an empty std::function throws, hence the test.
    Event = [before = Event, Extra](QObject* Sender, A... Args) {
        if (before)
            before(Sender, Args...);
        Extra(Args...);
    };
}

QJsonObject ErrorEvent(const QString& Message) {
    return QJsonObject{{QStringLiteral("event"), QStringLiteral("error")},
                       {QStringLiteral("message"), Message}};
}

// A line that does not parse yields an empty object and so false. It then goes to ExecuteLine,
// which reports the error.
bool IsFriendsLine(const QByteArray& Line) {
    return QJsonDocument::fromJson(Line).object().value(QLatin1String("request")).toString() ==
           QLatin1String("Friends");
}

} // namespace

TCliSession::TCliSession(TKestAppClient& Client, cli::TEmit Emit, bool Stay, QObject* parent)
    : QObject(parent)
    , FClient(Client)
    , FEmit(std::move(Emit))
    , FStay(Stay) {
    FLoginTimer.setSingleShot(true);
    FLoginTimer.setInterval(LoginWaitMs);
    connect(&FLoginTimer, &QTimer::timeout, this, &TCliSession::LoginTimedOut);
    FFriendsTimer.setSingleShot(true);
    FFriendsTimer.setInterval(FriendListWaitMs);
    connect(&FFriendsTimer, &QTimer::timeout, this, [this] {
        // When the list does not come in time, waiting lines are released anyway and "Friends"
        // prints what the client holds.
        FFriendsReady = true;
        Pump();
    });
    FEndTimer.setInterval(EndPollMs);
    connect(&FEndTimer, &QTimer::timeout, this, &TCliSession::EndStep);
}

TCliSession::~TCliSession() {
    // A reader still waiting for input (the program ends before stdin does) is left to the end
    // of the process.
    if (FReader.joinable()) {
        // The flag is set after the read loop, so join waits only for the thread's last steps.
        // Otherwise join would block until stdin ends, and destroying a joinable std::thread would
        // terminate the process.
        if (FReaderDone)
            FReader.join();
        else
            FReader.detach();
    }
}

void TCliSession::Start() {
    // Handlers and timer are set up before Login is called, so even an answer raised during that
    // call is seen and stops the timer.
    Also(FClient.OnLogin, [this](int ErrorId) { LoginAnswered(ErrorId); });
    Also(FClient.OnImFriendList, [this](const QString&) {
        // The contact list comes as text; "Friends" prints its records.
        FClient.ClearFriendList();
        // The client's list was cleared first, so a list that arrives again replaces the old
        // entries instead of doubling them.
        for (auto& record : ParseFriendList(FClient.MeInfo.UserList, FClient.MeInfo.UserId))
            FClient.AddFriendInfo(std::move(record));
        FFriendsReady = true;
        FFriendsTimer.stop();
        Pump();
    });
    Also(FClient.OnDisConnect, [this] { LinkLost(); });
    FLoginTimer.start();
    FClient.Login();
    // Queued calls from one thread are delivered in the order they were posted, so EndOfInput runs
    // after the last line has been handled.
    FReader = std::thread([this] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QByteArray bytes = QByteArray::fromStdString(line);
            QMetaObject::invokeMethod(
                this, [this, bytes] { HandleLine(bytes); }, Qt::QueuedConnection);
        }
        FReaderDone = true;
        QMetaObject::invokeMethod(
            this, [this] { EndOfInput(); }, Qt::QueuedConnection);
    });
}

void TCliSession::HandleLine(const QByteArray& Line) {
    if (Line.trimmed().isEmpty())
        return;
    FLines << Line;
    Pump();
}

void TCliSession::EndOfInput() {
    FEndOfInput = true;
    Pump();
}

// With --stay, a success that arrives after the timeout still counts and marks the session as
// logged in.
void TCliSession::LoginAnswered(int ErrorId) {
    if (FExiting)
        return;
    FLoginTimer.stop();
    FLoginAnswered = true;
    FLoggedIn = ErrorId == 0;
    if (FLoggedIn)
        FFriendsTimer.start();
    else if (!FStay) {
        Exit(1);
        return;
    }
    Pump();
}

void TCliSession::LoginTimedOut() {
    if (FLoginAnswered)
        return;
    FLoginAnswered = true;
    FEmit(ErrorEvent(QStringLiteral("no login answer within %1 s").arg(LoginWaitMs / 1000)));
    if (!FStay) {
        Exit(1);
        return;
    }
    Pump();
}

void TCliSession::LinkLost() {
    // Cleared before any return: Pump holds a "Friends" line only while logged in, so a staying
    // session does not hold it for a list from a lost link.
    FLoggedIn = false;
    // Our own closing at the end raises nothing to act on.
    if (FExiting || FEnd == TEnd::Closing || FStay)
        return;
    Exit(1);
}

void TCliSession::Pump() {
    if (FExiting || !FLoginAnswered)
        return;
    while (!FLines.isEmpty()) {
        // Returning here also holds the lines behind it, which keeps the output in input order.
        if (IsFriendsLine(FLines.front()) && !FFriendsReady && FLoggedIn)
            return;
        cli::ExecuteLine(FClient, FLines.takeFirst(), FEmit);
    }
    if (FEndOfInput && FEnd == TEnd::Running) {
        FEnd = TEnd::Draining;
        FEndClock.start();
        FEndTimer.start();
        EndStep();
    }
}

void TCliSession::EndStep() {
    if (FExiting)
        return;
    // Each step has its own limit, because the clock is restarted when the step changes.
    const bool timeUp =
        FEndClock.elapsed() >= (FEnd == TEnd::Draining ? DrainLimitMs : AnswerWaitMs);
    switch (FEnd) {
    case TEnd::Running:
    case TEnd::Closing:
        return;
    case TEnd::Draining:
        if (FClient.PendingSendCount() > 0 && !timeUp)
            return;
        if (FLoggedIn && FClient.Connected()) {
            // Taken before sending, so answers already counted cannot satisfy the wait.
            FAnswerMark = FClient.HeartbeatAnswers();
            FClient.SendHeartbeat();
            FEnd = TEnd::AwaitingAnswers;
            FEndClock.start();
            return;
        }
        break;
    case TEnd::AwaitingAnswers: {
        // HeartbeatDate must also be at least QuietMs old: a tick at 140 ms still waits, one at
        // 160 ms ends.
        const bool answered = FClient.HeartbeatAnswers() > FAnswerMark &&
                              FClient.PendingSendCount() == 0 &&
                              FClient.MeInfo.HeartbeatDate.msecsTo(FClient.Clock()) >= QuietMs;
        if (!answered && !timeUp && FClient.Connected())
            return;
        break;
    }
    }
    FEnd = TEnd::Closing;
    FEndTimer.stop();
    // Running out of time does not itself mean failure: with login and link intact the code is
    // still 0.
    Exit(FLoggedIn && FClient.Connected() ? 0 : 1);
}

void TCliSession::Exit(int Code) {
    if (FExiting)
        return;
    // Set before DisConnect, so a disconnect event raised by that call makes LinkLost return.
    FExiting = true;
    FEnd = TEnd::Closing;
    FEndTimer.stop();
    FClient.DisConnect();
    QTimer::singleShot(LingerMs, qApp, [Code] { QCoreApplication::exit(Code); });
}
