// Every packet declaration of the wire records: what the writer puts out, the lenient reader gets
// back with the same values (each field its own key, each type its own range), and the keys are
// the declared ones in the declared order.

#include "link/uWireRecords.h"

#include <QtTest>
#include <functional>

namespace {

// One packet through the writer and the reader: the fields as filled and as read back, each
// "key=value" in the declared order, and how many members the written object has.
struct TTrip {
    QStringList Sent;
    QStringList Got;
    // Minus one can't be an object's size, so a trip that never set it would fail the comparison
    // with the field count.
    qsizetype Members = -1;
};

// Gives every field a value of its own, unlike any default and at the edge of its type's range.
struct TFiller {
    // Counts fields across all overloads, so the number in a value is the field's position and two
    // swapped strings or numbers show up.
    int N = 0;
    // The slash, quote, line break and non-ASCII character send every string through the escaping.
    void operator()(const char*, QString& v) { v = QStringLiteral("值/\"%1\n").arg(++N); }
    void operator()(const char*, QString& v, wire::TEmbeddedJson) {
        // Valid JSON held as text, as this overload stands for strings that are JSON themselves;
        // the third field would get {\"list\":[3]}.
        v = QStringLiteral("{\"list\":[%1]}").arg(++N);
    }
    void operator()(const char*, int& v) { v = -1000 - ++N; }
    // The first field would get 1099511627777, which is too large for 32 bits and still exact as a
    // double.
    void operator()(const char*, qint64& v) { v = (qint64(1) << 40) + ++N; }
    // Above 2147483647, so a reader that goes through a signed int would return another number.
    void operator()(const char*, quint32& v) { v = 0xF0000000u + quint32(++N); }
    void operator()(const char*, bool& v) {
        // False is the default and would hide a lost member. The count still goes up, so the next
        // field keeps its position.
        v = true;
        ++N;
    }
    // Gives 1 to 3 and never 0: as the fourth field, 1 + 4 % 3 is 2.
    void operator()(const char*, TPlayType& v) { v = TPlayType(1 + ++N % 3); }
};

// Each field as "key=value", in the order visited.
struct TLister {
    QStringList Out;
    void Add(const char* k, const QString& v) { Out << QLatin1String(k) + QLatin1Char('=') + v; }
    void operator()(const char* k, const QString& v) { Add(k, v); }
    void operator()(const char* k, const QString& v, wire::TEmbeddedJson) { Add(k, v); }
    void operator()(const char* k, int v) { Add(k, QString::number(v)); }
    void operator()(const char* k, qint64 v) { Add(k, QString::number(v)); }
    void operator()(const char* k, quint32 v) { Add(k, QString::number(v)); }
    // False is listed as an empty value, so a lost flag reads \"key=\" against \"key=true\".
    void operator()(const char* k, bool v) { Add(k, v ? QStringLiteral("true") : QString()); }
    void operator()(const char* k, TPlayType v) { Add(k, QString::number(int(v))); }
};

// Fills the records through P's own field list, writes them, parses the text and reads it into new
// records. Both sides are then listed through the same field list, so members of a record that
// this packet doesn't declare are left out of the comparison.
template <typename P, typename... R> TTrip RoundTrip() {
    std::tuple<R...> sent;
    TFiller filler;
    std::apply([&](auto&... r) { P::Fields(r..., filler); }, sent);
    const QString text = std::apply([](const auto&... r) { return wire::Write<P>(r...); }, sent);
    const QJsonObject o = wire::ParseObject(text);
    // New records, not copies of the filled ones: a field that the reader skips keeps its default
    // and differs from what was sent.
    std::tuple<R...> got;
    std::apply([&](auto&... r) { wire::Read<P>(o, r...); }, got);
    TLister before, after;
    std::apply([&](const auto&... r) { P::Fields(r..., before); }, sent);
    std::apply([&](const auto&... r) { P::Fields(r..., after); }, got);
    // A JSON object holds each key once, so this counts distinct keys, not fields.
    return {before.Out, after.Out, o.size()};
}

} // namespace

// Lets Qt Test store the function in a data column. The macro has to stand at global scope, hence
// after the unnamed namespace is closed.
Q_DECLARE_METATYPE(std::function<TTrip()>)

class TestLinkRecords : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void keyOrder();
};

