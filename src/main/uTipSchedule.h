#pragma once

// The four daily tips (10:20 and 13:15 an investment tip, 11:15 and 14:45 a reminder). Each time
// slot is shown once per day, on the first clock tick at or after its time: a tick that skips the
// exact second still shows it, two ticks within one second show it once. A slot more than a
// minute past (the program was busy or the computer asleep) is not shown late.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>
#include <optional>

struct TTimedTip {
    QString Title;
    int PType; // the kind of tip in t_sysnotice
};

class TTipSchedule {
public:
    static constexpr int GraceSeconds = 60;

    // The tip due at this tick, if any; marks it shown for the day.
    std::optional<TTimedTip> Due(const QDateTime& Now);

private:
    std::array<QDate, 4> FShownOn;
};
