// The server's building blocks on their own: the turns and bounds of the login queue, the log
// limiter, the room user list kept as wire bytes and the signed tokens.

#include "handlers/uLoginQueue.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "net/uChatSession.h"
#include "net/uLogLimiter.h"
#include "net/uPoller.h"
#include "uChatServer.h"
#include "uRoomUserList.h"
#include "uSignedToken.h"

#include <QtTest>
#include <algorithm>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Tests four parts without a listening server: the login queue, the log limiter, the room user
// list and the signed tokens. The queue gets sessions over socket pairs whose peer address is
// simply assigned, and since its checks are plain callbacks, a test decides itself when one ends
// by calling Finished(). The limiter is given bare addresses. The user list is compared after each
// change with a packet written anew by Expected(), so any difference in order, escaping or
// separators shows.
TPeerAddress Address(quint64 n) {
    TPeerAddress a;
    a.Lo = n;
    return a;
}

// Sessions over socket pairs, each claiming the address it is given.
class TSessions {
public:
    // The session gets one end of the pair and the other stays open here, so that the link does
    // not look closed by its peer. The address is set by hand because a local socket pair has none
    // to tell sessions apart by.
    TChatSession* Make(quint64 address) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
            qFatal("socketpair");
        FPeers.push_back(fds[1]);
        auto* s = new TChatSession(fds[0], FPoller, &FOwner);
        s->Peer = Address(address);
        return s;
    }
    ~TSessions() {
        for (int fd : FPeers)
            ::close(fd);
    }

private:
    // Declared before FOwner and so destroyed after it: the sessions, which are handed this
    // poller, go with their owner while the poller still exists.
    TPoller FPoller;
    QObject FOwner;
    std::vector<int> FPeers;
};

TAccount Member(const char* id, const QString& name, int type) {
    TAccount a;
    a.OperID = QLatin1String(id);
    a.OperName = name;
    a.Type = type;
    // Type 2 is the one listed as not male, so the lists compared below contain both values of the
    // sex field.
    a.Male = type != 2;
    return a;
}

// The 10011 answer as a list built from scratch gives it.
QByteArray Expected(int roomId, const std::vector<TAccount>& members) {
    // Goes through the general JSON writers and not through TRoomUserList, which makes it an
    // independent reference. The fields must stay in this order, because the packets are compared
    // as bytes.
    wire::TJsonArrayWriter users;
    for (const TAccount& m : members)
        users.AddRaw(wire::TJsonWriter()
                         .Add("userid", m.OperID)
                         .Add("usertype", m.Type)
                         .Add("sex", m.WireSex())
                         .Add("username", m.OperName)
                         .Text());
    return TChatServer::Encode(
        protocol::ROOM_USER_LIST,
        wire::TJsonWriter()
            .Add("ok", true)
            .Add("roomid", roomId)
            .Add("data", wire::TJsonWriter().AddRaw("userlist", users.Text()).Text())
            .Text());
}

} // namespace

class TestParts : public QObject {
    Q_OBJECT

private slots:
    void loginChecksTakeTurnsByAddress() {
        TSessions sessions;
        // The arguments are the checks running at once, the places per address and the places in
        // all. One running check makes the starting order fully predictable, and the other two are
        // too large to matter here.
        TLoginQueue queue(1, 8, 64);
        QStringList started;
        std::vector<quint64> from;
        auto push = [&](quint64 address, const QString& label) {
            // The address and label are captured by value, since most of the callbacks run only
            // after push has returned and its parameters are gone.
            QVERIFY(queue.Push(sessions.Make(address), [&, address, label] {
                started << label;
                from.push_back(address);
            }));
        };
        for (const char* label : {"a1", "a2", "a3", "a4"})
            push(1, label);
        push(2, "b1");
        push(3, "c1");
        push(3, "c2");
        // Finished() starts the next check before it returns, and that check adds its address to
        // from, so the entry for the next round is there in time. Six endings after the first
        // start make all seven checks run.
        for (size_t i = 0; i < 6; ++i)
            queue.Finished(Address(from.at(i)));
        // One check of the flooding address, then everyone else's turn.
        QCOMPARE(started, QStringList({"a1", "a2", "b1", "c1", "a3", "c2", "a4"}));
    }

