/*
 * Checks how TPacketCutter turns a byte stream into text packets. The bytes before each zero byte
 * are decoded from GBK and appended to the caller's list, while an unterminated rest waits in the
 * cutter for the next Feed. Feed returns how many packets it dropped for exceeding the cap given
 * to the constructor. Slots with a _data partner run once per row, and each run builds its own
 * cutter, so nothing carries over between rows.
 */
#include "link/uPacketCutter.h"
#include "shell/uGbk.h"

#include <QtTest>

namespace {

// The size is given because the text holds zero bytes, at which a plain C string would end.
QByteArray Bytes(const char* text, qsizetype size) {
    return QByteArray(text, size);
}

} // namespace

class TestCutter : public QObject {
    Q_OBJECT

private slots:
    void cuts_data() {
        QTest::addColumn<QByteArrayList>("segments");
        QTest::addColumn<QStringList>("packets");
        QTest::newRow("two packets in one segment")
            << QByteArrayList{Bytes("A\0B\0", 4)} << QStringList{"A", "B"};
        QTest::newRow("one packet split over many")
            << QByteArrayList{"{\"pro", "tocol\":1", "0006}", Bytes("\0", 1)}
            << QStringList{R"({"protocol":10006})"};
        QTest::newRow("unfinished packet waits") << QByteArrayList{"abc", "def"} << QStringList{};
        // A zero byte with nothing before it still ends a packet, so empty strings are delivered
        // and not skipped.
        QTest::newRow("empty packets")
            << QByteArrayList{Bytes("\0\0A\0", 4)} << QStringList{"", "", "A"};
        QTest::newRow("gbk") << QByteArrayList{gbk::Encode(u"房间消息") + '\0'}
                             << QStringList{QStringLiteral("房间消息")};
        // The character is the pair B7 BF. Decoding each segment by itself would give a
        // replacement character, so decoding has to wait for the whole packet.
        QTest::newRow("gbk character split between segments")
            << QByteArrayList{Bytes("\xb7", 1), Bytes("\xbf\0", 2)}
            << QStringList{QStringLiteral("房")};
        // Neither 0x20 nor 0x7F can be the second byte of a GBK pair, so only the lead byte is
        // replaced and the byte after it survives.
        QTest::newRow("invalid gbk bytes")
            << QByteArrayList{Bytes("x\x81\x20y\0\xa1\x7f\0", 8)}
            << QStringList{QStringLiteral("x\uFFFD y"), QStringLiteral("\uFFFD\x7f")};
        // The zero byte must end the packet even after a lead byte; taken as the second half of a
        // pair it would merge the two packets.
        QTest::newRow("lead byte before the terminator")
            << QByteArrayList{Bytes("A\x81\0", 3), Bytes("\xd6\xd0\0", 3)}
            << QStringList{QStringLiteral("A\uFFFD"), QStringLiteral("中")};
        // The same bytes with the lead byte already waiting in the buffer from an earlier Feed.
        QTest::newRow("buffered lead byte before the terminator")
            << QByteArrayList{Bytes("A\x81", 2), Bytes("\0\xd6\xd0\0", 4)}
            << QStringList{QStringLiteral("A\uFFFD"), QStringLiteral("中")};
    }

    void cuts() {
        QFETCH(QByteArrayList, segments);
        QFETCH(QStringList, packets);
        TPacketCutter cutter(1024);
        QStringList got;
        for (const QByteArray& segment : segments)
            QCOMPARE(cutter.Feed(segment, got), 0);
        QCOMPARE(got, packets);
    }

    // Whatever the segment boundaries, the same packets come out.
    void everySplitGivesTheSamePackets() {
        // The two-byte characters and the empty packet make cuts fall inside a pair and between
        // two adjacent zero bytes.
        const QStringList packets{QStringLiteral(R"({"protocol":10006,"data":"房间"})"), QString(),
                                  QStringLiteral("末尾")};
        QByteArray stream;
        for (const QString& p : packets)
            stream += gbk::Encode(p) + '\0';
        // The cut points i <= j give the segments [0,i), [i,j) and [j,end), empty ones included.
        // The stream has 39 bytes, which makes 820 splits.
        for (qsizetype i = 0; i <= stream.size(); ++i) {
            for (qsizetype j = i; j <= stream.size(); ++j) {
                TPacketCutter cutter(1024);
                QStringList got;
                cutter.Feed(QByteArrayView(stream).first(i), got);
                cutter.Feed(QByteArrayView(stream).sliced(i, j - i), got);
                cutter.Feed(QByteArrayView(stream).sliced(j), got);
                QCOMPARE(got, packets);
                QCOMPARE(cutter.Buffered(), 0);
            }
        }
    }

