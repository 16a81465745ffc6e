// Contact lists by role, presence to those whose list holds the user, additions and the
// do-not-disturb relay.

#include "TestServer.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "uChatServer.h"

#include <QJsonArray>
#include <QtTest>

using namespace protocol;

namespace {

QStringList Ids(const QString& listText) {
    QStringList ids;
    for (const QJsonValue& v : wire::Array(wire::ParseObject(listText), QLatin1String("userlist")))
        ids << wire::Str(v.toObject(), QLatin1String("userid"));
    ids.sort();
    return ids;
}

} // namespace

class TestContacts : public QObject {
    Q_OBJECT

private slots:
    void listsByRole_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("contacts");
        QTest::newRow("administrator") << "admin" << QStringList{"gw01", "kf01", "kh01", "kh02",
                                                                 "kh03", "kh04", "zj01", "zj02"};
        QTest::newRow("customer service")
            << "kf01" << QStringList{"gw01", "kh01", "kh02", "kh03", "kh04", "zj01", "zj02"};
        QTest::newRow("customer, one expert") << "kh01" << QStringList{"gw01", "kf01", "zj01"};
        QTest::newRow("customer, two experts")
            << "kh02" << QStringList{"gw01", "kf01", "zj01", "zj02"};
        QTest::newRow("expert") << "zj01" << QStringList{"gw01", "kf01", "kh01", "kh02", "zj02"};
        QTest::newRow("other expert") << "zj02" << QStringList{"gw01", "kf01", "kh02", "zj01"};
        QTest::newRow("adviser") << "gw01" << QStringList{"kf01", "kh01", "kh02", "kh03",
                                                          "kh04", "zj01", "zj02"};
    }

    void listsByRole() {
        QFETCH(QString, user);
        QFETCH(QStringList, contacts);
        TTestServer server;
        TRawClient client(server.Port());
        QCOMPARE(client.Login(user, TTestServer::Password), 0);
        QCOMPARE(Ids(wire::Str(client.LoginAnswer, QLatin1String("userlist"))), contacts);
        client.Send(IM_FRIEND_LIST, wire::TJsonWriter().Add("userid", user).Text());
        const auto answer = client.Wait(IM_FRIEND_LIST);
        QVERIFY(answer);
        QCOMPARE(Ids(wire::Str(*answer, QLatin1String("friendlist"))), contacts);
    }

    void presenceReachesOnlyThoseWhoListTheUser() {
        TTestServer server;
        TRawClient service(server.Port()), expert(server.Port()), other(server.Port());
        QCOMPARE(service.Login(QStringLiteral("kf01"), TTestServer::Password), 0);
        QCOMPARE(expert.Login(QStringLiteral("zj01"), TTestServer::Password), 0);
        QCOMPARE(other.Login(QStringLiteral("zj02"), TTestServer::Password), 0);
        service.Clear();
        expert.Clear();
        other.Clear();
        {
            TRawClient customer(server.Port());
            QCOMPARE(customer.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
            for (TRawClient* watcher : {&service, &expert}) {
                const auto online = watcher->Wait(USER_STATE);
                QVERIFY(online);
                QCOMPARE(wire::Str(*online, QLatin1String("userid")), QStringLiteral("kh01"));
                QVERIFY(wire::Bool(*online, QLatin1String("isonline")));
            }
            // The customer's own list shows who is online.
            const QJsonArray list = wire::Array(
                wire::ParseObject(wire::Str(customer.LoginAnswer, QLatin1String("userlist"))),
                QLatin1String("userlist"));
            for (const QJsonValue& v : list)
                QCOMPARE(wire::Bool(v.toObject(), QLatin1String("isonline")),
                         wire::Str(v.toObject(), QLatin1String("userid")) != QLatin1String("gw01"));
            customer.Send(NO_DISTURB, wire::TJsonWriter().Add("allowdisturb", false).Text());
            const auto flag = service.Wait(NO_DISTURB);
            QVERIFY(flag);
            QCOMPARE(wire::Str(*flag, QLatin1String("userid")), QStringLiteral("kh01"));
        }
        const auto offline = service.Wait(USER_STATE);
        QVERIFY(offline);
        QVERIFY(!wire::Bool(*offline, QLatin1String("isonline")));
        QVERIFY(expert.Wait(USER_STATE));
        QVERIFY(other.Sync());
        QCOMPARE(other.Count(USER_STATE), 0);
        QCOMPARE(other.Count(NO_DISTURB), 0);
    }

    void aNewRelationIsAnnouncedAsAnAddition() {
        TTestServer server;
        TRawClient expert(server.Port());
        QCOMPARE(expert.Login(QStringLiteral("zj02"), TTestServer::Password), 0);
        server.Dump(QStringLiteral(
            "INSERT INTO t_userrel (expertid, custid, GetSms) VALUES ('zj02', 'kh01', 0)"));
        TRawClient customer(server.Port());
        QCOMPARE(customer.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
        const auto added = expert.Wait(ADD_USER_TO_IM_LIST);
        QVERIFY(added);
        QCOMPARE(wire::Str(*added, QLatin1String("userid")), QStringLiteral("kh01"));
        QCOMPARE(expert.Count(USER_STATE), 0);
    }

    void subscriptionsNeedARelation() {
        TTestServer server;
        TRawClient customer(server.Port());
        QCOMPARE(customer.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
        customer.Send(GET_CMD_CMS,
                      wire::TJsonWriter().Add("expertid", "zj01").Add("isgetcms", true).Text());
        auto answer = customer.Wait(GET_CMD_CMS);
        QVERIFY(answer && wire::Bool(*answer, QLatin1String("ok")));
        QCOMPARE(server.Dump(QStringLiteral(
                     "SELECT GetSms FROM t_userrel WHERE expertid = 'zj01' AND custid = 'kh01'")),
                 QStringLiteral("1"));
        customer.Send(GET_CMD_CMS,
                      wire::TJsonWriter().Add("expertid", "zj02").Add("isgetcms", true).Text());
        answer = customer.Wait(GET_CMD_CMS);
        QVERIFY(answer && !wire::Bool(*answer, QLatin1String("ok")));
    }
};

QTEST_GUILESS_MAIN(TestContacts)
#include "tst_server_contacts.moc"
