// The Redis connection of the cluster against a real redis-server: replies of every kind,
// binary-safe values, published messages in order, and what a restarted or frozen Redis does to
// replies, subscriptions and the connection.

#include "LocalServices.h"
#include "cluster/uRedisClient.h"

#include <QtTest>
#include <csignal>

namespace {

struct TRedisClients {
    explicit TRedisClients(const TRedisProcess& redis) {
        // A user with every right: these are the client's commands, not only the nodes'.
        Commands = std::make_unique<TRedisClient>(redis.Inspector());
        Listener = std::make_unique<TRedisClient>(redis.Inspector());
        for (TRedisClient* c : {Commands.get(), Listener.get()}) {
            c->ReconnectMs = 100;
            c->PingTimeoutMs = 800;
            c->OnDisconnected = [this](const QString&) { ++Losses; };
        }
        Listener->OnMessage = [this](const QByteArray& channel, const QByteArray& message) {
            Messages << channel + '=' + message;
        };
        Listener->PSubscribe("p:*");
        Listener->Subscribe("c1");
        Commands->Start();
        Listener->Start();
    }
    bool BothUp() const { return Commands->IsConnected() && Listener->IsConnected(); }
    // The reply to a command, waited for.
    std::optional<TRedisReply> Ask(const QList<QByteArray>& args) {
        std::optional<TRedisReply> out;
        bool answered = false;
        if (!Commands->Command(args, [&](const TRedisReply* r) {
                answered = true;
                if (r)
                    out = *r;
            }))
            return std::nullopt;
        (void)QTest::qWaitFor([&] { return answered; }, 5000);
        return out;
    }

    std::unique_ptr<TRedisClient> Commands;
    std::unique_ptr<TRedisClient> Listener;
    QByteArrayList Messages;
    int Losses = 0;
};

} // namespace

class TestClusterRedis : public QObject {
    Q_OBJECT

private:
    // One server serves all test functions, so keys written by one test or data row are still
    // there for the next.
    std::unique_ptr<TRedisProcess> FRedis;

private slots:
    void initTestCase() {
        FRedis = std::make_unique<TRedisProcess>();
        // A machine without redis-server skips the tests, but a server that is present and does
        // not start fails them.
        if (FRedis->Missing())
            QSKIP(qPrintable(TRedisProcess::MissingText()));
        QVERIFY2(FRedis->Ok(), qPrintable(FRedis->Error()));
    }

    void repliesOfEveryKind_data() {
        QTest::addColumn<QByteArrayList>("command");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("number");
        const QByteArray binary("a\0b\tc\n\xff", 8);
        QTest::newRow("status") << QByteArrayList{"SET", "k1", binary} << int(TRedisReply::Status)
                                << QByteArray("OK") << qint64(0);
        QTest::newRow("binary string")
            << QByteArrayList{"GET", "k1"} << int(TRedisReply::String) << binary << qint64(0);
        QTest::newRow("nil") << QByteArrayList{"GET", "missing"} << int(TRedisReply::Nil)
                             << QByteArray() << qint64(0);
        QTest::newRow("integer") << QByteArrayList{"INCRBY", "n", "41"} << int(TRedisReply::Integer)
                                 << QByteArray() << qint64(41);
        QTest::newRow("error") << QByteArrayList{"INCR", "k1"} << int(TRedisReply::Error)
                               << QByteArray("ERR value is not an integer or out of range")
                               << qint64(0);
    }
    void repliesOfEveryKind() {
        QFETCH(QByteArrayList, command);
        QFETCH(int, kind);
        QFETCH(QByteArray, text);
        QFETCH(qint64, number);
        TRedisClients c(*FRedis);
        QTRY_VERIFY(c.BothUp());
        const auto reply = c.Ask(command);
        QVERIFY(reply);
        QCOMPARE(int(reply->Kind), kind);
        QCOMPARE(reply->Text, text);
        QCOMPARE(reply->Number, number);
    }

    void arraysNestTheirItems() {
        TRedisClients c(*FRedis);
        QTRY_VERIFY(c.BothUp());
        c.Ask({"DEL", "h"});
        c.Ask({"RPUSH", "h", "x", "y"});
        const auto reply =
            c.Ask({"EVAL", "return {1, redis.call('LRANGE', KEYS[1], 0, -1)}", "1", "h"});
        QVERIFY(reply);
        QCOMPARE(int(reply->Kind), int(TRedisReply::Array));
        QCOMPARE(reply->Items.size(), 2);
        QCOMPARE(reply->Items[0].Number, qint64(1));
        QCOMPARE(reply->Items[1].Items.size(), 2);
        QCOMPARE(reply->Items[1].Items[1].Text, QByteArray("y"));
    }

    void publishedMessagesArriveInOrderByChannelAndPattern() {
        TRedisClients c(*FRedis);
        QTRY_VERIFY(c.BothUp());
        for (const char* channel : {"c1", "p:x", "other", "p:y", "c1"})
            c.Commands->Command({"PUBLISH", channel, QByteArray("m") + channel});
        QTRY_COMPARE(c.Messages, (QByteArrayList{"c1=mc1", "p:x=mp:x", "p:y=mp:y", "c1=mc1"}));
        c.Listener->Unsubscribe("c1");
        c.Listener->Subscribe("c2");
        c.Messages.clear();
        QTest::qWait(100); // the subscription changes are on their way before the next publish
        for (const char* channel : {"c1", "c2"})
            c.Commands->Command({"PUBLISH", channel, "after"});
        QTRY_COMPARE(c.Messages, QByteArrayList{"c2=after"});
    }

    // A Redis that ends loses what it held: awaited replies get nullptr, both connections come
    // back, the subscriptions with them.
    void aRestartedRedisIsReconnectedWithItsSubscriptions() {
        TRedisClients c(*FRedis);
        QTRY_VERIFY(c.BothUp());
        bool gotNull = false;
        // BLPOP holds its reply until the server goes.
        QVERIFY(c.Commands->Command({"BLPOP", "never", "0"},
                                    [&](const TRedisReply* r) { gotNull = !r; }));
        QTest::qWait(50);
        FRedis->Kill();
        QTRY_VERIFY(gotNull);
        QTRY_COMPARE(c.Losses, 2);
        QVERIFY(!c.Commands->Command({"PING"}));
        QVERIFY(FRedis->Start());
        QTRY_VERIFY_WITH_TIMEOUT(c.BothUp(), 10000);
        c.Commands->Command({"PUBLISH", "p:back", "1"});
        QTRY_COMPARE(c.Messages, QByteArrayList{"p:back=1"});
    }

    // A frozen Redis keeps the connection open but answers nothing: after PingTimeoutMs the
    // command connection counts it as lost (and a listener that hears nothing for its
    // SilenceTimeoutMs too), and both are taken back once it thaws.
    void aRedisThatStopsAnsweringCountsAsLost() {
        TRedisClients c(*FRedis);
        c.Listener->SilenceTimeoutMs = 800;
        QTRY_VERIFY(c.BothUp());
        ::kill(static_cast<pid_t>(FRedis->ProcessId()), SIGSTOP);
        QTRY_VERIFY_WITH_TIMEOUT(c.Losses == 2, 5000);
        ::kill(static_cast<pid_t>(FRedis->ProcessId()), SIGCONT);
        QTRY_VERIFY_WITH_TIMEOUT(c.BothUp(), 10000);
    }
};

QTEST_GUILESS_MAIN(TestClusterRedis)
#include "tst_cluster_redis.moc"
