/*
 * Cuts a byte stream into zero-terminated packets and keeps the unfinished rest in FBuffer for the
 * next call. With "ab" kept, "c\0d\0e" gives "abc" and "d" and keeps "e". Decoding waits for the
 * whole packet, so a two-byte character split between reads stays intact.
 */
#include "uPacketFramer.h"

#include "shell/uGbk.h"

bool TPacketFramer::Feed(const QByteArray& bytes, QStringList& packets) {
    qsizetype start = 0;
    qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0 && !FBuffer.isEmpty()) {
        FBuffer.append(bytes.constData(), zero);
        packets.append(gbk::Decode(FBuffer));
        FBuffer.clear();
        start = zero + 1;
        zero = bytes.indexOf('\0', start);
    }
    while (zero >= 0) {
        packets.append(gbk::Decode(QByteArrayView(bytes.constData() + start, zero - start)));
        start = zero + 1;
        zero = bytes.indexOf('\0', start);
    }
    FBuffer.append(bytes.constData() + start, bytes.size() - start);
    // Packets completed by this call are already in `packets` when it returns false.
    if (FBuffer.size() > MaxPacketBytes) {
        FBuffer.clear();
        FBuffer.squeeze();
        return false;
    }
    if (FBuffer.isEmpty())
        FBuffer.squeeze(); // idle connections keep no buffer
    return true;
}
