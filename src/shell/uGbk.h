#pragma once

// The system ANSI code page of the wire, the settings files and the log: GBK (code page 936).
// Bytes that are not valid GBK decode to U+FFFD; characters GBK cannot hold encode as '?'.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace gbk {

QByteArray Encode(QStringView text);
QString Decode(QByteArrayView bytes);

} // namespace gbk
