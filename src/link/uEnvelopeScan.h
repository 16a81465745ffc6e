#pragma once

// A quick reader for the usual envelope: one flat JSON object whose members are strings,
// integers, true, false or null. The general JSON reader builds a long escaped string such as
// `data` one character at a time, which made it the slowest step of receiving a packet.
// Declines (returns false, outputs untouched) whatever it does not fully understand: a nested
// value, a \u escape, a number that is not a plain int, any syntax error. The caller then uses
// the general reader, which gives the same result or the parse error.

#include <QLatin1String>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

bool ScanEnvelope(QStringView Text, int& Code, QString& Data, int& Version);

// The members of such an object, for requests read often enough that the general reader shows
// (a room message); Scan declines as ScanEnvelope does.
struct TFlatObject {
    enum class TKind { String, Integer, True, Other };
    struct TMember {
        QString Key;
        TKind Kind = TKind::Other;
        QString Text; // a string's contents
        int Number = 0;
    };
    QVarLengthArray<TMember, 16> Members;

    bool Scan(QStringView text);
    // A repeated member's last value, as the general reader keeps; nullptr when missing.
    const TMember* Find(QLatin1String key) const;
};
