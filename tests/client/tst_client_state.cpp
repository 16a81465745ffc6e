// The application client's local state: server address from the settings file, the contact
// list, and the room lesson window. No server needed.

#include "link/DataUnit.h"
#include "link/uKestAppClient.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each test builds its own client, so contacts and overrides do not carry over from one to the
// next.
class TstClientState : public QObject {
    Q_OBJECT
    QTemporaryDir FBin;

    // Returns an owning pointer that AddFriendInfo takes over; the tests keep only the plain
    // pointer it gives back, to compare identities.
    static std::unique_ptr<TMeInfo> Contact(const QString& Id, const QString& Phone, int Type,
                                            bool Online) {
        auto info = std::make_unique<TMeInfo>();
        info->UserId = Id;
        info->PhoneNum = Phone;
        info->UserType = Type;
        info->IsOnline = Online;
        return info;
    }

private slots:
    void initTestCase() { SetPathInfoBinPath(FBin.path()); }

    void hostAndPortAreReadAtEachRead() {
        // Without a settings file the built-in defaults must show.
        QFile::remove(PathInfo().ConfigFile());
        TKestAppClient client;
        QCOMPARE(client.Host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(client.Port(), 8821);

        // Written while the client already exists: the new values must appear without a new
        // client, so neither may be cached.
        TIniFile ini(PathInfo().ConfigFile());
        ini.WriteString(QStringLiteral("Server"), QStringLiteral("Host"),
                        QStringLiteral("10.1.2.3"));
        ini.WriteInteger(QStringLiteral("Server"), QStringLiteral("Port"), 9000);
        QCOMPARE(client.Host(), QStringLiteral("10.1.2.3"));
        QCOMPARE(client.Port(), 9000);

        client.SetHostOverride(QStringLiteral("127.0.0.2"));
        client.SetPortOverride(9100);
        QCOMPARE(client.Host(), QStringLiteral("127.0.0.2"));
        QCOMPARE(client.Port(), 9100);
    }

    void contactListFindsLastMatchWithoutCase() {
        TKestAppClient client;
        TMeInfo* first = client.AddFriendInfo(Contact(QStringLiteral("Zhang"), "139", 2, true));
        TMeInfo* second = client.AddFriendInfo(Contact(QStringLiteral("zhang"), "138", 1, true));
        client.AddFriendInfo(Contact(QStringLiteral("li"), "137", 2, false));
        QVERIFY(first != second);
        QCOMPARE(client.FriendCount(), 3);
        // "ZHANG" matches both "Zhang" and "zhang" when case is ignored, and the one added last
        // wins.
        QCOMPARE(client.FindFriendInfoByID(QStringLiteral("ZHANG")), second);
        QCOMPARE(client.FindFriendInfoByNum(QStringLiteral("139")), first);
        QVERIFY(!client.FindFriendInfoByID(QStringLiteral("wang")));
        QCOMPARE(client.GetFriendInfo(0), first);
        // Three contacts have the indexes 0 to 2, so 3 and -1 fall just outside and must give
        // null.
        QVERIFY(!client.GetFriendInfo(3));
        QVERIFY(!client.GetFriendInfo(-1));
        // Two contacts are of type 2, but "li" is offline, so only one counts.
        QCOMPARE(client.GetOnlieUserCountByType(2), 1);
        QCOMPARE(client.GetOnlieUserCountByType(1), 1);
        client.ClearFriendList();
        QCOMPARE(client.FriendCount(), 0);
        QVERIFY(!client.FindFriendInfoByID(QStringLiteral("zhang")));
    }

    void courseWindow_data() {
        QTest::addColumn<qint64>("fromBegin");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("expected");
        QTest::newRow("one second after begin") << qint64(1) << qint64(60) << true;
        QTest::newRow("at begin") << qint64(0) << qint64(60) << true;
        QTest::newRow("exactly at end") << qint64(60) << qint64(60) << false;
        QTest::newRow("before begin") << qint64(-1) << qint64(60) << false;
    }

    // The window includes its begin and excludes its end. With fromBegin 60 and length 60 the
    // lesson began a minute ago and ends exactly now, which is already too late.
    void courseWindow() {
        QFETCH(qint64, fromBegin);
        QFETCH(qint64, length);
        QFETCH(bool, expected);
        // Lesson times count the local wall clock as if it were UTC.
        const QDateTime now(QDate(2024, 3, 5), QTime(20, 30, 0), Qt::LocalTime);
        // Takes the date and time as shown on the clock and relabels them as UTC: 20:30 local
        // counts as 20:30 UTC in any time zone, so the result does not depend on the machine's
        // zone.
        const qint64 wall = QDateTime(now.date(), now.time(), Qt::UTC).toSecsSinceEpoch();
        TRoomItem room;
        // With fromBegin -1 the lesson begins one second after now.
        room.ZelBeginTime = quint32(wall - fromBegin);
        room.ZelEndTime = quint32(wall - fromBegin + length);
        QCOMPARE(room.IsHaveCourseAt(now), expected);
    }

    void noCourseWithoutTimes() { QVERIFY(!TRoomItem().IsHaveCourse()); }
};

QTEST_GUILESS_MAIN(TstClientState)
#include "tst_client_state.moc"
