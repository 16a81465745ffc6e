// Mutated packets of every code, from logged-in users of every type and from connections that
// never logged in, against an in-process server; the server must keep answering. The same over
// the WebSocket endpoint, with the frames mutated too (masking, fragments, control frames,
// lengths, opcodes). The run is short by default; VX_FUZZ_PACKETS sets its length and
// VX_FUZZ_SEED its seed (`./vx fuzz` runs a long one in the sanitizer build).

#include "link/uProtocolConstant.h"
#include "link/uProtocolData.h"
#include "link/uWireJson.h"
#include "link/uWireRecords.h"
#include "net/uHttpPublisher.h"
#include "server/TestServer.h"
#include "shell/uGbk.h"
#include "uChatServer.h"

#include <QRandomGenerator>
#include <QtTest>
#include <memory>

using namespace protocol;

namespace {

// Packet() picks a random kind by casting a number below 3, so the values must stay contiguous
// from zero and that bound must follow their count.
enum class TKind { Str, Int, Bool };

// Key is a borrowed pointer. The request table lives as long as the process, so the key text must
// be a string literal or live equally long.
struct TField {
    const char* Key;
    TKind Kind;
};

// The keys and types of a packet declared with its record.
struct TKeyLister {
    QList<TField> Out;
    void operator()(const char* k, const QString&) { Out.append({k, TKind::Str}); }
    // Embedded JSON is listed as plain text, so such a member mostly gets a string from Text()
    // that is no JSON at all.
    void operator()(const char* k, const QString&, wire::TEmbeddedJson) {
        Out.append({k, TKind::Str});
    }
    void operator()(const char* k, int) { Out.append({k, TKind::Int}); }
    // Wide, unsigned and enum members all become Int, so Value() feeds them 32-bit signed numbers
    // such as -1 and 2147483647.
    void operator()(const char* k, qint64) { Out.append({k, TKind::Int}); }
    void operator()(const char* k, quint32) { Out.append({k, TKind::Int}); }
    void operator()(const char* k, TPlayType) { Out.append({k, TKind::Int}); }
    void operator()(const char* k, bool) { Out.append({k, TKind::Bool}); }
};

// Lets the packet's own Fields() visit default records with a TKeyLister. The values are ignored:
// the key and the chosen overload give the field. A member added to the declaration therefore
// reaches the fuzzer without a change here.
template <typename P, typename... R> QList<TField> Keys() {
    const std::tuple<R...> records;
    TKeyLister lister;
    // The visitor follows the records: for TEnterRoom this calls Fields(TMeInfo, TRoomItem,
    // lister).
    std::apply([&](const auto&... r) { P::Fields(r..., lister); }, records);
    return lister.Out;
}

// The request of each code as a client writes it: keys and types.
const QList<QPair<int, QList<TField>>>& Requests() {
    using K = TKind;
    // Built on the first call and then kept, so Packet() can hold references into it. Rows written
    // out by hand don't follow the server's handlers by themselves. Packet() draws rows evenly, so
    // a new row lowers the share of the others.
    static const QList<QPair<int, QList<TField>>> requests{
        {HEARTBEAT, {{"deptid", K::Str}, {"userid", K::Str}, {"datetime", K::Str}}},
        {CONNECT, Keys<wire::TConnect, TMeInfo>()},
        {CREATE_ROOM, Keys<wire::TCreateRoom, TRoomItem>()},
        {DELETE_ROOM, {{"roomid", K::Int}, {"deptid", K::Str}, {"userid", K::Str}}},
        {ENTER_ROOM, Keys<wire::TEnterRoom, TMeInfo, TRoomItem>()},
        {SEND_MES, Keys<wire::TSendRoomMessage, TMessageItem>()},
        {SEND_CMD, Keys<wire::TSendInstruction, TOrderItem>()},
        {SEND_NOTICE, {{"roomid", K::Int}, {"noticetype", K::Int}, {"content", K::Str}}},
        {SET_ASSISTANT, {{"deptid", K::Str}, {"userid", K::Str}, {"roomid", K::Int}}},
        {EXIT_ROOM, Keys<wire::TExitRoom, TMeInfo, TRoomItem>()},
        {EDIT_ROOM, Keys<wire::TEditRoom, TRoomItem>()},
        {KICK_USER, {{"deptid", K::Str}, {"userid", K::Str}, {"roomid", K::Int}}},
        {CHANGE_BACK_LIST, {{"backlist", K::Str}, {"roomid", K::Int}}},
        {CHANGE_ASSISTANT, {{"assistant", K::Str}, {"roomid", K::Int}}},
        {IMAGE_UPLOAD_END, {{"roomid", K::Int}, {"md5filename", K::Str}}},
        {LOGIN, {{"userid", K::Str}, {"userpwd", K::Str}}},
        {IM_MESSAGE, Keys<wire::TSendPrivateMessage, TMessageItem>()},
        {PHONE_MESSAGE, Keys<wire::TSendPhoneMessage, TPhoneMesItem>()},
        {IM_FRIEND_LIST, {{"userid", K::Str}}},
        {IM_IMAGE_UPLOAD_END,
         {{"fromuserid", K::Str}, {"touserid", K::Str}, {"md5filename", K::Str}}},
        {DISCONNECT_USER, {{"userid", K::Str}, {"reason", K::Str}}},
        {NO_DISTURB, {{"userid", K::Str}, {"allowdisturb", K::Bool}}},
        {ADD_FILE_SHARE, Keys<wire::TAddSharedFile, TFileItem>()},
        {EDIT_FILE_SHARE,
         Keys<wire::TEditSharedFile, TFileItem>() + QList<TField>{{"clearpwd", TKind::Bool}}},
        {DEL_FILE_SHARE, {{"savename", K::Str}, {"fileid", K::Int}}},
        {FILE_UP_END, {{"fileid", K::Int}}},
        {SHARE_FILE_LIST, {{"userid", K::Str}}},
        {SHARE_FILE_LINK, {{"fileid", K::Int}, {"pwd", K::Str}}},
        {GET_CMD_CMS, {{"expertid", K::Str}, {"isgetcms", K::Bool}}},
        {PLAY_MUSIC, Keys<wire::TMusicCommand, TMusicItem>()},
        {UPDATE_OAUTH_TOKEN, {{"oauth_token", K::Str}, {"oauth_token_secret", K::Str}}},
        {MICROBLOG_POST,
         {{"requestid", K::Int}, {"account", K::Str}, {"text", K::Str}, {"picture", K::Str}}},
        {MICROBLOG_AUTH,
         {{"step", K::Str}, {"callback", K::Str}, {"token", K::Str}, {"verifier", K::Str}}},
        {MUSIC_POSITION, Keys<wire::TSendMusicPosition, TMusicItem>()},
        {10004, {{"roomid", K::Int}}},
        {9999, {{"x", K::Str}}},
        {LastCode + 1, {{"x", K::Str}}},
    };
    return requests;
}

// One actor per entry: the position here is also the index into FActors, whose size follows this
// array. Text() holds some of these ids too, so packets often name users who are connected.
const char* const Accounts[] = {"admin", "kf01", "gw01", "zj01", "zj02", "kh01", "kh02", ""};

// Owns the client connections and makes the bytes they send. The packet content comes from FRandom
// alone, so a seed repeats the same sequence as long as the order and number of draws stay the
// same; one more Chance() call shifts everything after it. Actor() gives the connection, Packet()
// the bytes for TCP, and Frames() wraps a packet for the WebSocket.
class TFuzzer {
public:
    // With `webPort` the actors are WebSocket clients of the publisher there.
    TFuzzer(TTestServer& server, quint32 seed, int webPort = 0)
        : FServer(server)
        , FRandom(seed)
        , FWebPort(webPort) {}

