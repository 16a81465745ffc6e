// Traffic that survives a restart of Redis and the death of a node: numbered room messages reach
// every member on every node once and in order, whether Redis kept its data or not (then from
// the database's history, with a word that something may be missing), and every private message
// reported as sent reaches its recipient once, who logs in again elsewhere after its node died.

#include "ClusterFixture.h"
#include "handlers/uRoomHandler.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "uChatServer.h"

#include <QtTest>
#include <map>

using namespace protocol;

namespace {

const QString Notice = QStringLiteral("系统提示");

QString Message(const QString& content) {
    return wire::TJsonWriter()
        .Add("roomid", 1)
        .Add("touser", "")
        .Add("content", content)
        .Add("font", "{}")
        .Add("isalone", false)
        .Text();
}

// The numbered messages a client got, in order, and how many notices of the system.
QStringList Numbered(const TRawClient& c, const QString& from, int* notices = nullptr) {
    QStringList out;
    for (const QJsonObject& m : c.Received(SEND_MES)) {
        if (wire::Str(m, QLatin1String("fromnickname")) == Notice && notices)
            ++*notices;
        if (wire::Str(m, QLatin1String("fromuser")) == from)
            out << wire::Str(m, QLatin1String("content"));
    }
    return out;
}

QStringList Private(const TRawClient& c, const QString& from) {
    QStringList out;
    for (const QJsonObject& m : c.Received(IM_MESSAGE))
        if (wire::Str(m, QLatin1String("fromuser")) == from)
            out << wire::Str(m, QLatin1String("content"));
    return out;
}

// Sends numbered packets every `intervalMs` until `count`.
class TNumberedSender {
public:
    TNumberedSender(TRawClient& from, int count, int intervalMs,
                    std::function<void(TRawClient&, int)> send) {
        FTimer.setInterval(intervalMs);
        QObject::connect(&FTimer, &QTimer::timeout, [this, &from, count, send] {
            send(from, FSent++);
            if (FSent == count)
                FTimer.stop();
        });
        FTimer.start();
    }
    int Sent() const { return FSent; }

private:
    QTimer FTimer;
    int FSent = 0;
};

} // namespace

class TestClusterCatchup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (const QString why = TClusterFixture::Unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void roomTrafficSurvivesARestartOfRedis_data() {
        QTest::addColumn<bool>("persistent");
        QTest::newRow("with its append-only file") << true;
        QTest::newRow("without its data: refilled from the history") << false;
    }
    void roomTrafficSurvivesARestartOfRedis() {
        QFETCH(bool, persistent);
        TClusterFixture cluster(persistent);
        // Numbered traffic faster than a sender may send.
        std::vector<TTestServer*> nodes{&cluster.Node(NoFloodLimits), &cluster.Node(NoFloodLimits),
                                        &cluster.Node(NoFloodLimits)};
        const QStringList ids{"zj01", "kh01", "kh02", "gw01"};
        std::map<QString, std::unique_ptr<TRawClient>> members;
        for (int i = 0; i < ids.size(); ++i) {
            auto& m = members[ids[i]];
            m = std::make_unique<TRawClient>(nodes[size_t(i) % 3]->Port());
            QVERIFY(m->JoinRoom(ids[i], 1));
            for (TTestServer* n : nodes)
                QTRY_COMPARE(int(n->Server().Rooms().Rooms().at(1).Users.Size()), i + 1);
        }
        for (auto& [id, m] : members)
            m->Clear();

        constexpr int Count = 150, KillAt = 40, BackAt = 90;
        TNumberedSender sender(*members["zj01"], Count, 10, [](TRawClient& c, int n) {
            c.Send(SEND_MES, Message(QStringLiteral("#%1").arg(n)));
        });
        QTRY_VERIFY(sender.Sent() >= KillAt);
        cluster.Redis().Kill();
        QTRY_VERIFY(sender.Sent() >= BackAt);
        QVERIFY(cluster.Redis().Start());
        QTRY_COMPARE(sender.Sent(), Count);

        QStringList expected;
        for (int n = 0; n < Count; ++n)
            expected << QStringLiteral("#%1").arg(n);
        for (auto& [id, m] : members) {
            QTRY_COMPARE_WITH_TIMEOUT(Numbered(*m, QStringLiteral("zj01")).size(), Count, 20000);
            QVERIFY(m->Sync());
            int notices = 0;
            QCOMPARE(Numbered(*m, QStringLiteral("zj01"), &notices), expected);
            // Only a refill may have missed something, and says so.
            QCOMPARE(notices > 0, !persistent);
        }
    }

    void privateMessagesSurviveTheRecipientsNode() {
        TClusterFixture cluster;
        TTestServer& a = cluster.Node(NoFloodLimits);
        TTestServer& c = cluster.Node(NoFloodLimits);
        const int port = cluster.NodeProcess();
        QVERIFY(port != 0);
        TRawClient vip(a.Port());
        auto doomed = std::make_unique<TRawClient>(quint16(port));
        QCOMPARE(vip.Login(QStringLiteral("kh02"), TTestServer::Password), 0);
        QCOMPARE(doomed->Login(QStringLiteral("zj01"), TTestServer::Password), 0);
        QTRY_VERIFY(a.Server().IsOnline(QStringLiteral("zj01")));

        constexpr int Count = 250, KillAt = 40;
        TNumberedSender sender(vip, Count, 20, [](TRawClient& from, int n) {
            from.Send(IM_MESSAGE, wire::TJsonWriter()
                                      .Add("touser", "zj01")
                                      .Add("content", QStringLiteral("#%1").arg(n))
                                      .Text());
        });
        QTRY_VERIFY(sender.Sent() >= KillAt);
        cluster.KillProcess();
        const int killedAt = sender.Sent();
        TRawClient again(c.Port());
        QCOMPARE(again.Login(QStringLiteral("zj01"), TTestServer::Password), 0);
        QTRY_COMPARE_WITH_TIMEOUT(sender.Sent(), Count, 20000);
        // Whatever still waits for an answer has it by then.
        QTest::qWait(c.Server().Cluster()->DeliveryMs() + 1000);
        QVERIFY(vip.Sync());

        QStringList arrived = Private(*doomed, QStringLiteral("kh02"));
        arrived += Private(again, QStringLiteral("kh02"));
        const QSet<QString> arrivedSet(arrived.begin(), arrived.end());
        QCOMPARE(arrivedSet.size(), arrived.size()); // nothing twice
        const QStringList sent = Private(vip, QStringLiteral("kh02"));
        QVERIFY(!sent.isEmpty());
        for (const QString& m : sent)
            QVERIFY2(arrivedSet.contains(m), qPrintable(m + QStringLiteral(" echoed, never came")));
        for (const QJsonObject& u : vip.Received(IM_UNDELIVERED))
            QVERIFY(!arrivedSet.contains(wire::Str(u, QLatin1String("content"))));
        // What was accepted while the recipient was nowhere came with its next login.
        const bool afterKill = std::any_of(arrived.begin(), arrived.end(), [&](const QString& m) {
            return m.mid(1).toInt() >= killedAt &&
                   Private(again, QStringLiteral("kh02")).contains(m);
        });
        QVERIFY(afterKill);
    }
};

QTEST_GUILESS_MAIN(TestClusterCatchup)
#include "tst_cluster_catchup.moc"
