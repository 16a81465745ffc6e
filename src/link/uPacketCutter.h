#pragma once

// Turns the inbound byte stream into packet texts: cuts at every zero byte and decodes each
// packet from GBK (bytes that are not GBK become U+FFFD). A packet that grows past the cap
// without a zero byte is dropped up to its next zero byte, so a peer cannot make the buffer grow
// without bound. Knows nothing of sockets.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

class TPacketCutter {
public:
    explicit TPacketCutter(qsizetype maxPacketBytes);

    // Appends the packets that `bytes` completes to `packets`, in order. Returns how many
    // oversized packets began to be dropped during this call.
    int Feed(QByteArrayView bytes, QStringList& packets);
    // Forgets an unfinished packet (the connection it came from has closed).
    void Clear();

    qsizetype MaxPacketBytes() const { return FMaxPacketBytes; }
    void SetMaxPacketBytes(qsizetype bytes) { FMaxPacketBytes = bytes; }
    // Bytes held of the packet being received, and the most ever held.
    qsizetype Buffered() const { return FBuffer.size(); }
    qsizetype PeakBuffered() const { return FPeakBuffered; }

private:
    static QString Decode(QByteArrayView terminated);

    qsizetype FMaxPacketBytes;
    qsizetype FPeakBuffered = 0;
    bool FSkipping = false;
    QByteArray FBuffer;
};