    // A connection of `account` ("" never logs in), opened again whenever the server closed it.
    TRawClient& Actor(int index) {
        // Held by reference, so the assignment below fills the slot itself. The client that
        // Actor() returns stays valid until a later call replaces it in the same slot.
        auto& actor = FActors[size_t(index)];
        if (!actor || !actor->IsConnected()) {
            actor = FWebPort ? TRawClient::OverWebSocket(quint16(FWebPort), WebOrigin(FWebPort))
                             : std::make_unique<TRawClient>(FServer.Port());
            const QString id = QLatin1String(Accounts[index]);
            // A refused login is no failure: the connection stays open and goes on sending without
            // having entered a room. After a login the actor asks for rooms 1 and 2, two of the
            // numbers Value() often writes, so room packets can hit rooms it is in.
            if (!id.isEmpty() && actor->Join(id)) {
                actor->Enter(1);
                actor->Enter(2, TTestServer::Password);
            }
            // Counts first openings as well as reopenings: a run of at least 8 packets in which no
            // connection was lost reports 8.
            ++FOpened;
        }
        actor->Clear();
        return *actor;
    }

    // Works from the inside out: a request row, an inner object with members dropped, retyped or
    // added, the envelope, the GBK bytes, and last the damage to those bytes. The result ends with
    // a zero byte in every case.
    QByteArray Packet() {
        const auto& requests = Requests();
        const auto& [code, fields] = requests[int(FRandom.bounded(requests.size()))];
        wire::TJsonWriter inner;
        for (const TField& f : fields) {
            if (Chance(5))
                continue; // a member left out
            // The redraw covers all three kinds, the declared one included, so of the 15 in 100
            // about 10 really change the type.
            Value(inner, f.Key, Chance(15) ? TKind(FRandom.bounded(3)) : f.Kind);
        }
        if (Chance(5))
            Value(inner, "unknown", TKind::Str);
        QString envelope;
        // Three of the twelve draws give an unusual envelope; the other nine, 75 in 100, build a
        // regular one so that most packets get as far as the handlers.
        switch (FRandom.bounded(12)) {
        case 0: // the inner object as an object, not as text
            envelope = wire::TJsonWriter()
                           .Add("protocol", code)
                           .AddRaw("data", inner.Text())
                           .Add("version", 34)
                           .Text();
            break;
        case 1: // an old version, a code as text, no data
            envelope = wire::TJsonWriter()
                           .Add("protocol", QString::number(code))
                           .Add("version", int(FRandom.bounded(40)))
                           .Text();
            break;
        case 2: // inner text that is not JSON
            // Keeps 0 to 19 characters. With {\"userid\":\"kh01\"}, 17 characters long, a cut at 9
            // leaves {\"userid\" while a cut at 17 or more leaves it whole.
            envelope = BuildProtocolData(code, inner.Text().left(int(FRandom.bounded(20))));
            break;
        default:
            envelope = BuildProtocolData(code, inner.Text());
        }
        // The damage comes after the encoding, so it can split a two-byte GBK character, which no
        // change to the text could do.
        QByteArray bytes = gbk::Encode(envelope);
        if (Chance(10))
            Mangle(bytes);
        // Added after the damage, so even a packet cut to nothing is ended and doesn't run into
        // the next one. Mangle() may write a zero of its own, which then ends the packet early.
        bytes.append('\0');
        return bytes;
    }

