// The room window's microblog boxes against a real vornex-chatd and a microblog stand-in that
// answers five seconds late: the expert's message and instruction reach the room at once, the
// posts go out after them and their results show later in the notice popup, never in a modal
// box; a customer has no boxes and posts nothing.

#include "compose/ufrmComposeBox.h"
#include "microblog/ufrmSendWeibo.h"
#include "rooms/ufrmHintNotice.h"
#include "rooms/ufrmRoomTools.h"
#include "support/ChatdProcess.h"
#include "support/GuiTestMain.h"
#include "support/LiveRooms.h"
#include "support/MicroblogStandin.h"
#include "support/PaneScript.h"
#include "support/RecordedBoxes.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

const QString Password = QStringLiteral("demo-pw");
const QString RoomName = QStringLiteral("王专家的实盘指导");
constexpr int DelayMs = 5000;

} // namespace

class TstMicroblogRoom : public QObject {
    Q_OBJECT
    QTemporaryDir FBin;
    TListeningProcess FService;
    std::unique_ptr<TChatdProcess> FChatd;
    QStringList FBoxes;
    QStringList FNotices;
    QElapsedTimer FClock;
    qint64 FNoticeMs = -1; // when the first notice came
    bool FModalSeen = false;

private slots:
    void initTestCase();
    void sendingNeverWaitsForTheMicroblog();
    void customerPostsNothing();
};

void TstMicroblogRoom::initTestCase() {
    QVERIFY(FBin.isValid());
    SetPathInfoBinPath(FBin.path());
    TIniFile(PathInfo().ConfigFile()).WriteString("Site", "WebSite", "http://site.test");
    RecordMessageBoxes(FBoxes);
    QVERIFY2(StartMicroblogStandin(FService,
                                   {QStringLiteral("--delay"), QString::number(DelayMs / 1000)}),
             qPrintable(FService.Output()));
    FChatd = std::make_unique<TChatdProcess>(Password, MicroblogIni(FService));
    QVERIFY(FChatd->Port() > 0);
    // The program's popup, noted.
    WeiboNotice() = [this](const QString& Text) {
        if (FNoticeMs < 0)
            FNoticeMs = FClock.elapsed();
        FNotices << Text;
        ShowHintNotice(QStringLiteral("微博"), Text.toHtmlEscaped());
    };
}

void TstMicroblogRoom::sendingNeverWaitsForTheMicroblog() {
    TRoomListUser expert;
    QVERIFY(expert.LogIn(QStringLiteral("zj01"), Password));
    InstallRoomMicroblog(expert.Client);
    QVERIFY(expert.Client.WeiboService);
    TfrmChat* room = EnterRoom(*expert.List, RoomName);
    QVERIFY(room);
    QVERIFY(room->CbMesWeibo->isChecked());
    room->CbCmdWeibo->setChecked(true);

    // A customer in the room on a client of its own notes when the message and the instruction
    // arrive.
    TKestAppClient customer;
    customer.MeInfo.UserId = QStringLiteral("kh01");
    customer.MeInfo.UserPwd = Password;
    int loginError = -1;
    bool entered = false;
    qint64 messageMs = -1;
    qint64 orderMs = -1;
    customer.OnLogin = [&](QObject*, int e) { loginError = e; };
    customer.OnEnterRoom = [&](QObject*, std::unique_ptr<TMeInfo>, const TRoomItem&, bool IsOk,
                               const QString&) { entered = entered || IsOk; };
    customer.OnRecMes = [&](QObject*, const TMessageItem& m) {
        if (m.Content.contains(QStringLiteral("螺纹钢多单持有")))
            messageMs = FClock.elapsed();
    };
    customer.OnRecCmd = [&](QObject*, const TOrderItem& o) {
        if (o.Content.contains(QStringLiteral("RB2405")))
            orderMs = FClock.elapsed();
    };
    customer.Login();
    QTRY_COMPARE_WITH_TIMEOUT(loginError, 0, 10000);
    customer.Connect();
    customer.EnterRoom(QStringLiteral("01"), room->State().RoomID, QStringLiteral("zj01"), {});
    QTRY_VERIFY_WITH_TIMEOUT(entered, 10000);

    // A modal box anywhere while the posts are under way would show here.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this,
            [this] { FModalSeen = FModalSeen || QApplication::activeModalWidget(); });
    watch.start(50);
    FClock.start();
    room->MmoMesContent->setPlainText(QStringLiteral("螺纹钢多单持有"));
    QTest::mouseClick(room->BtnSendMes, Qt::LeftButton);
    room->MmoZhiLin->setPlainText(QStringLiteral("买入 RB2405 3650"));
    QTest::mouseClick(room->BtnSendCmd, Qt::LeftButton);
    QVERIFY(FClock.elapsed() < 1000);
    QTRY_VERIFY_WITH_TIMEOUT(messageMs >= 0 && orderMs >= 0, 4000);
    QVERIFY(FService.WaitFor(
        QStringLiteral("to Vornex官方: #盘中寄语#【王专家】  http://site.test/hudong.asp?pid=zj01 "
                       "螺纹钢多单持有\n")));
    QVERIFY(
        FService.WaitFor(QStringLiteral("to Vornex官方: #交易实验室#【王专家】买入 RB2405 3650")));

    // The service answers late; the results follow, in the popup.
    QTRY_COMPARE_WITH_TIMEOUT(FNotices.size(), 2, 15000);
    QVERIFY(FNoticeMs >= DelayMs - 500);
    QVERIFY(messageMs < FNoticeMs && orderMs < FNoticeMs);
    QCOMPARE(FNotices, (QStringList{"发送微博到官方微博成功！", "发送微博到官方微博成功！"}));
    QVERIFY(frmHintNotice && frmHintNotice->isVisible());
    QVERIFY(!FModalSeen);
    QVERIFY2(FBoxes.isEmpty(), qPrintable(FBoxes.join('\n')));
    customer.DisConnect();
    expert.Client.DisConnect();
}

void TstMicroblogRoom::customerPostsNothing() {
    TRoomListUser customer;
    QVERIFY(customer.LogIn(QStringLiteral("kh02"), Password));
    InstallRoomMicroblog(customer.Client);
    QVERIFY(!customer.Client.WeiboService);
    TfrmChat* room = EnterRoom(*customer.List, RoomName);
    QVERIFY(room);
    QVERIFY(!room->CbMesWeibo->isVisibleTo(room));
    const int before = FService.Output().count(QStringLiteral("\npost "));
    room->MmoMesContent->setPlainText(QStringLiteral("老师好"));
    QTest::mouseClick(room->BtnSendMes, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(PaneText(room->WebPublic).contains("老师好"), 5000);
    QCOMPARE(FService.Output().count(QStringLiteral("\npost ")), before);
    customer.Client.DisConnect();
}

VX_GUI_TEST_MAIN(TstMicroblogRoom)
#include "tst_microblog_room.moc"
