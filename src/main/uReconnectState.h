#pragma once

// What the main window does after the link is lost: a panel with a text, a countdown to the next
// login attempt and a "立即重新连接" button. Attempts come at growing intervals and go on until a
// login succeeds; every later loss starts the same sequence again. The window mirrors this state
// into its widgets, ticks it once a second and makes the login calls.

#include <QString>

class TReconnectState {
public:
    enum class TTick { Wait, Attempt };

    static constexpr int TickMs = 1000;

    // Seconds from the loss (attempt 1) or from the attempt before to attempt `Attempt`:
    // 1, 2, 5, 10, 15, 30, then 30 for every further one.
    static int DelaySeconds(int Attempt);

    // The link was lost. True when the reconnect sequence starts now (panel shown, ticks on);
    // nothing starts while the login dialog is open or a sequence already runs.
    bool LinkLost(bool LoginDialogOpen);
    // One tick of the one-second timer. On Attempt the caller logs in again (attempt number
    // `TryConnectTimes()`); Wait only counts down. Nothing while no sequence runs.
    TTick Tick();
    // The user asks for an attempt now; the countdown to the next one starts again. False, and
    // nothing changes, while no sequence runs.
    bool AttemptNow();
    // The server answered the last attempt with a refusal (`Reason`, the login error's text); the
    // panel says so until the next answer, and the attempts go on.
    void Refused(const QString& Reason);
    // A successful login ends the sequence.
    void LoggedIn();

    bool Running() const { return FRunning; }
    int TryConnectTimes() const { return FTryConnectTimes; }
    int SecondsLeft() const { return FSecondsLeft; }
    // The panel shows while a sequence runs, with these two lines.
    QString PanelText() const;
    QString CountdownText() const;

    static QString WaitText();
    static QString AttemptText(int Attempt);

private:
    void Attempt();

    bool FRunning = false;
    int FTryConnectTimes = 0;
    int FSecondsLeft = 0;
    QString FRefusal;
};
