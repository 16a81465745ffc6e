#pragma once

// What the main window does after the link is lost: a panel with a text, a timer whose ticks
// make two login attempts and then give up, and a "重新连接" button that stays once shown. The
// window mirrors this state into its widgets and its timer and makes the login calls.

#include <QString>

class TReconnectState {
public:
    enum class TTick { Attempt, GaveUp };

    static constexpr int IntervalMs = 15000;
    static constexpr int AttemptsBeforeGivingUp = 2;

    // The link was lost. True when the reconnect sequence starts now (panel shown, timer on);
    // nothing starts while the login dialog is open, the timer runs or the button is visible.
    bool LinkLost(bool LoginDialogOpen);
    // One timer tick. On Attempt the caller logs in again (attempt number `TryConnectTimes()`).
    TTick Tick();
    // A successful login ends the sequence.
    void LoggedIn();

    int TryConnectTimes() const { return FTryConnectTimes; }
    bool TimerRunning() const { return FTimerRunning; }
    bool PanelVisible() const { return FPanelVisible; }
    bool ButtonVisible() const { return FButtonVisible; }
    QString PanelText() const { return FPanelText; }

    static QString WaitText();
    static QString AttemptText(int Attempt);
    static QString GiveUpText();

private:
    int FTryConnectTimes = 0;
    bool FTimerRunning = false;
    bool FPanelVisible = false;
    bool FButtonVisible = false;
    QString FPanelText = WaitText();
};
