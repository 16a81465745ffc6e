#pragma once

// The system ANSI code page of the wire, the settings files and the log: GBK (code page 936).
// Bytes that are not valid GBK decode to U+FFFD; characters GBK cannot hold encode as '?'.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace gbk {

QByteArray Encode(QStringView text);
QString Decode(QByteArrayView bytes);

// For writers that build a packet in place: the most bytes `units` UTF-16 units encode to, and
// the encoding of `text` written at `out` (returns the end). Pieces of a text cut at ASCII
// characters come out as the whole does.
qsizetype MaxBytes(qsizetype units);
char* Write(char* out, QStringView text);

} // namespace gbk