    void cap_data() {
        QTest::addColumn<QByteArrayList>("segments");
        QTest::addColumn<QStringList>("packets");
        QTest::addColumn<int>("oversized");
        // The cap counts the bytes of the packet without its terminator: 8 pass, 9 do not.
        QTest::newRow("exactly the cap")
            << QByteArrayList{Bytes("12345678\0", 9)} << QStringList{"12345678"} << 0;
        QTest::newRow("one past the cap")
            << QByteArrayList{Bytes("123456789\0ok\0", 13)} << QStringList{"ok"} << 1;
        // Eight bytes still fit and the third segment breaks the cap. "def" belongs to the same
        // packet and goes with it.
        QTest::newRow("grows past the cap over many segments")
            << QByteArrayList{"1234", "5678", "9abc", Bytes("def\0ok\0", 7)} << QStringList{"ok"}
            << 1;
        QTest::newRow("long run without a zero counts once")
            << QByteArrayList{"123456789", "xxxxxxxxxxxxxxxx", "yyyyyyyy", Bytes("z\0ok\0", 5)}
            << QStringList{"ok"} << 1;
        QTest::newRow("two oversized packets")
            << QByteArrayList{Bytes("123456789\0", 10), Bytes("abcdefghij\0ok\0", 14)}
            << QStringList{"ok"} << 2;
        QTest::newRow("packets around an oversized one")
            << QByteArrayList{Bytes("a\0", 2), "123456", Bytes("789\0b\0", 6)}
            << QStringList{"a", "b"} << 1;
    }

    void cap() {
        QFETCH(QByteArrayList, segments);
        QFETCH(QStringList, packets);
        QFETCH(int, oversized);
        TPacketCutter cutter(8);
        QStringList got;
        int dropped = 0;
        for (const QByteArray& segment : segments) {
            // Feed reports only the drops of its own call, so they are added up over the segments.
            dropped += cutter.Feed(segment, got);
            QVERIFY(cutter.Buffered() <= 8);
        }
        QCOMPARE(got, packets);
        QCOMPARE(dropped, oversized);
        // The peak also covers moments within a Feed, which the check after each segment cannot
        // see.
        QVERIFY(cutter.PeakBuffered() <= 8);
    }

    void clearForgetsTheUnfinishedPacket_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("unfinished") << QByteArray("abc");
        // Nine bytes without a zero leave the cutter in the middle of dropping.
        QTest::newRow("dropping an oversized packet") << QByteArray("123456789");
    }

    void clearForgetsTheUnfinishedPacket() {
        QFETCH(QByteArray, before);
        TPacketCutter cutter(8);
        QStringList got;
        cutter.Feed(before, got);
        // Without this the first row would give "abcok", and in the second "ok" would be dropped
        // as the tail of the long packet.
        cutter.Clear();
        cutter.Feed(Bytes("ok\0", 3), got);
        QCOMPARE(got, QStringList{"ok"});
    }

    // The buffer holds at most the packet being received, never what follows it.
    void bufferPeaksAtTheLargestPacket() {
        TPacketCutter cutter(1024);
        QStringList got;
        cutter.Feed(QByteArray(100, 'a'), got);
        // The first zero ends the 100 waiting bytes, the b packet is complete and the c bytes
        // stay. Buffering the whole segment before cutting would peak at 202.
        cutter.Feed(QByteArray(1, '\0') + QByteArray(40, 'b') + '\0' + QByteArray(60, 'c'), got);
        cutter.Feed(Bytes("\0", 1), got);
        QCOMPARE(got.size(), 3);
        QCOMPARE(cutter.PeakBuffered(), 100);
        QCOMPARE(cutter.Buffered(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCutter)
#include "tst_link_cutter.moc"
