#pragma once

// A quick reader for the usual envelope: one flat JSON object whose members are strings,
// integers, true, false or null. The general JSON reader builds a long escaped string such as
// `data` one character at a time, which made it the slowest step of receiving a packet.
// Declines (returns false, outputs untouched) whatever it does not fully understand: a nested
// value, a \u escape, a number that is not a plain int, any syntax error. The caller then uses
// the general reader, which gives the same result or the parse error.

#include <QString>
#include <QStringView>

bool ScanEnvelope(QStringView Text, int& Code, QString& Data, int& Version);