    void loginChecksAreBounded() {
        TSessions sessions;
        // One running, 2 per address, 3 in all. The running check counts too: one running and one
        // waiting fill address 1, and the check of address 2 brings the total to 3, which leaves
        // no place for address 3.
        TLoginQueue queue(1, 2, 3);
        auto push = [&](quint64 address) { return queue.Push(sessions.Make(address), [] {}); };
        QVERIFY(push(1));
        QVERIFY(push(1));
        QVERIFY(!push(1)); // the address is full
        QVERIFY(push(2));
        QVERIFY(!push(3)); // the queue is full
        QCOMPARE(queue.Running(), 1);
        QCOMPARE(queue.Waiting(), 2);
    }

    // With one check running, the other two have to wait. One is taken out by Cancel(), and the
    // other is passed over when its turn comes because its session is closing, so the counter
    // stays at 1 and nothing is left waiting.
    void checksOfClosedLinksCostNothing() {
        TSessions sessions;
        TLoginQueue queue(1, 2, 8);
        int started = 0;
        TChatSession* running = sessions.Make(1);
        TChatSession* cancelled = sessions.Make(1);
        TChatSession* closing = sessions.Make(2);
        for (TChatSession* s : {running, cancelled, closing})
            QVERIFY(queue.Push(s, [&started] { ++started; }));
        queue.Cancel(cancelled); // its connection closed while it waited
        closing->Drop();         // closing, not yet closed
        queue.Finished(running->Peer);
        QCOMPARE(started, 1);
        QCOMPARE(queue.Waiting() + queue.Running(), 0);
        // The address has its room back.
        QVERIFY(queue.Push(sessions.Make(1), [] {}));
        QVERIFY(queue.Push(sessions.Make(1), [] {}));
    }

    void logEntriesAreLimitedPerAddressAndInTotal() {
        // Two entries per address, three in all, in windows of 100 ms. Address 1 uses up its two,
        // address 2 takes the third, and after that even address 2, with one entry of its own
        // left, is refused.
        TLogLimiter limiter(2, 3, 100);
        // Starts at -1 so that the 0 expected below has to come from Allow().
        int skipped = -1;
        QVERIFY(limiter.Allow(Address(1), &skipped));
        QCOMPARE(skipped, 0);
        QVERIFY(limiter.Allow(Address(1), &skipped));
        QVERIFY(!limiter.Allow(Address(1), &skipped));
        QVERIFY(limiter.Allow(Address(2), &skipped));
        // The entry let through reports how many were refused before it, whatever their address:
        // here the one of address 1.
        QCOMPARE(skipped, 1);
        QVERIFY(!limiter.Allow(Address(3), &skipped));
        QVERIFY(!limiter.Allow(Address(2), &skipped));
        QTest::qWait(150); // a new window
        QVERIFY(limiter.Allow(Address(1), &skipped));
        // The refusals of addresses 3 and 2 in the old window. The one reported earlier is not
        // counted again.
        QCOMPARE(skipped, 2);
    }

    // Every order of four entries, then two departures in every order: after each step the list
    // is byte for byte the one built from scratch.
    void userListFollowsEntriesAndDepartures() {
        const std::vector<TAccount> all{Member("zj01", QStringLiteral("王专家"), 2),
                                        Member("kh01", QStringLiteral("客户\"张/三\\"), 1),
                                        Member("kf01", QStringLiteral("客服"), 3),
                                        Member("GW01", QStringLiteral("顾问"), 4)};
        // Must start in ascending order, because next_permutation stops after the last arrangement
        // and would leave out those before the starting one.
        std::vector<int> order{0, 1, 2, 3};
        int cases = 0;
        do {
            for (int first = 0; first < 4; ++first)
                for (int second = 0; second < 4; ++second) {
                    if (first == second)
                        continue;
                    TRoomUserList list;
                    std::vector<TAccount> members;
                    // An empty list must give a complete packet as well.
                    QCOMPARE(list.Packet(7), Expected(7, members));
                    for (int i : order) {
                        list.Add(all[size_t(i)]);
                        members.push_back(all[size_t(i)]);
                        // Asking for the packet after every single step also catches bytes kept
                        // from before the change.
                        QCOMPARE(list.Packet(7), Expected(7, members));
                    }
                    for (int leaver : {first, second}) {
                        // Always finds an entry, as all four members were added and the two
                        // leavers differ.
                        const auto it =
                            std::find_if(members.begin(), members.end(), [&](const TAccount& m) {
                                return m.OperID == all[size_t(leaver)].OperID;
                            });
                        // Removal takes the id in lower case even when it was listed in capitals,
                        // as GW01 was.
                        QVERIFY(list.Remove(it->OperID.toLower()));
                        QVERIFY(!list.Contains(it->OperID));
                        members.erase(it);
                        QCOMPARE(list.Packet(7), Expected(7, members));
                    }
                    ++cases;
                }
        } while (std::next_permutation(order.begin(), order.end()));
        // 24 orders times 12 pairs of different leavers make 288, which guards against loops that
        // skip cases unnoticed.
        QCOMPARE(cases, 24 * 12);
    }

