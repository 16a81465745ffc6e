/*
 * Tracks the reconnect sequence as flags, a counter and a text, without touching widgets or the
 * network. LinkLost starts it, Tick advances it and LoggedIn stops it.
 */
#include "main/uReconnectState.h"

bool TReconnectState::LinkLost(bool LoginDialogOpen) {
    if (LoginDialogOpen || FTimerRunning || FButtonVisible)
        return false;
    FPanelVisible = true;
    FPanelText = WaitText();
    FTimerRunning = true;
    return true;
}

TReconnectState::TTick TReconnectState::Tick() {
    // The counter is tested before it grows: ticks one and two return Attempt with numbers 1 and
    // 2, and tick three returns GaveUp and resets it.
    if (FTryConnectTimes >= AttemptsBeforeGivingUp) {
        FPanelText = GiveUpText();
        FTimerRunning = false;
        FTryConnectTimes = 0;
        FButtonVisible = true;
        return TTick::GaveUp;
    }
    ++FTryConnectTimes;
    FPanelVisible = true;
    FPanelText = AttemptText(FTryConnectTimes);
    return TTick::Attempt;
}

void TReconnectState::LoggedIn() {
    FPanelVisible = false;
    FTryConnectTimes = 0;
    FTimerRunning = false;
}

QString TReconnectState::WaitText() {
    return QStringLiteral("掉线了！正在准备重新连接到服务器！请稍后......");
}

QString TReconnectState::AttemptText(int Attempt) {
    return QStringLiteral("正常尝试第%1次连接,请稍后！").arg(Attempt);
}

QString TReconnectState::GiveUpText() {
    return QStringLiteral("非常遗憾！尝试3次连接服务器失败！");
}
