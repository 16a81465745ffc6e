#pragma once

// The packet envelope: {"protocol":code,"data":"<inner JSON text>","version":34}.

#include <QByteArray>
#include <QString>

// Wraps an inner JSON text in an envelope. Adds no terminator; the transport does.
QString BuildProtocolData(int Code, const QString& Data);
// The same envelope in GBK with its zero terminator, written in one go (a server relays many).
QByteArray BuildProtocolPacket(int Code, QStringView Data);

// Reads one received envelope. Returns false (and writes one log entry) when the text is not
// JSON; missing members read as 0 or empty, and `data` may be a string or an embedded object.
bool ResolveProtocolData(const QString& Text, int& Code, QString& Data, int& Version);