    // A packet as WebSocket frames: mostly well formed, often fragmented with control frames
    // between the fragments, sometimes with a broken header or a lying length.
    QByteArray Frames() {
        const QByteArray packet = Packet();
        // A text frame must hold UTF-8 and the frame marks the end of the message, so the GBK text
        // is converted and its closing zero dropped. One time in ten the GBK bytes go out as they
        // are, zero included.
        QByteArray payload = Chance(90) ? gbk::Decode(QByteArrayView(packet).chopped(1)).toUtf8()
                                        : packet; // GBK: not UTF-8
        int opcode = 0x1;
        if (Chance(4))
            opcode = 0x2;
        else if (Chance(4))
            opcode = int(FRandom.bounded(16));
        // Drawn once, so the data frames of a message are either all masked or all bare; Control()
        // draws for itself. The WebSocket standard requires a client to mask.
        const bool masked = !Chance(3);
        QByteArray bytes;
        const int pieces = Chance(25) ? 2 + int(FRandom.bounded(4)) : 1;
        for (int i = 0; i < pieces; ++i) {
            // The integer bounds leave no gap or overlap: 10 bytes in 3 pieces give 0 to 3, 3 to 6
            // and 6 to 10. A cut may fall inside a UTF-8 character, and an empty payload gives
            // empty frames.
            const qsizetype from = payload.size() * i / pieces;
            const qsizetype to = payload.size() * (i + 1) / pieces;
            if (i > 0 && Chance(30))
                bytes += Control();
            // The first piece carries the opcode and later ones 0x0, continuation. The final flag
            // belongs on the last piece; now and then an earlier one has it too, and the pieces
            // after it then continue no message.
            bytes += WebSocketFrame(i == 0 ? opcode : 0x0,
                                    QByteArrayView(payload).sliced(from, to - from),
                                    i == pieces - 1 || Chance(3), masked);
        }
        if (Chance(5))
            bytes += Control();
        // Must run before Mangle(), which can empty the bytes, while BreakHeader() needs the two
        // header bytes that every frame starts with.
        if (Chance(8))
            BreakHeader(bytes);
        if (Chance(3))
            Mangle(bytes);
        return bytes;
    }