// Each row holds one instantiation of RoundTrip, called when the row runs. Nothing collects the
// declarations by itself: a new packet is tested only once it has a row here.
void TestLinkRecords::roundTrip_data() {
    QTest::addColumn<std::function<TTrip()>>("trip");
    using namespace wire;
    // The conversion is spelled out because the type of the value must be exactly the column's; a
    // bare function pointer would not match it.
    QTest::newRow("room message") << std::function<TTrip()>(RoundTrip<TRoomMessage, TMessageItem>);
    QTest::newRow("room message sent")
        << std::function<TTrip()>(RoundTrip<TSendRoomMessage, TMessageItem>);
    QTest::newRow("instruction") << std::function<TTrip()>(RoundTrip<TInstruction, TOrderItem>);
    QTest::newRow("instruction sent")
        << std::function<TTrip()>(RoundTrip<TSendInstruction, TOrderItem>);
    QTest::newRow("private message")
        << std::function<TTrip()>(RoundTrip<TPrivateMessage, TMessageItem>);
    QTest::newRow("private message sent")
        << std::function<TTrip()>(RoundTrip<TSendPrivateMessage, TMessageItem>);
    QTest::newRow("phone message")
        << std::function<TTrip()>(RoundTrip<TPhoneMessage, TPhoneMesItem>);
    QTest::newRow("phone message sent")
        << std::function<TTrip()>(RoundTrip<TSendPhoneMessage, TPhoneMesItem>);
    QTest::newRow("music") << std::function<TTrip()>(RoundTrip<TMusicCommand, TMusicItem>);
    QTest::newRow("music position")
        << std::function<TTrip()>(RoundTrip<TMusicPosition, TMusicItem>);
    QTest::newRow("music position sent")
        << std::function<TTrip()>(RoundTrip<TSendMusicPosition, TMusicItem>);
    QTest::newRow("connect") << std::function<TTrip()>(RoundTrip<TConnect, TMeInfo>);
    QTest::newRow("create room") << std::function<TTrip()>(RoundTrip<TCreateRoom, TRoomItem>);
    QTest::newRow("edit room") << std::function<TTrip()>(RoundTrip<TEditRoom, TRoomItem>);
    // With two records the order of the types must be that of the parameters of Fields(), TMeInfo
    // before TRoomItem.
    QTest::newRow("enter room") << std::function<TTrip()>(
        RoundTrip<TEnterRoom, TMeInfo, TRoomItem>);
    QTest::newRow("exit room") << std::function<TTrip()>(RoundTrip<TExitRoom, TMeInfo, TRoomItem>);
    QTest::newRow("exit notice") << std::function<TTrip()>(
        RoundTrip<TExitNotice, TMeInfo, TRoomItem>);
    QTest::newRow("room list entry")
        << std::function<TTrip()>(RoundTrip<TRoomListEntry, TRoomItem>);
    QTest::newRow("room created") << std::function<TTrip()>(RoundTrip<TRoomCreated, TRoomItem>);
    QTest::newRow("room edited") << std::function<TTrip()>(RoundTrip<TRoomEdited, TRoomItem>);
    QTest::newRow("room entered") << std::function<TTrip()>(
        RoundTrip<TRoomEntered, TMeInfo, TRoomItem>);
    QTest::newRow("login user") << std::function<TTrip()>(RoundTrip<TLoginUser, TMeInfo>);
    QTest::newRow("contact entry") << std::function<TTrip()>(RoundTrip<TContactEntry, TMeInfo>);
    QTest::newRow("user state") << std::function<TTrip()>(RoundTrip<TUserState, TMeInfo>);
    QTest::newRow("contact joined") << std::function<TTrip()>(RoundTrip<TContactJoined, TMeInfo>);
    QTest::newRow("shared file added")
        << std::function<TTrip()>(RoundTrip<TAddSharedFile, TFileItem>);
    QTest::newRow("shared file edited")
        << std::function<TTrip()>(RoundTrip<TEditSharedFile, TFileItem>);
    QTest::newRow("shared file info")
        << std::function<TTrip()>(RoundTrip<TSharedFileInfo, TFileItem>);
    QTest::newRow("shared file entry")
        << std::function<TTrip()>(RoundTrip<TSharedFileEntry, TFileItem>);
}

void TestLinkRecords::roundTrip() {
    QFETCH(std::function<TTrip()>, trip);
    const TTrip t = trip();
    // Without this an empty field list would pass, as two empty lists are equal.
    QVERIFY(!t.Sent.isEmpty());
    QCOMPARE(t.Got, t.Sent);
    // Each field has a key of its own: a repeated key would leave fewer members than fields.
    QCOMPARE(t.Members, t.Sent.size());
}

// The peers rely on the text itself: odd spellings and the order stay as they are.
void TestLinkRecords::keyOrder() {
    TMessageItem m;
    m.RoomID = 3;
    m.IsHistory = true;
    m.FontString = QStringLiteral("f");
    // Three fields are set; the others show that defaults are written out as \"\", 0 or false and
    // not left out, with no spaces between the members.
    QCOMPARE(wire::Write<wire::TRoomMessage>(m),
             QStringLiteral("{\"roomid\":3,\"deptid\":\"\",\"fromuser\":\"\",\"touser\":\"\","
                            "\"fromusertype\":0,\"fromuseribteach\":false,\"fromnickname\":\"\","
                            "\"tousertype\":0,\"createdate\":\"\",\"content\":\"\",\"font\":\"f\","
                            "\"imgdata\":\"\",\"isalone\":false,\"kuaixun\":\"\","
                            "\"goodstype\":\"\",\"Ishistory\":true}"));
    TRoomItem room;
    // The largest unsigned 32-bit value; written through a signed int it would come out as -1.
    room.ZelBeginTime = 0xFFFFFFFFu;
    QVERIFY(wire::Write<wire::TRoomListEntry>(room).contains(
        QLatin1String("\"zelbegintime\":4294967295,")));
    TMusicItem music;
    music.ToUser = QStringLiteral("u");
    music.Postion = 7;
    // One record under two declarations: here touser leads, while in TMusicPosition below it
    // stands near the end, just before postion.
    QVERIFY(wire::Write<wire::TSendMusicPosition>(music).startsWith(
        QLatin1String("{\"touser\":\"u\",\"roomid\":0,")));
    QVERIFY(wire::Write<wire::TMusicPosition>(music).endsWith(
        QLatin1String("\"isloop\":false,\"touser\":\"u\",\"postion\":7}")));
}

QTEST_GUILESS_MAIN(TestLinkRecords)
#include "tst_link_records.moc"
