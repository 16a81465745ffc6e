// End to end against a real vornex-chatd that goes away twice: a customer in the desktop
// program's main window sits in a room; the server is killed and started again on its port 70 s
// later, twice. Both times the client shows the reconnect panel, shows its contacts offline, and
// is back in its room without anyone clicking. Slow by nature (about three minutes): the retry
// intervals are the program's own.

#include "link/uKestAppClient.h"
#include "main/ufrmFriendTree.h"
#include "main/ufrmMain.h"
#include "platform/uMessageBox.h"
#include "platform/uProcess.h"
#include "shell/uPathInfo.h"
#include "support/ChatdProcess.h"
#include "support/GuiTestMain.h"
#include "support/LiveRooms.h"
#include "support/RecordedBoxes.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString Password = QStringLiteral("demo-pw");
const QString RoomName = QStringLiteral("王专家的实盘指导");
constexpr int ServerAwayMs = 70000;

int OnlineFriends(TKestAppClient& Client) {
    int online = 0;
    for (int i = 0; i < Client.FriendCount(); ++i)
        online += Client.GetFriendInfo(i)->IsOnline ? 1 : 0;
    return online;
}
} // namespace

class TstRoomsReconnect : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void backInTheRoomAfterEachOfTwoOutages();

private:
    QTemporaryDir FDir;
    QStringList FBoxes;
};

void TstRoomsReconnect::initTestCase() {
    QVERIFY(FDir.isValid());
    SetPathInfoBinPath(FDir.path());
    RecordMessageBoxes(FBoxes);
    SetHaltHook([](int) {});
}

void TstRoomsReconnect::backInTheRoomAfterEachOfTwoOutages() {
    TChatdProcess server(Password);
    QVERIFY(server.Port() > 0);
    TfrmMain main;
    TfrmChatMain* rooms = OpenRoomListInMain(main, QStringLiteral("kh01"), Password);
    QVERIFY2(rooms, qPrintable(FBoxes.join('\n')));
    TfrmChat* room = EnterRoom(*rooms, RoomName);
    QVERIFY(room);
    const int roomId = room->State().RoomID;
    TKestAppClient& c = main.AppClient();
    // The customer's adviser is online on a client of its own, logging in again after each
    // restart.
    TKestAppClient adviser;
    adviser.MeInfo.UserId = QStringLiteral("gw01");
    adviser.MeInfo.UserPwd = Password;
    int adviserLogins = 0;
    adviser.OnLogin = [&](QObject*, int ErrorID) { adviserLogins += ErrorID == 0 ? 1 : 0; };
    adviser.Login();
    QTRY_COMPARE_WITH_TIMEOUT(adviserLogins, 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(OnlineFriends(c) > 0, 10000);

    for (int outage = 1; outage <= 2; ++outage) {
        server.Kill();
        QTRY_VERIFY_WITH_TIMEOUT(!main.PlTryConnectWait->isHidden(), 10000);
        QCOMPARE(main.StatusPanel(0)->text(), QStringLiteral("当前状态：断开"));
        QVERIFY(!main.BtnTryConnect->isHidden());
        QCOMPARE(OnlineFriends(c), 0);
        QVERIFY(!EnteredRoom(*rooms, roomId));

        QElapsedTimer away;
        away.start();
        QTest::qWait(ServerAwayMs);
        // Still trying, past the point where it used to give up.
        QVERIFY(!main.PlTryConnectWait->isHidden());
        QVERIFY2(main.TryConnectTimes() >= 6, qPrintable(QString::number(main.TryConnectTimes())));
        QVERIFY2(main.lblTryConnect->text().startsWith(QStringLiteral("正在尝试第")),
                 qPrintable(main.lblTryConnect->text()));
        QVERIFY(!c.Connected());

        QVERIFY(server.Restart());
        adviser.Login();
        QTRY_COMPARE_WITH_TIMEOUT(adviserLogins, outage + 1, 10000);
        // The next attempt comes at most 30 s later; then the room is entered again.
        QTRY_VERIFY_WITH_TIMEOUT(EnteredRoom(*rooms, roomId), 45000);
        QVERIFY(main.PlTryConnectWait->isHidden());
        QCOMPARE(main.StatusPanel(0)->text(), QStringLiteral("当前状态：连接"));
        QTRY_VERIFY_WITH_TIMEOUT(OnlineFriends(c) > 0, 10000);
        QVERIFY2(FBoxes.isEmpty(), qPrintable(FBoxes.join('\n')));
        qInfo("outage %d: back after %lld ms", outage, away.elapsed());
    }
    adviser.DisConnect();
    c.DisConnect();
}

VX_GUI_TEST_MAIN(TstRoomsReconnect)
#include "tst_rooms_reconnect.moc"
