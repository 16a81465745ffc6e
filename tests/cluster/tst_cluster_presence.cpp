// Users on different nodes of one cluster: presence, contact lists and additions, one live
// session per account, do-not-disturb, private messages and their pictures, forced logout, and
// department and system notices.

#include "ClusterFixture.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "uChatServer.h"

#include <QJsonArray>
#include <QtTest>

using namespace protocol;

namespace {

// Whether the contact `id` is online in a list text {"userlist":[...]}.
std::optional<bool> ListedOnline(const QString& listText, const QString& id) {
    // The first entry with the wanted id decides; ids are compared as exact text.
    for (const QJsonValue& v : wire::Array(wire::ParseObject(listText), QLatin1String("userlist")))
        if (wire::Str(v.toObject(), QLatin1String("userid")) == id)
            return wire::Bool(v.toObject(), QLatin1String("isonline"));
    // An absent contact stays distinct from an offline one. Compared with
    // std::optional<bool>(true), both fail, but the values differ.
    return std::nullopt;
}

QString Str(const std::optional<QJsonObject>& o, const char* key) {
    return o ? wire::Str(*o, QLatin1String(key)) : QStringLiteral("<none>");
}

} // namespace

// Each test function builds its own cluster first and its clients after it, so on return, or on an
// early failure, the clients are destroyed while the nodes still exist.
class TestClusterPresence : public QObject {
    Q_OBJECT

private slots:
    // A skip here keeps Qt Test from running the other functions, which could not build a cluster.
    void initTestCase() {
        if (const QString why = TClusterFixture::Unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void presenceAndListsAcrossNodes() {
        TClusterFixture cluster;
        TTestServer& a = cluster.Node();
        TTestServer& b = cluster.Node();
        TRawClient customer(a.Port());
        QCOMPARE(customer.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
        // B hears of a login on A with some delay, so this polls. Without it the expert could read
        // its contact list before B knows that kh01 is online.
        QTRY_VERIFY(b.Server().IsOnline(QStringLiteral("kh01")));
        {
            // The inner scope is the expert's session: the client is destroyed at the closing
            // brace, and that is the departure the customer waits for afterwards.
            TRawClient expert(b.Port());
            QCOMPARE(expert.Login(QStringLiteral("zj01"), TTestServer::Password), 0);
            // Read on B, with the customer on A.
            QCOMPARE(ListedOnline(Str(expert.LoginAnswer, "userlist"), QStringLiteral("kh01")),
                     std::optional<bool>(true));
            const auto online = customer.Wait(USER_STATE);
            QCOMPARE(Str(online, "userid"), QStringLiteral("zj01"));
            QVERIFY(wire::Bool(*online, QLatin1String("isonline")));
            // The presence key holds the name of the node with the session, here B, although the
            // customer that was told sits on A.
            QVERIFY(cluster.Ask({"GET", "vx:online:zj01"}).contains(b.Server().Cluster()->Node()));
        }
        const auto offline = customer.Wait(USER_STATE);
        QCOMPARE(Str(offline, "userid"), QStringLiteral("zj01"));
        QVERIFY(!wire::Bool(*offline, QLatin1String("isonline")));
        // Polled, since the key need not be gone yet when the offline notice arrives.
        QTRY_COMPARE(cluster.Ask({"EXISTS", "vx:online:zj01"}), QByteArray("0"));

        // A relation made while the expert is online: the customer's login on the other node
        // announces the customer to the expert.
        TRawClient other(a.Port());
        QCOMPARE(other.Login(QStringLiteral("zj02"), TTestServer::Password), 0);
        // The row goes straight into the database after zj02 has logged in, so the list zj02 got
        // at its login cannot have come from it.
        a.Dump(QStringLiteral(
            "INSERT INTO t_userrel (expertid, custid, GetSms) VALUES ('zj02', 'kh01', 0)"));
        customer.Socket().disconnectFromHost();
        // The old session must be gone in B's view as well. A new login that comes too early could
        // meet the first session still holding the account and be refused, as in
        // secondLoginOnAnotherNode.
        QTRY_VERIFY(!b.Server().IsOnline(QStringLiteral("kh01")));
        TRawClient again(b.Port());
        QCOMPARE(again.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
        const auto added = other.Wait(ADD_USER_TO_IM_LIST);
        QCOMPARE(Str(added, "userid"), QStringLiteral("kh01"));
    }

    // As on one node: a live first session keeps the account, a silent one is ended by the
    // second login.
    void secondLoginOnAnotherNode_data() {
        // The window is compared with the 300 ms for which the first session stays silent. The
        // error id is the second login's expected answer: 0 for accepted, 1 for refused.
        QTest::addColumn<int>("liveWindowMs");
        QTest::addColumn<int>("errorId");
        // 300 ms of silence is well within 15000 ms, so the first session counts as live and the
        // second login gets 1.
        QTest::newRow("first session live") << 15000 << 1;
        // 300 ms is more than 200 ms, so the first session counts as silent: the second login gets
        // 0 and the first client is disconnected.
        QTest::newRow("first session silent") << 200 << 0;
    }
    void secondLoginOnAnotherNode() {
        QFETCH(int, liveWindowMs);
        QFETCH(int, errorId);
        TClusterFixture cluster;
        // Only A, which holds the first session, gets the window. The two rows differ in nothing
        // else, so it is A's setting that decides a login made on B.
        TTestServer& a = cluster.Node([&](TServerSettings& s) { s.LiveWindowMs = liveWindowMs; });
        TTestServer& b = cluster.Node();
        TRawClient first(a.Port());
        QCOMPARE(first.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
        QTest::qWait(300); // the first session is silent for longer than a short live window
        TRawClient second(b.Port());
        QCOMPARE(second.Login(QStringLiteral("kh01"), TTestServer::Password), errorId);
        // A refused login must leave the first client connected, so that row expects false, and
        // its 500 ms is the time in which a wrong disconnect could show. The other row allows up
        // to 5 s for a disconnect that must come.
        QCOMPARE(first.WaitDisconnected(errorId == 0 ? 5000 : 500), errorId == 0);
        // The surviving session is on B after a takeover and on A after a refusal. Online is asked
        // of that node alone, while IsOnline must be true on both.
        TTestServer& holder = errorId == 0 ? b : a;
        QVERIFY(holder.Server().Online(QStringLiteral("kh01")));
        // After a takeover the key has to change from A's name to B's, and the end of the old
        // session must not remove it.
        QTRY_VERIFY(
            cluster.Ask({"GET", "vx:online:kh01"}).contains(holder.Server().Cluster()->Node()));
        QTRY_VERIFY(a.Server().IsOnline(QStringLiteral("kh01")) &&
                    b.Server().IsOnline(QStringLiteral("kh01")));
    }

    void doNotDisturbAcrossNodes() {
        TClusterFixture cluster;
        TTestServer& a = cluster.Node();
        TTestServer& b = cluster.Node();
        TRawClient customer(a.Port());
        QCOMPARE(customer.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
        {
            TRawClient expert(b.Port());
            QCOMPARE(expert.Login(QStringLiteral("zj01"), TTestServer::Password), 0);
            // The flag reaches the other node with the value sent: true from the expert on B
            // arrives as true at the customer on A.
            expert.Send(NO_DISTURB, wire::TJsonWriter().Add("allowdisturb", true).Text());
            const auto flag = customer.Wait(NO_DISTURB);
            QCOMPARE(Str(flag, "userid"), QStringLiteral("zj01"));
            QVERIFY(wire::Bool(*flag, QLatin1String("allowdisturb")));
            // Someone reading the list later on the other node is told too.
            TRawClient later(a.Port());
            // kh02 logs in after the change was announced, so what it is told comes from the flag
            // as it stands, not from that announcement.
            QCOMPARE(later.Login(QStringLiteral("kh02"), TTestServer::Password), 0);
            later.Send(IM_FRIEND_LIST, QStringLiteral("{}"));
            QVERIFY(later.Wait(IM_FRIEND_LIST));
            const auto told = later.Wait(NO_DISTURB);
            QCOMPARE(Str(told, "userid"), QStringLiteral("zj01"));
        }
        // Leaving clears the flag before the departure is told.
        const auto cleared = customer.Wait(NO_DISTURB);
        // Tests the optional before dereferencing it, so a missing message fails the test instead
        // of crashing it.
        QVERIFY(cleared && !wire::Bool(*cleared, QLatin1String("allowdisturb")));
        QVERIFY(customer.Wait(USER_STATE));
    }

    void privateTrafficAndForcedLogoutAcrossNodes() {
        TClusterFixture cluster;
        TTestServer& a = cluster.Node();
        TTestServer& b = cluster.Node();
        TTestServer& c = cluster.Node();
        // Both customers share A, while the expert and the service account each have a node of
        // their own, so every exchange below crosses nodes.
        TRawClient vip(a.Port()), plain(a.Port()), expert(b.Port()), service(c.Port());
        QCOMPARE(vip.Login(QStringLiteral("kh02"), TTestServer::Password), 0);
        QCOMPARE(plain.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
        QCOMPARE(expert.Login(QStringLiteral("zj01"), TTestServer::Password), 0);
        QCOMPARE(service.Login(QStringLiteral("kf01"), TTestServer::Password), 0);
        // The senders' nodes must know their targets first: A has to see zj01 before the messages,
        // and C has to see kh01 before the forced logout.
        QTRY_VERIFY(a.Server().IsOnline(QStringLiteral("zj01")) &&
                    c.Server().IsOnline(QStringLiteral("kh01")));
        // Both customers send the same kind of message to the same expert, so only the sender's
        // account can explain why one arrives and the other does not.
        for (TRawClient* from : {&vip, &plain})
            from->Send(IM_MESSAGE, wire::TJsonWriter()
                                       .Add("touser", "zj01")
                                       .Add("content", QStringLiteral("你好 from ") + from->UserId)
                                       .Text());
        const auto message = expert.Wait(IM_MESSAGE);
        QCOMPARE(Str(message, "fromuser"), QStringLiteral("kh02"));
        QCOMPARE(wire::Int(*message, QLatin1String("tousertype")), 2);
        QVERIFY(vip.Wait(IM_MESSAGE)); // the echo
        // The picture notice names its target in "touserid", where a message uses "touser".
        vip.Send(IM_IMAGE_UPLOAD_END,
                 wire::TJsonWriter().Add("touserid", "zj01").Add("md5filename", "abc.png").Text());
        QCOMPARE(Str(expert.Wait(IM_IMAGE_UPLOAD_END), "md5filename"), QStringLiteral("abc.png"));
        // A customer without VIP service does not reach an expert, whichever node it is on.
        QVERIFY(expert.Sync());
        // Zero although kh02's message did arrive: Wait has already taken that one out, so
        // anything counted here would be from kh01.
        QCOMPARE(expert.Count(IM_MESSAGE), 0);

        // The order is given on C for a session on A. The user gets the reason first and is
        // disconnected after it, and C then has to see the account offline too.
        service.Send(DISCONNECT_USER,
                     wire::TJsonWriter().Add("userid", "kh01").Add("reason", "维护").Text());
        QCOMPARE(Str(plain.Wait(DISCONNECT_USER), "reason"), QStringLiteral("维护"));
        QVERIFY(plain.WaitDisconnected());
        QTRY_VERIFY(!c.Server().IsOnline(QStringLiteral("kh01")));
    }

    void departmentAndSystemNoticesReachEveryNode() {
        TClusterFixture cluster;
        TTestServer& a = cluster.Node();
        TTestServer& b = cluster.Node();
        TRawClient service(a.Port()), customer(b.Port()), admin(b.Port());
        QCOMPARE(service.Login(QStringLiteral("kf01"), TTestServer::Password), 0);
        QCOMPARE(customer.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
        QCOMPARE(admin.Login(QStringLiteral("admin"), TTestServer::Password), 0);
        // Both notices carry roomid -1 and differ in type: 3 for the department's announcement, 99
        // for the system notice.
        auto notice = [](int type, const QString& content) {
            return wire::TJsonWriter()
                .Add("roomid", -1)
                .Add("noticetype", type)
                .Add("content", content)
                .Text();
        };
        service.Send(SEND_NOTICE, notice(3, QStringLiteral("部门公告")));
        // The sender is in the loop as well: a department notice also comes back to the one who
        // sent it.
        for (TRawClient* to : {&service, &customer})
            QCOMPARE(Str(to->Wait(SEND_NOTICE), "content"), QStringLiteral("部门公告"));
        admin.Send(SEND_NOTICE, notice(99, QStringLiteral("系统通知")));
        for (TRawClient* to : {&service, &customer})
            QCOMPARE(Str(to->Wait(SEND_NOTICE), "content"), QStringLiteral("系统通知"));
        // A department's announcement does not reach the administrator, as on one node.
        QVERIFY(admin.Sync());
        // Nothing was waited for on this client, so its notices are all still counted; a
        // department notice that got through would make it 2.
        QCOMPARE(admin.Count(SEND_NOTICE), 1); // its own system notice
    }
};

QTEST_GUILESS_MAIN(TestClusterPresence)
#include "tst_cluster_presence.moc"
