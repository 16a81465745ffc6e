#include "link/uPacketCutter.h"

#include <QStringDecoder>
#include <cstring>

TPacketCutter::TPacketCutter(qsizetype maxPacketBytes)
    : FMaxPacketBytes(maxPacketBytes) {}

int TPacketCutter::Feed(QByteArrayView bytes, QStringList& packets) {
    int oversized = 0;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        const auto* zero = static_cast<const char*>(std::memchr(p, 0, end - p));
        const qsizetype body = (zero ? zero : end) - p;
        if (FSkipping) {
            if (!zero)
                break;
            FSkipping = false;
        } else if (FBuffer.size() + body > FMaxPacketBytes) {
            FBuffer = QByteArray();
            FSkipping = true;
            ++oversized;
            continue;
        } else if (!zero) {
            FBuffer.append(p, body);
            FPeakBuffered = qMax(FPeakBuffered, FBuffer.size());
            break;
        } else if (FBuffer.isEmpty()) {
            // The whole packet is in this block: decode it where it lies.
            packets.append(Decode(QByteArrayView(p, body + 1)));
        } else {
            FBuffer.append(p, body);
            FPeakBuffered = qMax(FPeakBuffered, FBuffer.size());
            FBuffer.append('\0');
            packets.append(Decode(FBuffer));
            FBuffer.clear(); // an idle connection keeps no buffer
        }
        p = zero + 1;
    }
    return oversized;
}

void TPacketCutter::Clear() {
    FBuffer = QByteArray();
    FSkipping = false;
}

QString TPacketCutter::Decode(QByteArrayView terminated) {
    // One decoder per thread: a server has a cutter per connection, and the decoder is reset for
    // every packet anyway. Decoding the zero byte too makes a lead byte cut off by the terminator
    // come out as U+FFFD instead of vanishing into the decoder's state.
    static thread_local QStringDecoder decoder("GBK");
    decoder.resetState();
    QString text = decoder.decode(terminated);
    text.chop(1);
    return text;
}
