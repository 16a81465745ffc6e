#pragma once

// How a session's packets travel when the stream is not the plain TCP one (packets cut at zero
// bytes): the framing turns received bytes into packet texts and the server's encoded packets
// into the bytes to write, and may have bytes of its own to send (answers to control frames).

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

class TSessionFraming {
public:
    virtual ~TSessionFraming() = default;

    // Appends the packets that `bytes` completed; false when the stream is beyond repair.
    virtual bool Feed(QByteArrayView bytes, QStringList& packets) = 0;
    // The bytes for one packet as TChatServer::Encode wrote it; empty when nothing may be sent.
    virtual QByteArray Wrap(const QByteArray& packet) = 0;
    // What the framing itself has to send now (taken once).
    virtual QByteArray TakeOutput() = 0;
    // The peer is to be closed once the output is written.
    virtual bool WantsClose() const = 0;
    // The bytes that tell the peer the server closes the connection.
    virtual QByteArray Goodbye() = 0;
    virtual void SetMaxPacketBytes(qsizetype bytes) = 0;
};
