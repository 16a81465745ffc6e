// Contact lists by role, presence to those whose list holds the user, additions, the
// do-not-disturb state, private messages and department announcements.

#include "TestServer.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "uChatServer.h"

#include <QJsonArray>
#include <QtTest>
#include <memory>

using namespace protocol;

namespace {

// Takes the contact list as JSON text, an object whose "userlist" array holds one object per
// contact, and returns the ids sorted. The server's order therefore does not matter, but expected
// lists must be written in sorted order.
QStringList Ids(const QString& listText) {
    QStringList ids;
    for (const QJsonValue& v : wire::Array(wire::ParseObject(listText), QLatin1String("userlist")))
        ids << wire::Str(v.toObject(), QLatin1String("userid"));
    ids.sort();
    return ids;
}

} // namespace

// Each test function starts its own TTestServer, and so does each row of a data-driven one, so
// relations or notices changed in one test are not carried into the next.
class TestContacts : public QObject {
    Q_OBJECT

private slots:
    // The rows fix who sees whom. Nobody lists himself, and the administrator appears on no one
    // else's list. Customers see the adviser, customer service and their related experts, but no
    // other customer. Experts see their colleagues and their own customers.
    void listsByRole_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("contacts");
        QTest::newRow("administrator") << "admin" << QStringList{"gw01", "kf01", "kh01", "kh02",
                                                                 "kh03", "kh04", "zj01", "zj02"};
        QTest::newRow("customer service")
            << "kf01" << QStringList{"gw01", "kh01", "kh02", "kh03", "kh04", "zj01", "zj02"};
        QTest::newRow("customer, one expert") << "kh01" << QStringList{"gw01", "kf01", "zj01"};
        // kh02 is related to both experts and kh01 to zj01 alone, which is why kh02 is on both
        // expert rows below and kh01 on just one. Later tests rely on this difference.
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
        // The list travels by two routes, inside the login answer as "userlist" and on request as
        // "friendlist". Both must give the same contacts.
        QCOMPARE(Ids(wire::Str(client.LoginAnswer, QLatin1String("userlist"))), contacts);
        client.Send(IM_FRIEND_LIST, wire::TJsonWriter().Add("userid", user).Text());
        const auto answer = client.Wait(IM_FRIEND_LIST);
        QVERIFY(answer);
        QCOMPARE(Ids(wire::Str(*answer, QLatin1String("friendlist"))), contacts);
    }

    // Three watchers are online before kh01 comes and goes. kf01 and zj01 have kh01 on their lists
    // and must hear of it; zj02 does not and must hear nothing.
    void presenceReachesOnlyThoseWhoListTheUser() {
        TTestServer server;
        TRawClient service(server.Port()), expert(server.Port()), other(server.Port());
        QCOMPARE(service.Login(QStringLiteral("kf01"), TTestServer::Password), 0);
        QCOMPARE(expert.Login(QStringLiteral("zj01"), TTestServer::Password), 0);
        QCOMPARE(other.Login(QStringLiteral("zj02"), TTestServer::Password), 0);
        // The three watchers are on each other's lists, so their own logins can cause presence
        // packets. Those must be out of the way before the packets about kh01 are looked at.
        service.Clear();
        expert.Clear();
        other.Clear();
        {
            // Lives only inside these braces. Its destruction closes the connection, and that is
            // what brings the offline packet checked after them.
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
            // kh01 lists gw01, kf01 and zj01. Of these only gw01 has not logged in, so its flag
            // alone must be false.
            for (const QJsonValue& v : list)
                QCOMPARE(wire::Bool(v.toObject(), QLatin1String("isonline")),
                         wire::Str(v.toObject(), QLatin1String("userid")) != QLatin1String("gw01"));
            // The flag is passed on even though false is what a fresh session already has, so
            // watchers get a packet for the request and not just for a change.
            customer.Send(NO_DISTURB, wire::TJsonWriter().Add("allowdisturb", false).Text());
            const auto flag = service.Wait(NO_DISTURB);
            QVERIFY(flag);
            QCOMPARE(wire::Str(*flag, QLatin1String("userid")), QStringLiteral("kh01"));
        }
        const auto offline = service.Wait(USER_STATE);
        QVERIFY(offline);
        QVERIFY(!wire::Bool(*offline, QLatin1String("isonline")));
        QVERIFY(expert.Wait(USER_STATE));
        // Sync comes before the counts, as a count of zero would prove nothing while a packet
        // could still be on its way to zj02.
        QVERIFY(other.Sync());
        QCOMPARE(other.Count(USER_STATE), 0);
        QCOMPARE(other.Count(NO_DISTURB), 0);
    }

    void aNewRelationIsAnnouncedAsAnAddition() {
        TTestServer server;
        TRawClient expert(server.Port());
        QCOMPARE(expert.Login(QStringLiteral("zj02"), TTestServer::Password), 0);
        // Written straight into the database while zj02 is online, so the list that expert got at
        // login does not contain kh01. The next login of kh01 has to make up for that.
        server.Dump(QStringLiteral(
            "INSERT INTO t_userrel (expertid, custid, GetSms) VALUES ('zj02', 'kh01', 0)"));
        TRawClient customer(server.Port());
        QCOMPARE(customer.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
        const auto added = expert.Wait(ADD_USER_TO_IM_LIST);
        QVERIFY(added);
        QCOMPARE(wire::Str(*added, QLatin1String("userid")), QStringLiteral("kh01"));
        // The addition takes the place of the presence packet: zj02 gets one or the other for this
        // login, not both.
        QCOMPARE(expert.Count(USER_STATE), 0);
    }

    // A customer switches the subscription on its own t_userrel row for an expert. kh01 has such a
    // row for zj01 but not for zj02, so the first request is stored and the second refused.
    void subscriptionsNeedARelation() {
        TTestServer server;
        TRawClient customer(server.Port());
        QCOMPARE(customer.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
        customer.Send(GET_CMD_CMS,
                      wire::TJsonWriter().Add("expertid", "zj01").Add("isgetcms", true).Text());
        auto answer = customer.Wait(GET_CMD_CMS);
        // Wait returns an empty value on timeout, so the answer is tested before it is
        // dereferenced.
        QVERIFY(answer && wire::Bool(*answer, QLatin1String("ok")));
        QCOMPARE(server.Dump(QStringLiteral(
                     "SELECT GetSms FROM t_userrel WHERE expertid = 'zj01' AND custid = 'kh01'")),
                 QStringLiteral("1"));
        customer.Send(GET_CMD_CMS,
                      wire::TJsonWriter().Add("expertid", "zj02").Add("isgetcms", true).Text());
        answer = customer.Wait(GET_CMD_CMS);
        // A refusal is still answered, with ok set to false, so the client is not left waiting.
        QVERIFY(answer && !wire::Bool(*answer, QLatin1String("ok")));
    }

    // A message with a picture takes two steps: the text with a placeholder and the picture's
    // description first, then a notice that the upload has ended. Both packets must reach the
    // sender as well as the receiver.
    void privateMessageAndItsPictureReachBothEnds() {
        TTestServer server;
        TRawClient customer(server.Port()), service(server.Port());
        QCOMPARE(customer.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
        QCOMPARE(service.Login(QStringLiteral("kf01"), TTestServer::Password), 0);
        // The receiver is written "KF01" on purpose. Both ends must see "kf01", so the server
        // finds the account whatever the case and passes on the id in its stored form.
        customer.Send(IM_MESSAGE, wire::TJsonWriter()
                                      .Add("touser", "KF01")
                                      .Add("content", "你好[img:0123]")
                                      .Add("imgdata", R"({"imagelist":[{"filename":"0123.png"}]})")
                                      .Text());
        for (TRawClient* end : {&customer, &service}) {
            const auto message = end->Wait(IM_MESSAGE);
            QVERIFY(message);
            QCOMPARE(wire::Str(*message, QLatin1String("fromuser")), QStringLiteral("kh01"));
            QCOMPARE(wire::Str(*message, QLatin1String("touser")), QStringLiteral("kf01"));
            QCOMPARE(wire::Str(*message, QLatin1String("content")),
                     QStringLiteral("你好[img:0123]"));
        }
        // Carries just the file name, not the picture. Its fields are "touserid" and "fromuserid",
        // while the message above uses "touser" and "fromuser".
        customer.Send(
            IM_IMAGE_UPLOAD_END,
            wire::TJsonWriter().Add("touserid", "kf01").Add("md5filename", "0123.png").Text());
        for (TRawClient* end : {&customer, &service}) {
            const auto picture = end->Wait(IM_IMAGE_UPLOAD_END);
            QVERIFY(picture);
            QCOMPARE(wire::Str(*picture, QLatin1String("fromuserid")), QStringLiteral("kh01"));
            QCOMPARE(wire::Str(*picture, QLatin1String("touserid")), QStringLiteral("kf01"));
            QCOMPARE(wire::Str(*picture, QLatin1String("md5filename")), QStringLiteral("0123.png"));
        }
    }

    void doNotDisturbIsToldToLaterWatchersAndEndsWithTheSession() {
        TTestServer server;
        // Held by pointer so that the session can be ended in the middle of the test while the
        // customer stays connected.
        auto expert = std::make_unique<TRawClient>(server.Port());
        QCOMPARE(expert->Login(QStringLiteral("zj01"), TTestServer::Password), 0);
        expert->Send(NO_DISTURB, wire::TJsonWriter().Add("allowdisturb", true).Text());
        // Makes sure the server has handled the flag before the customer logs in. Otherwise the
        // customer might learn of it as a live change, and the test would not show that later
        // watchers are told.
        QVERIFY(expert->Sync());

        TRawClient customer(server.Port()), unrelated(server.Port());
        QCOMPARE(customer.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
        // kh03 is restricted from logging in, so the answer is 6 and no session comes of it.
        QCOMPARE(unrelated.Login(QStringLiteral("kh03"), TTestServer::Password), 6);
        QVERIFY(RequestList(customer));
        // One packet for the one contact whose flag is set. Contacts without it, such as kf01 and
        // gw01, are not reported as "=0".
        QCOMPARE(Flags(customer), QStringList{"zj01=1"});

        customer.Clear();
        // Ends the expert's session. The server must then withdraw the flag by itself, as the
        // expert sent no request to clear it.
        expert.reset();
        const auto cleared = customer.Wait(NO_DISTURB);
        QVERIFY(cleared);
        QCOMPARE(wire::Str(*cleared, QLatin1String("userid")), QStringLiteral("zj01"));
        QVERIFY(!wire::Bool(*cleared, QLatin1String("allowdisturb")));

        TRawClient again(server.Port());
        QCOMPARE(again.Login(QStringLiteral("zj01"), TTestServer::Password), 0);
        customer.Clear();
        QVERIFY(RequestList(customer));
        // After logging in again zj01 has not set the flag, so the list brings no packet. The
        // state belongs to the session and is not remembered for the account.
        QCOMPARE(Flags(customer), QStringList());
    }

    void departmentAnnouncementIsHandedOutAtLogin() {
        // DeptNotice is the text handed out as long as the user's department has no announcement
        // of its own, and also to users without a department.
        TTestServer server(
            [](TServerSettings& s) { s.DeptNotice = QStringLiteral("<p>默认公告</p>"); });
        QCOMPARE(NoticeAtLogin(server, "kh01"), QStringLiteral("<p>默认公告</p>"));
        TRawClient service(server.Port());
        QCOMPARE(service.Login(QStringLiteral("kf01"), TTestServer::Password), 0);
        // Sends with roomid -1, so the notice is not tied to a room, and reports whether the
        // sender received it back. Once it has, the server has dealt with the request and the next
        // login can be checked.
        const auto send = [&](int type, const QString& text) {
            service.Send(SEND_NOTICE, wire::TJsonWriter()
                                          .Add("roomid", -1)
                                          .Add("noticetype", type)
                                          .Add("content", text)
                                          .Text());
            return service.Wait(SEND_NOTICE).has_value();
        };
        QVERIFY(send(3, QStringLiteral("第一条")));
        QVERIFY(send(3, QStringLiteral("<b>第二条</b>")));
        QVERIFY(send(99, QStringLiteral("通知不是公告"))); // not kept
        // The newest type 3 notice wins. The type 99 notice sent after it was delivered, yet did
        // not replace it.
        QCOMPARE(NoticeAtLogin(server, "kh01"), QStringLiteral("<b>第二条</b>"));
        QCOMPARE(NoticeAtLogin(server, "gw01"), QStringLiteral("<b>第二条</b>"));
        // The administrator belongs to no department.
        QCOMPARE(NoticeAtLogin(server, "admin"), QStringLiteral("<p>默认公告</p>"));
        // Two announcements were sent but one row is left, so a department's row is replaced
        // rather than added to. The row also names the sender, giving "01:kf01".
        QCOMPARE(server.Dump(QStringLiteral("SELECT DeptID || ':' || SentBy FROM vx_dept_notice")),
                 QStringLiteral("01:kf01"));
    }

private:
    static bool RequestList(TRawClient& c) {
        c.Send(IM_FRIEND_LIST, QStringLiteral("{}"));
        // The flags come as separate NO_DISTURB packets, not inside the list. The Sync after the
        // list gives them time to arrive before Flags reads them.
        return c.Wait(IM_FRIEND_LIST) && c.Sync();
    }

    // The do-not-disturb packets received, as "userid=flag".
    static QStringList Flags(const TRawClient& c) {
        QStringList flags;
        // A packet with userid "zj01" and allowdisturb true becomes "zj01=1".
        for (const QJsonObject& f : c.Received(NO_DISTURB))
            flags << wire::Str(f, QLatin1String("userid")) + QLatin1Char('=') +
                         QLatin1Char(wire::Bool(f, QLatin1String("allowdisturb")) ? '1' : '0');
        return flags;
    }

    // Logs in for a moment and returns the announcement from the answer. The connection closes on
    // return, so the same user can be asked again, as kh01 is. A user who is already online must
    // not be passed, because the second login would be refused.
    static QString NoticeAtLogin(TTestServer& server, const char* user) {
        TRawClient c(server.Port());
        // A failed login returns a text that equals no expected notice, so the comparison fails
        // and its output shows why.
        if (c.Login(QLatin1String(user), TTestServer::Password) != 0)
            return QStringLiteral("(no login)");
        return wire::Str(c.LoginAnswer, QLatin1String("deptnotice"));
    }
};

QTEST_GUILESS_MAIN(TestContacts)
#include "tst_server_contacts.moc"
