// Receive path of the transport without the socket: room-message packets fed in random segment
// sizes through the cut and the GBK decode, then the envelope and the inner object parsed.

#include "link/uPacketCutter.h"
#include "link/uProtocolConstant.h"
#include "link/uProtocolData.h"
#include "link/uSocketClient.h"
#include "link/uWireJson.h"
#include "shell/uGbk.h"

#include <QElapsedTimer>
#include <cstdio>
#include <random>

namespace {

// Prepares the whole byte stream first, so that the clock covers only the receiving work. Each
// segment goes to TPacketCutter, and the packets it completes are resolved and parsed before the
// next segment is fed. The run fails when a packet is missing or when the cutter buffered more
// than the largest packet.
constexpr int PacketCount = 100000;
constexpr int MaxSegmentBytes = 8192;

QString RoomMessage(int i) {
    const QString content =
        QStringLiteral("<p>第%1条：两市震荡走高，有色领涨，黄金小幅回落。</p>").arg(i);
    // The room number runs from 1000 to 1049 (i = 123 gives 1023) and is never zero, so a zero sum
    // in main means that the inner objects were not read.
    const QString inner =
        wire::TJsonWriter()
            .Add("roomid", 1000 + i % 50)
            .Add("deptid", "D01")
            .Add("fromuser", QStringLiteral("zj%1").arg(i % 20))
            .Add("touser", "")
            .Add("fromusertype", 2)
            .Add("fromuseribteach", false)
            .Add("fromnickname", QStringLiteral("分析师%1").arg(i % 20))
            .Add("createdate", "2024-05-06 10:21:33")
            .Add("content", content)
            .Add("font", "{\"name\":\"宋体\",\"size\":10,\"color\":0,\"bold\":false}")
            .Add("imgdata", "")
            .Add("isalone", false)
            .Add("Ishistory", false)
            .Text();
    return BuildProtocolData(protocol::SEND_MES, inner);
}

} // namespace

int main() {
    QByteArray stream;
    qsizetype largest = 0;
    for (int i = 0; i < PacketCount; ++i) {
        const QByteArray packet = gbk::Encode(RoomMessage(i));
        // Measured without the closing zero byte; the limit checked at the end is this bare packet
        // size.
        largest = qMax(largest, packet.size());
        stream += packet;
        stream += '\0';
    }
    // A fixed seed repeats the same segment sizes on every run of a build.
    std::mt19937 random(20240506);
    std::uniform_int_distribution<qsizetype> segmentSize(1, MaxSegmentBytes);

    TPacketCutter cutter(TKestClient::MaxPacketBytes);
    QStringList packets;
    int resolved = 0;
    qint64 roomSum = 0;
    QElapsedTimer clock;
    clock.start();
    for (qsizetype at = 0; at < stream.size();) {
        // A segment has at least one byte, so the loop always advances, and the last one is
        // trimmed to what is left.
        const qsizetype size = qMin(segmentSize(random), stream.size() - at);
        cutter.Feed(QByteArrayView(stream).sliced(at, size), packets);
        at += size;
        for (const QString& text : packets) {
            int code = 0, version = 0;
            QString data;
            // A packet that does not resolve is only skipped here; the count after the loop turns
            // it into a failure.
            if (!ResolveProtocolData(text, code, data, version) || code != protocol::SEND_MES)
                continue;
            roomSum += wire::Int(wire::ParseObject(data), QLatin1String("roomid"));
            ++resolved;
        }
        // The same list goes into every Feed, so it is emptied to keep a packet from being counted
        // twice.
        packets.clear();
    }
    const double seconds = clock.nsecsElapsed() / 1e9;

    if (resolved != PacketCount || roomSum == 0) {
        std::fprintf(stderr, "only %d of %d packets resolved\n", resolved, PacketCount);
        return 1;
    }
    std::printf("figure: recv_packets_per_s %.0f packets/s\n", PacketCount / seconds);
    std::printf("figure: recv_buffer_peak_bytes %lld bytes\n",
                static_cast<long long>(cutter.PeakBuffered()));
    std::printf("figure: recv_packet_largest_bytes %lld bytes\n", static_cast<long long>(largest));
    return cutter.PeakBuffered() <= largest ? 0 : 1;
}