    static QByteArray WebOrigin(int port) { return "http://127.0.0.1:" + QByteArray::number(port); }

    int Opened() const { return FOpened; }

private:
    // The draw is 0 to 99, so 0 never passes and 100 always does.
    bool Chance(int percent) { return int(FRandom.bounded(100)) < percent; }

    QString Text() {
        // Mixes ids in use, an id in other case, a list of ids, SQL, path and HTML fragments,
        // characters that need escaping, and a string of one zero character, which is not the same
        // as the empty one.
        static const QStringList texts{
            QString(),
            QStringLiteral("kh01"),
            QStringLiteral("KH02"),
            QStringLiteral("zj01"),
            QStringLiteral("admin"),
            QStringLiteral("nobody"),
            QStringLiteral("|kh01|zj01|kf01|"),
            QStringLiteral("' OR '1'='1' --"),
            QStringLiteral("../../../etc/passwd"),
            QStringLiteral("<img src=x onerror=alert(1)>"),
            QStringLiteral("今日行情：铜价震荡"),
            QStringLiteral("\"\\/\t\r\n"),
            QStringLiteral("0123456789abcdef0123456789abcdef.txt"),
            QStringLiteral("13900000001,13900000002"),
            QString(QChar(0)),
        };
        // Up to 81919 characters, two bytes each in GBK and three in UTF-8, so a single member can
        // reach nearly 160 or 240 KiB.
        if (Chance(3))
            return QString(int(FRandom.bounded(80 * 1024)), QChar(u'字'));
        return texts[int(FRandom.bounded(texts.size()))];
    }

    // Adds exactly one member under the key. Now and then the kind is ignored and a raw JSON token
    // goes in, unquoted.
    void Value(wire::TJsonWriter& w, const char* key, TKind kind) {
        // The bounds 10 and 6 in the draws below are the lengths of these two arrays and must
        // change with them.
        static const int numbers[] = {0, 1, 2, -1, 3, 4, 99, 10005, 2147483647, -2147483647};
        static const char* const odd[] = {"null", "{}", "[1,2]", "1.5", "1e309", "{\"a\":[{}]}"};
        if (Chance(5)) {
            w.AddRaw(key, QString::fromLatin1(odd[FRandom.bounded(6)]));
            return;
        }
        switch (kind) {
        case TKind::Str:
            w.Add(key, Text());
            break;
        case TKind::Int:
            w.Add(key, Chance(10) ? int(FRandom.generate()) : numbers[FRandom.bounded(10)]);
            break;
        case TKind::Bool:
            w.Add(key, Chance(50));
            break;
        }
    }

    QByteArray Control() {
        static const int opcodes[] = {0x9, 0xa, 0x8, 0xb};
        // Three times in 100 the draw covers all four opcodes, otherwise just ping and pong. Close
        // (0x8) and the reserved 0xb thus make up about 1.5 in 100; more closes would keep ending
        // the connections.
        const int opcode = opcodes[FRandom.bounded(Chance(97) ? 2 : 4)];
        // Control frames may carry 125 bytes at most; now and then one carries more.
        const QByteArray body(Chance(5) ? 126 + int(FRandom.bounded(200)) : int(FRandom.bounded(8)),
                              'c');
        return WebSocketFrame(opcode, body, !Chance(3));
    }

    // Reserved bits, a length that says more or less than follows, a 64-bit length with its top
    // bit set.
    void BreakHeader(QByteArray& bytes) {
        // Changes the first frame in the bytes; later frames suffer only as the receiver loses its
        // place.
        switch (FRandom.bounded(4)) {
        case 0:
            // The shift gives 0x10, 0x20 or 0x40, the three reserved bits; the final flag and the
            // opcode stay.
            bytes[0] = char(bytes[0] | char(0x10 << FRandom.bounded(3)));
            break;
        case 1:
            // Keeps the mask bit and sets a length of 0 to 125. A masked frame of 5 bytes has 0x85
            // here; a draw of 100 makes it 0xe4, and the receiver takes 95 bytes of what follows
            // as payload.
            bytes[1] = char((bytes[1] & 0x80) | char(FRandom.bounded(126)));
            break;
        case 2:
            bytes = bytes.left(2).append(QByteArray(8, char(0xff))) + bytes.mid(2);
            // Length 127 says that a 64-bit length follows, which makes the eight inserted bytes
            // that length.
            bytes[1] = char((bytes[1] & 0x80) | 127);
            break;
        default:
            // Drops at least one byte, so the receiver waits and the actor's next send completes
            // the frame.
            bytes.truncate(qsizetype(FRandom.bounded(bytes.size())));
        }
    }

