/*
 * Runs the reconnect sequence as a small state machine that owns no timer and makes no connection
 * itself. LinkLost starts it, Tick and AttemptNow tell the caller when to log in, and LoggedIn
 * resets it. Refused changes only the panel text, not the countdown.
 */
#include "main/uReconnectState.h"

#include <array>

int TReconnectState::DelaySeconds(int Attempt) {
    static constexpr std::array<int, 6> Steps{1, 2, 5, 10, 15, 30};
    if (Attempt < 1)
        return Steps.front();
    // Attempts count from 1: attempt 3 reads Steps[2] and waits 5 seconds, attempt 7 and later
    // wait 30.
    return Attempt <= int(Steps.size()) ? Steps[Attempt - 1] : Steps.back();
}

bool TReconnectState::LinkLost(bool LoginDialogOpen) {
    if (LoginDialogOpen || FRunning)
        return false;
    FRunning = true;
    FTryConnectTimes = 0;
    FRefusal.clear();
    FSecondsLeft = DelaySeconds(1);
    return true;
}

TReconnectState::TTick TReconnectState::Tick() {
    if (!FRunning)
        return TTick::Wait;
    // Counts down before testing, so the first delay of 1 second ends on the first tick.
    if (--FSecondsLeft > 0)
        return TTick::Wait;
    Attempt();
    return TTick::Attempt;
}

bool TReconnectState::AttemptNow() {
    if (!FRunning)
        return false;
    Attempt();
    return true;
}

// Shared by the timer and the button, so an attempt made by hand lengthens the next wait too:
// after the first attempt the countdown is set to DelaySeconds(2), 2 seconds.
void TReconnectState::Attempt() {
    ++FTryConnectTimes;
    FSecondsLeft = DelaySeconds(FTryConnectTimes + 1);
}

void TReconnectState::Refused(const QString& Reason) {
    if (FRunning)
        FRefusal = Reason;
}

void TReconnectState::LoggedIn() {
    FRefusal.clear();
    FRunning = false;
    FTryConnectTimes = 0;
    FSecondsLeft = 0;
}

QString TReconnectState::PanelText() const {
    if (!FRefusal.isEmpty())
        return QStringLiteral("第%1次连接未成功：%2").arg(FTryConnectTimes).arg(FRefusal);
    return FTryConnectTimes == 0 ? WaitText() : AttemptText(FTryConnectTimes);
}

QString TReconnectState::CountdownText() const {
    return QStringLiteral("%1秒后进行第%2次连接").arg(FSecondsLeft).arg(FTryConnectTimes + 1);
}

QString TReconnectState::WaitText() {
    return QStringLiteral("掉线了！正在准备重新连接到服务器！请稍后......");
}

QString TReconnectState::AttemptText(int Attempt) {
    return QStringLiteral("正在尝试第%1次连接,请稍后！").arg(Attempt);
}
