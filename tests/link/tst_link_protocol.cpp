/*
 * Checks the envelope around a packet's inner text, from building it to reading it back. The
 * building side is held to exact text and to exact GBK bytes, the reading side to the values it
 * returns and to what it writes to the log. The quick readers are measured against the general
 * JSON reader on the same input: the envelope scan may decline a text, but what it accepts must
 * come out the same. Before each data row init() makes a new bin folder, so a log that a test
 * reads holds nothing from earlier rows.
 */
#include "TempBinDir.h"
#include "link/uEnvelopeScan.h"
#include "link/uProtocolData.h"
#include "link/uWireJson.h"
#include "link/uWireRecords.h"

#include <QStringEncoder>
#include <QtTest>

class TestProtocol : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every data row and skips the row if the check fails. The new
    // folder is made, and the paths set to it, before the assignment deletes the old one.
    void init() {
        FBin = std::make_unique<TTempBinDir>();
        QVERIFY(FBin->IsValid());
    }

    void envelopeIsCompactWithVersion34() {
        // Compares the whole text, so member order and the lack of spaces count as well. The data
        // member is a string that holds JSON, not a nested object.
        QCOMPARE(BuildProtocolData(10000, QStringLiteral("{}")),
                 QStringLiteral("{\"protocol\":10000,\"data\":\"{}\",\"version\":34}"));
    }

    // `onWire` is how the value stands inside the envelope text, escaped once by the inner
    // writer and once more by the envelope.
    void innerTextSurvivesDoubleEscaping_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("onWire");
        // The inner writer turns a\"b into a\\\"b; the envelope then escapes both the backslash
        // and the quote, which gives a\\\\\\\"b.
        QTest::newRow("quote") << QStringLiteral("a\"b") << QStringLiteral("a\\\\\\\"b");
        QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("a\\\\\\\\b");
        // The slash is escaped too, at both levels: / becomes \\/ and then \\\\\\/.
        QTest::newRow("slash") << QStringLiteral("http://x/y")
                               << QStringLiteral("http:\\\\\\/\\\\\\/x\\\\\\/y");
        QTest::newRow("nul") << QString::fromUtf16(u"a\0b", 3) << QStringLiteral("a\\\\u0000b");
        QTest::newRow("escapes side by side at both ends")
            << QStringLiteral("\"/x\\") << QStringLiteral("\\\\\\\"\\\\\\/x\\\\\\\\");
        // Line breaks, tabs and other control characters go out raw at both levels. Strict JSON
        // forbids that inside strings, so the reader has to accept them.
        QTest::newRow("chinese and line break raw")
            << QStringLiteral("房间\r\n消息") << QStringLiteral("房间\r\n消息");
        QTest::newRow("tab and control characters raw")
            << QStringLiteral("a\tb\x01") << QStringLiteral("a\tb\x01");
        // An empty value has no characters to search for, so this row looks for the whole member
        // as it stands in the envelope.
        QTest::newRow("empty") << QString() << QStringLiteral("\\\"content\\\":\\\"\\\"");
    }

    void innerTextSurvivesDoubleEscaping() {
        QFETCH(QString, value);
        QFETCH(QString, onWire);
        const QString inner = wire::TJsonWriter().Add("content", value).Text();
        const QString envelope = BuildProtocolData(10006, inner);
        QVERIFY2(envelope.contains(onWire), qPrintable(envelope));
        QVERIFY(!envelope.contains(QLatin1String("\\u")) || value.contains(QChar(0)));

        int code = 0, version = 0;
        QString data;
        // Undoes the two levels in turn: the envelope must give back the inner text character for
        // character, and parsing that text must give back the value.
        QVERIFY(ResolveProtocolData(envelope, code, data, version));
        QCOMPARE(code, 10006);
        QCOMPARE(data, inner);
        QCOMPARE(version, 34);
        QCOMPARE(wire::Str(wire::ParseObject(data), QLatin1String("content")), value);
        // The log is for failures, so a packet that was read must leave it empty.
        QVERIFY(FBin->LogText().isEmpty());
    }

    // The server writes packets straight to GBK bytes: they are the envelope text's.
    void packetBytesMatchTheEnvelopeText_data() {
        QTest::addColumn<QString>("inner");
        // The two halves of one surrogate pair, U+1F600. The rows below use each half without the
        // other, which is invalid UTF-16.
        const QChar high(0xD83D), low(0xDE00);
        QTest::newRow("empty") << QString();
        QTest::newRow("room message")
            << wire::TJsonWriter()
                   .Add("roomid", 7)
                   .Add("content", QStringLiteral("今日行情：铜价 http://x/y \"a\" \\"))
                   .Add("font", "{\"name\":\"宋体\",\"size\":12}")
                   .Text();
        QTest::newRow("escapes at both ends") << QStringLiteral("\"/x\\");
        QTest::newRow("nul and controls")
            << QStringLiteral("a") + QChar(0) + QStringLiteral("\t\r\n\x01");
        // GBK can't represent all of these. Whatever the encoder writes in their place, both ways
        // of building the packet must write the same bytes.
        QTest::newRow("unmappable") << QStringLiteral("\u0e01\U0001F600\u20ac");
        // An encoder holds back a high surrogate until it sees the next character. Code that
        // writes the escape itself must settle the held half first, or the bytes come out in
        // another order than when the whole text is encoded at once.
        QTest::newRow("lone high surrogate before an escape") << QStringLiteral("宋") + high + u'"';
        QTest::newRow("lone high surrogate at the end") << QStringLiteral("a") + high;
        QTest::newRow("lone low surrogate after an escape") << QStringLiteral("/") + low;
        // 8 characters repeated 2000 times. In GBK each repeat takes 15 bytes: 8 for the Chinese
        // characters, 6 for three escapes and 1 for the space, so 30000 in all.
        QTest::newRow("long") << QStringLiteral("\"房间/消息\\ ").repeated(2000);
    }

    void packetBytesMatchTheEnvelopeText() {
        QFETCH(QString, inner);
        // Made anew for each row, because an encoder keeps state between calls and a lone
        // surrogate at the end of one row could affect the next.
        QStringEncoder whole("GBK");
        QCOMPARE(BuildProtocolPacket(10006, inner),
                 whole.encode(BuildProtocolData(10006, inner)) + '\0');
    }

    void resolve_data() {
        QTest::addColumn<QString>("text");
        // True means that the text was parsed, not that the expected members were there: a missing
        // code or version reads as 0 and missing data as empty.
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("version");
        const QString none;
        QTest::newRow("empty packet") << none << false << 0 << none << 0;
        QTest::newRow("not json") << QStringLiteral("hello") << false << 0 << none << 0;
        QTest::newRow("cut short")
            << QStringLiteral("{\"protocol\":10006,\"data\":\"{}") << false << 0 << none << 0;
        QTest::newRow("members missing") << QStringLiteral("{}") << true << 0 << none << 0;
        QTest::newRow("unknown code")
            << QStringLiteral("{\"protocol\":9999,\"data\":\"{}\",\"version\":34}") << true << 9999
            << QStringLiteral("{}") << 34;
        // Valid JSON that is no object counts as read, with default values, and not as a parse
        // failure.
        QTest::newRow("array") << QStringLiteral("[1,2]") << true << 0 << none << 0;
        QTest::newRow("number") << QStringLiteral("5") << true << 0 << none << 0;
        QTest::newRow("string") << QStringLiteral("\"x\"") << true << 0 << none << 0;
        QTest::newRow("null") << QStringLiteral("null") << true << 0 << none << 0;
        // An object is turned back into compact text. QJsonObject keeps its keys sorted, so
        // content comes before roomid although it was sent after it.
        QTest::newRow("data as object")
            << QStringLiteral("{\"protocol\":10008,\"data\":{\"roomid\":3,\"content\":\"x\"}}")
            << true << 10008 << QStringLiteral("{\"content\":\"x\",\"roomid\":3}") << 0;
        QTest::newRow("raw control characters")
            << QStringLiteral("{\"protocol\":10006,\"data\":\"a\tb\nc\x01\"}") << true << 10006
            << QStringLiteral("a\tb\nc\x01") << 0;
        // Nothing is converted: the text code and the boolean version read as 0, and the number in
        // data reads as empty text.
        QTest::newRow("members of the wrong type")
            << QStringLiteral("{\"protocol\":\"x\",\"data\":5,\"version\":true}") << true << 0
            << none << 0;
    }

    // A parse failure leaves exactly one entry holding the parser's message and the packet.
    void resolve() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, code);
        QFETCH(QString, data);
        QFETCH(int, version);
        int gotCode = 0, gotVersion = 0;
        QString gotData;
        QCOMPARE(ResolveProtocolData(text, gotCode, gotData, gotVersion), ok);
        const QString log = FBin->LogText();
        if (!ok) {
            QCOMPARE(log.count(QLatin1String("[ResolveProtocolData]:")), 1);
            QVERIFY2(log.endsWith(QLatin1String("\r\n") + text + QLatin1String("\r\n")),
                     qPrintable(log));
            // A line break right after the tag would mean that the parser's message is missing.
            QVERIFY(!log.contains(QLatin1String("]:\r\n")));
            // After a failure the outputs are not compared, so the code, data and version of such
            // rows play no part.
            return;
        }
        QVERIFY2(log.isEmpty(), qPrintable(log));
        QCOMPARE(gotCode, code);
        QCOMPARE(gotData, data);
        QCOMPARE(gotVersion, version);
    }

    // The quick reader either declines or reads exactly what the general reader reads, and
    // ResolveProtocolData agrees with the general reader either way.
    void quickEnvelopeReaderAgreesWithTheGeneralReader_data() {
        QTest::addColumn<QString>("text");
        // Whether ScanEnvelope must accept the text. False doesn't mean that the text is invalid,
        // only that the general reader has to decide.
        QTest::addColumn<bool>("quick");
        const auto row = [](const char* name, const QString& text, bool quick) {
            QTest::newRow(name) << text << quick;
        };
        row("built",
            BuildProtocolData(10006,
                              wire::TJsonWriter()
                                  .Add("content", QStringLiteral("<a href=\"x/y\">中\\文</a>\r\n"))
                                  .Add("filesize", qint64(1) << 40)
                                  .Text()),
            true);
        row("empty object", QStringLiteral("{ }"), true);
        row("white space", QStringLiteral(" {\r\n\t\"protocol\" : 10006 ,\"data\":\"x\" } \n"),
            true);
        row("other members", QStringLiteral("{\"a\":null,\"b\":true,\"c\":\"s\",\"protocol\":7}"),
            true);
        // Both readers must settle on the same one of the two values.
        row("repeated member", QStringLiteral("{\"protocol\":1,\"protocol\":2}"), true);
        row("all short escapes", QStringLiteral("{\"data\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"}"), true);
        row("raw control characters", QStringLiteral("{\"data\":\"a\tb\nc\x01\x7f\"}"), true);
        row("negative and zero", QStringLiteral("{\"protocol\":-5,\"version\":0}"), true);
        row("members of the wrong type",
            QStringLiteral("{\"protocol\":\"x\",\"data\":5,\"version\":true}"), true);
        // Valid JSON that the quick reader leaves alone, as it does with nested objects, fractions
        // and exponents.
        row("unicode escape", QStringLiteral("{\"data\":\"\\u4e2d\\u0000\"}"), false);
        row("data as object", QStringLiteral("{\"protocol\":10008,\"data\":{\"roomid\":3}}"),
            false);
        row("fraction", QStringLiteral("{\"protocol\":10006.0}"), false);
        row("exponent", QStringLiteral("{\"protocol\":1e4}"), false);
        row("leading zero", QStringLiteral("{\"protocol\":012}"), false);
        // 1234567890 fits an int and is declined all the same: a number of ten digits can exceed
        // 2147483647, one of nine can't.
        row("ten digits", QStringLiteral("{\"protocol\":1234567890}"), false);
        row("beyond int", QStringLiteral("{\"protocol\":12345678901}"), false);
        row("lone minus", QStringLiteral("{\"protocol\":-}"), false);
        row("unknown escape", QStringLiteral("{\"data\":\"\\x\"}"), false);
        row("unterminated string", QStringLiteral("{\"data\":\"abc"), false);
        row("backslash at the end", QStringLiteral("{\"data\":\"abc\\"), false);
        row("missing colon", QStringLiteral("{\"data\" \"x\"}"), false);
        row("trailing comma", QStringLiteral("{\"protocol\":1,}"), false);
        row("unclosed object", QStringLiteral("{\"protocol\":1"), false);
        row("garbage after", QStringLiteral("{} x"), false);
        row("bad literal", QStringLiteral("{\"a\":tru}"), false);
        row("array", QStringLiteral("[1]"), false);
        row("empty", QString(), false);
    }

    void quickEnvelopeReaderAgreesWithTheGeneralReader() {
        QFETCH(QString, text);
        QFETCH(bool, quick);
        bool ok = false;
        const QJsonObject general = wire::ParseObject(text, &ok);
        const int code = wire::Int(general, QLatin1String("protocol"));
        const QString data = wire::TextOf(general.value(QLatin1String("data")));
        const int version = wire::Int(general, QLatin1String("version"));

        // No row yields these values, so a write made before the scan gives up would show in the
        // checks below.
        int quickCode = -1, quickVersion = -1;
        QString quickData = QStringLiteral("untouched");
        QCOMPARE(ScanEnvelope(text, quickCode, quickData, quickVersion), quick);
        if (quick) {
            // The quick reader may never accept what the general one rejects; otherwise a broken
            // packet would pass as a read one.
            QVERIFY(ok);
            QCOMPARE(quickCode, code);
            QCOMPARE(quickData, data);
            QCOMPARE(quickVersion, version);
        } else {
            // A declined scan must leave the outputs as they were, even if it had already passed a
            // valid member, as in {\"protocol\":1,}.
            QCOMPARE(quickCode, -1);
            QCOMPARE(quickData, QStringLiteral("untouched"));
        }

        int gotCode = 0, gotVersion = 0;
        QString gotData;
        // The caller can't tell which reader did the work: the result follows the general reader
        // for accepted and declined texts alike.
        QCOMPARE(ResolveProtocolData(text, gotCode, gotData, gotVersion), ok);
        if (ok) {
            QCOMPARE(gotCode, code);
            QCOMPARE(gotData, data);
            QCOMPARE(gotVersion, version);
        }
    }

    // A record read from a flat object by the quick reader has what the general reader gives it,
    // members of the wrong type, repeated or missing ones included.
    void quickRecordReaderAgreesWithTheGeneralReader_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("as sent") << wire::Write<wire::TSendRoomMessage>([] {
            TMessageItem m;
            m.RoomID = 12;
            m.Deptid = QStringLiteral("D1");
            m.FromUserIBTeach = true;
            m.Content = QStringLiteral("<b>中\"文\\</b>\r\n");
            m.IsAlone = true;
            m.ToUser = QStringLiteral("u2");
            return m;
        }());
        // Values that look convertible, such as \"12\" for a number or 1 for a flag; both readers
        // must treat them alike.
        QTest::newRow("wrong types")
            << QStringLiteral("{\"roomid\":\"12\",\"content\":5,\"isalone\":1,"
                              "\"fromuseribteach\":\"true\",\"tousertype\":false,"
                              "\"font\":null}");
        // The later values differ from the earlier ones, so a reader that keeps the first would be
        // noticed; \"other\" is no member of the record.
        QTest::newRow("repeated and missing")
            << QStringLiteral("{\"roomid\":1,\"isalone\":true,\"roomid\":-3,\"isalone\":false,"
                              "\"other\":\"x\"}");
        QTest::newRow("empty object") << QStringLiteral("{}");
    }

    void quickRecordReaderAgreesWithTheGeneralReader() {
        QFETCH(QString, text);
        TFlatObject flat;
        // Unlike the envelope scan, this one may not decline: every row here is a flat object that
        // it must take.
        QVERIFY(flat.Scan(text));
        TMessageItem quick, general;
        // Starts from a non-empty value, so rows without content show whether a reader clears the
        // field or leaves it; both must do the same.
        quick.Content = general.Content = QStringLiteral("before");
        wire::Read<wire::TSendRoomMessage>(flat, quick);
        wire::Read<wire::TSendRoomMessage>(wire::ParseObject(text), general);
        // Compares the records by writing them out again, which covers the members that this
        // packet declares and no others.
        QCOMPARE(wire::Write<wire::TSendRoomMessage>(quick),
                 wire::Write<wire::TSendRoomMessage>(general));
    }

private:
    std::unique_ptr<TTempBinDir> FBin;
};

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_link_protocol.moc"