    // A member listed again (another session of the account, seen from another node) has one
    // part, the newest, at the end; a departure of someone not listed changes nothing.
    void userListHoldsEachMemberOnce() {
        TRoomUserList list;
        const TAccount expert = Member("zj01", QStringLiteral("王专家"), 2);
        const TAccount customer = Member("kh01", QStringLiteral("客户"), 1);
        // The same account as the expert, with its id in capitals and a new name, so it must
        // replace the first entry and not stand beside it.
        TAccount renamed = Member("ZJ01", QStringLiteral("王老师"), 2);
        list.Add(expert);
        list.Add(customer);
        list.Add(renamed);
        QCOMPARE(list.Packet(3), Expected(3, {customer, renamed}));
        QVERIFY(!list.Remove(QStringLiteral("gw01")));
        QCOMPARE(list.Find(QStringLiteral("zj01"))->OperName, QStringLiteral("王老师"));
        QCOMPARE(list.Size(), size_t(2));
    }
    void signedTokensServeOnePurposeSubjectAndTime_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<bool>("accepted");
        const QByteArray key("k1");
        QTest::newRow("as made") << key << "ftp"
                                 << "kh01" << qint64(1000) << true;
        // The token expires at 2000 and that second itself still counts; 2001 is the first that is
        // refused.
        QTest::newRow("at expiry") << key << "ftp"
                                   << "kh01" << qint64(2000) << true;
        QTest::newRow("expired") << key << "ftp"
                                 << "kh01" << qint64(2001) << false;
        QTest::newRow("other key") << QByteArray("k2") << "ftp"
                                   << "kh01" << qint64(1000) << false;
        QTest::newRow("no key") << QByteArray() << "ftp"
                                << "kh01" << qint64(1000) << false;
        QTest::newRow("other purpose") << key << "file"
                                       << "kh01" << qint64(1000) << false;
        QTest::newRow("other subject") << key << "ftp"
                                       << "kh02" << qint64(1000) << false;
    }
    void signedTokensServeOnePurposeSubjectAndTime() {
        QFETCH(QByteArray, key);
        QFETCH(QString, purpose);
        QFETCH(QString, subject);
        QFETCH(qint64, now);
        QFETCH(bool, accepted);
        // Made the same way for every row. The rows change only what Check() is given, so each
        // refusal has a single cause.
        const QString token =
            signedtoken::Make("k1", QStringLiteral("ftp"), QStringLiteral("kh01"), 2000);
        QCOMPARE(signedtoken::Check(key, purpose, subject, token, now), accepted);
    }
    void signedTokensRefuseTampering() {
        const QString token =
            signedtoken::Make("k1", QStringLiteral("ftp"), QStringLiteral("kh01"), 2000);
        // Puts a later expiry in front of the first dot and keeps the rest, so the signature no
        // longer matches the time it covers.
        const QString later = QStringLiteral("9000") + token.mid(token.indexOf(QLatin1Char('.')));
        // The time passed is 0, well before the expiry, so a refusal can only come from the
        // altered token and not from its age.
        for (const QString& forged : {later, token.left(token.size() - 1), QString(), token.mid(4),
                                      QStringLiteral("x.") + token})
            QVERIFY2(
                !signedtoken::Check("k1", QStringLiteral("ftp"), QStringLiteral("kh01"), forged, 0),
                qPrintable(forged));
        QCOMPARE(signedtoken::RandomKey().size(), 32);
        QVERIFY(signedtoken::RandomKey() != signedtoken::RandomKey());
    }
};

QTEST_GUILESS_MAIN(TestParts)
#include "tst_server_parts.moc"