    // Makes one to four edits, each on the result of the one before. A truncation can leave
    // nothing, and the loop then stops because there is no position left to draw.
    void Mangle(QByteArray& bytes) {
        for (int i = 0, n = 1 + int(FRandom.bounded(4)); i < n && !bytes.isEmpty(); ++i) {
            const qsizetype at = qsizetype(FRandom.bounded(bytes.size()));
            switch (FRandom.bounded(4)) {
            case 0:
                bytes[at] = char(FRandom.bounded(256));
                break;
            case 1:
                // A byte from 0x80 up can start a two-byte GBK character, so it may swallow its
                // neighbour and shift the pairs after it.
                bytes.insert(at, char(0x80 + FRandom.bounded(128)));
                break;
            case 2:
                bytes.truncate(at);
                break;
            default:
                // Repeats up to 63 bytes in place; mid() makes a copy first, so the insertion
                // doesn't read from the array it moves.
                bytes.insert(at, bytes.mid(at, qsizetype(FRandom.bounded(64))));
            }
        }
    }

    TTestServer& FServer;
    QRandomGenerator FRandom;
    int FWebPort;
    std::unique_ptr<TRawClient> FActors[std::size(Accounts)];
    int FOpened = 0;
};

} // namespace

class TestFuzz : public QObject {
    Q_OBJECT

private slots:
    void theServerSurvivesMutatedPackets_data() {
        QTest::addColumn<bool>("webSocket");
        QTest::newRow("tcp") << false;
        QTest::newRow("websocket") << true;
    }

    void theServerSurvivesMutatedPackets() {
        QFETCH(bool, webSocket);
        // A variable that is set but holds no int reads as 0: the loop then sends nothing and
        // makes no probe login.
        const int packets = qEnvironmentVariableIsSet("VX_FUZZ_PACKETS")
                                ? qEnvironmentVariableIntValue("VX_FUZZ_PACKETS")
                                : 3000;
        const quint32 seed = qEnvironmentVariableIsSet("VX_FUZZ_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("VX_FUZZ_SEED"))
                                 : 20240601u;
        qInfo("%d packets, seed %u", packets, seed);
        // What reaches the handlers is fuzzed, not the senders' limits in front of them.
        TTestServer server(NoFloodLimits);
        // Declared after the server and before the fuzzer, so at the end the actors' connections
        // go first, then the publisher, then the server.
        const auto http = webSocket ? server.StartPublisher() : nullptr;
        QVERIFY(!webSocket || http);
        const int webPort = http ? http->Port() : 0;
        TFuzzer fuzzer(server, seed, webPort);
        const int actors = int(std::size(Accounts));
        for (int i = 0; i < packets; ++i) {
            TRawClient& actor = fuzzer.Actor(i % actors);
            actor.SendBytes(webSocket ? fuzzer.Frames() : fuzzer.Packet());
            // Gives the event loop of this thread a turn after every 50th packet, so pending work
            // is handled during the run and doesn't pile up.
            if (i % 50 == 49)
                QCoreApplication::processEvents();
            // The default 3000 packets give probes after 1000, 2000 and 3000; 3500 would add one
            // after the last packet.
            if (i % 1000 == 999 || i == packets - 1) {
                // A login on a fresh connection goes through every part of the server.
                const QHostAddress from(QStringLiteral("127.0.0.2"));
                const auto probe =
                    webSocket ? TRawClient::OverWebSocket(quint16(webPort),
                                                          TFuzzer::WebOrigin(webPort), from)
                              : std::make_unique<TRawClient>(server.Port(), from);
                // The password is wrong on purpose. The expected 5 has to come from the server, so
                // it shows that the login was read, checked and answered; silence or a dropped
                // connection would not give it.
                QCOMPARE(probe->Login(QStringLiteral("gw01"), QStringLiteral("wrong")), 5);
            }
        }
        // Cut-off packets and false lengths leave unfinished input behind; after the whole run the
        // server's count must still be within its own limit.
        QVERIFY(server.Server().HeldChars() <= TChatServer::MaxHeldCharsTotal);
        qInfo("%d connections opened", fuzzer.Opened());
    }
};

QTEST_GUILESS_MAIN(TestFuzz)
#include "tst_fuzz_server.moc"
