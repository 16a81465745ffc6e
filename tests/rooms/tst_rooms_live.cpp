// End to end against a real vornex-chatd: a customer in the desktop program's main window and an
// expert in a room list of its own enter the same room through the list; the expert sends a
// message, an instruction and a notice; the customer's panes show them and its store holds them
// once. Then the customer's link drops and comes back: the room is entered again and refilled
// without doubles. An instruction composed in the formatted-instruction dialog opens a filled
// trade model, in front with the focus, for a customer whose room has "关联交易模型" ticked. A
// course room without the video-teaching program says so once, on its own line, never in a box.
// An emoticon and a pasted picture in the message box reach the customer as the markups and the
// picture list that a box holding their codes as text sent.

#include "compose/ufrmComposeBox.h"
#include "link/uKestAppClient.h"
#include "main/ufrmMain.h"
#include "platform/uCameraSubArea.h"
#include "platform/uFontChooser.h"
#include "platform/uMessageBox.h"
#include "platform/uProcess.h"
#include "platform/uVideoClient.h"
#include "platform/uWebPane.h"
#include "render/uClientFuns.h"
#include "render/uDataManage.h"
#include "rooms/ufrmChat.h"
#include "rooms/ufrmChatMain.h"
#include "rooms/ufrmRoomPictures.h"
#include "rooms/ufrmRoomTools.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"
#include "shell/ufrmLogin.h"
#include "support/GuiTestMain.h"
#include "support/LiveRooms.h"
#include "support/PaneScript.h"
#include "support/RecordedBoxes.h"
#include "tools/TestDict.h"
#include "tools/fVornexTrade.h"
#include "tools/ufrmCreateZhiLin.h"
#include "tools/ufrmGoodsLookup.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineScript>
#include <QtTest>

namespace {

const QString Password = QStringLiteral("demo-pw");
const QString RoomName = QStringLiteral("王专家的实盘指导");
const QString MessageText = QStringLiteral("今天螺纹钢看多，注意风控");
const QString OrderText = QStringLiteral("买入 RB2405 3650");
const QString NoticeText = QStringLiteral("今晚八点直播复盘");

// Counts the rows whose Content contains Needle. A failed query gives -1, so it can't pass for a
// count of 0 or 1. The table name is pasted in because SQL can't bind an identifier, so pass only
// fixed names; % and _ in Needle act as wildcards.
int Rows(TDataManage& Store, const QString& Table, const QString& Needle) {
    QSqlQuery q(Store.GetAdoCon());
    q.prepare(QStringLiteral("select count(*) from %1 where Content like ?").arg(Table));
    q.addBindValue(QLatin1Char('%') + Needle + QLatin1Char('%'));
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TstRoomsLive : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void expertReachesTheCustomerAndTheRoomComesBack();
    void formattedInstructionOpensTheTradeModelThroughTheRoomList();
    void courseRoomWithoutTheVideoProgramSaysSoOnceOnItsLine();
    void emoticonAndPastedPictureGoOutAsBefore();

private:
    // Declared before FServer, so it is destroyed after it: the directory with chatd.ini and
    // chat.db must outlast the process that uses them.
    QTemporaryDir FDir;
    QProcess FServer;
    QStringList FBoxes;
};

void TstRoomsLive::initTestCase() {
    QVERIFY(FDir.isValid());
    SetPathInfoBinPath(FDir.path());
    RecordMessageBoxes(FBoxes);
    SetHaltHook([](int) {});
    MakeTestDictionary(PathInfo().DictFile());
    RegisterRoomToolFeatures();
    RegisterRoomPictureFeatures();
    const QString chatd = qEnvironmentVariable("VX_BIN_DIR") + QStringLiteral("/vornex-chatd");
    QVERIFY2(QFileInfo(chatd).isExecutable(), qPrintable(chatd));
    QFile(FDir.filePath("chatd.ini")).open(QIODevice::WriteOnly);
    FServer.start(chatd,
                  {"--config", FDir.filePath("chatd.ini"), "--init-db", "--demo", "--demo-password",
                   Password, "--listen", "127.0.0.1:0", "--db", FDir.filePath("chat.db")});
    const QRegularExpression listening("^listening (\\S+):(\\d+)\\s*$",
                                       QRegularExpression::MultilineOption);
    QString output;
    QTRY_VERIFY_WITH_TIMEOUT(
        listening.match(output += QString::fromUtf8(FServer.readAllStandardOutput())).hasMatch(),
        30000);
    const QRegularExpressionMatch m = listening.match(output);
    TIniFile ini(PathInfo().ConfigFile());
    ini.WriteString("Server", "Host", m.captured(1));
    ini.WriteInteger("Server", "Port", m.captured(2).toInt());
}

void TstRoomsLive::cleanupTestCase() {
    // Its preview pane goes before the browser profile does.
    delete frmCreateZhiLin;
    FServer.terminate();
    FServer.waitForFinished(10000);
}

void TstRoomsLive::expertReachesTheCustomerAndTheRoomComesBack() {
    // The customer: the real main window, logged in through its dialog.
    TfrmMain main;
    TfrmChatMain* customer = OpenRoomListInMain(main, QStringLiteral("kh01"), Password);
    QVERIFY2(customer, qPrintable(FBoxes.join('\n')));
    QCOMPARE(main.MainPageControl->tabText(main.MainPageControl->currentIndex()),
             QStringLiteral("专家直播间"));

    // The expert: a client and a room list of its own.
    TRoomListUser expert;
    QVERIFY(expert.LogIn(QStringLiteral("zj01"), Password));

    TfrmChat* expertRoom = EnterRoom(*expert.List, RoomName);
    TfrmChat* customerRoom = EnterRoom(*customer, RoomName);
    QVERIFY(expertRoom && customerRoom);
    const int roomId = customerRoom->State().RoomID;
    // The demo room's name carries no brackets of its own: the client's are the only ones.
    QCOMPARE(customer->PageControlChat->tabText(customer->PageControlChat->currentIndex()),
             RoomName);
    QVERIFY(!customerRoom->PlZhiLin->isVisibleTo(customerRoom));
    QVERIFY(expertRoom->PlZhiLin->isVisibleTo(expertRoom));
    QTRY_VERIFY_WITH_TIMEOUT(expertRoom->State().UserExists(QStringLiteral("kh01")), 10000);

    expertRoom->MmoMesContent->setPlainText(MessageText);
    QTest::mouseClick(expertRoom->BtnSendMes, Qt::LeftButton);
    expertRoom->MmoZhiLin->setPlainText(OrderText);
    QTest::mouseClick(expertRoom->BtnSendCmd, Qt::LeftButton);
    expertRoom->MmRoomNotice->setPlainText(NoticeText);
    QTest::mouseClick(expertRoom->BtnSendNotice, Qt::LeftButton);

    QTRY_VERIFY_WITH_TIMEOUT(PaneText(customerRoom->WebPublic).contains(MessageText), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(PaneText(customerRoom->WebZhilin).contains(OrderText), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(PaneText(customerRoom->WebNotice).contains(NoticeText), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(PaneText(expertRoom->WebPublic).contains(MessageText), 10000);
    TDataManage& store = main.DataManage();
    QCOMPARE(Rows(store, QStringLiteral("T_RoomMessages"), MessageText), 1);
    QCOMPARE(Rows(store, QStringLiteral("T_OrderHistory"), QStringLiteral("RB2405")), 1);

    QTest::qWait(300);
    const QString dir = QStringLiteral(QT_TESTCASE_BUILDDIR);
    QVERIFY(main.grab().save(dir + "/tst_rooms_live_customer.png"));
    QVERIFY(expert.List->grab().save(dir + "/tst_rooms_live_expert.png"));

    // The link drops and comes back ("重新登录"): the room closes, is entered again once the
    // room list is back, and is refilled from the server's replay.
    main.Action(QStringLiteral("mnReLogin"))->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(
        !customer->FindRoomForm(roomId) || customer->FindRoomForm(roomId) != customerRoom, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(EnteredRoom(*customer, roomId), 20000);
    customerRoom = EnteredRoom(*customer, roomId);
    QTRY_VERIFY_WITH_TIMEOUT(PaneText(customerRoom->WebPublic).contains(MessageText), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(PaneText(customerRoom->WebZhilin).contains(OrderText), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(PaneText(customerRoom->WebNotice).contains(NoticeText), 10000);
    QTest::qWait(1000);
    QCOMPARE(PaneText(customerRoom->WebPublic).count(MessageText), 1);
    QCOMPARE(PaneText(customerRoom->WebZhilin).count(OrderText), 1);
    QCOMPARE(customer->PageControlChat->count(), 2);
    QCOMPARE(Rows(store, QStringLiteral("T_RoomMessages"), MessageText), 1);
    QCOMPARE(Rows(store, QStringLiteral("T_OrderHistory"), QStringLiteral("RB2405")), 1);
    QVERIFY2(FBoxes.isEmpty(), qPrintable(FBoxes.join('\n')));

    expert.Client.DisConnect();
    main.AppClient().DisConnect();
}

void TstRoomsLive::formattedInstructionOpensTheTradeModelThroughTheRoomList() {
    // A customer who has been given the trade model module, in the main window, with trade
    // settings saved earlier.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "chatd");
        db.setDatabaseName(FDir.filePath("chat.db"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("UPDATE t_operator SET EnumModule = EnumModule || ',80' "
                                      "WHERE OperID = 'kh01'")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("chatd"));
    {
        TIniFile ini(PathInfo().VXOptionFile());
        for (const auto& [key, value] :
             {std::pair{"Captial", "100000"}, {"Scale", "1"}, {"Scale2", "2"}, {"Time", "30"}})
            ini.WriteString("TradeParam", key, QString::fromLatin1(value));
    }
    TfrmMain main;
    TfrmChatMain* customer = OpenRoomListInMain(main, QStringLiteral("kh01"), Password);
    QVERIFY2(customer, qPrintable(FBoxes.join('\n')));

    TRoomListUser expert;
    QVERIFY(expert.LogIn(QStringLiteral("zj01"), Password));
    TfrmChat* expertRoom = EnterRoom(*expert.List, RoomName);
    TfrmChat* customerRoom = EnterRoom(*customer, RoomName);
    QVERIFY(expertRoom && customerRoom);
    QVERIFY(customerRoom->chkSpjy->isVisible() && customerRoom->chkSpjy->isChecked());
    // The customer watches the room in the maximised main window.
    main.showMaximized();
    main.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &main);

    // The expert composes the instruction in the dialog behind "格式化指令" and sends it.
    QVERIFY(expertRoom->BtnCreateZhiLin->isEnabled());
    QTimer::singleShot(0, [] {
        QVERIFY(frmCreateZhiLin);
        TfrmCreateZhiLin* d = frmCreateZhiLin;
        const int cu = d->dblcGoods->findText(QStringLiteral("cu"));
        QVERIFY(cu >= 0);
        d->dblcGoods->setCurrentIndex(cu);
        emit d->dblcGoods->activated(cu);
        QTest::keyClicks(d->edtHeYue, QStringLiteral("2405"));
        QTest::keyClicks(d->edtJin, QStringLiteral("70000"));
        QTest::keyClicks(d->edtSun, QStringLiteral("69800"));
        QTest::keyClicks(d->edtYing, QStringLiteral("70500"));
        QTest::mouseClick(d->BtnCreate, Qt::LeftButton);
    });
    QTimer::singleShot(10000, [] {
        if (frmCreateZhiLin && frmCreateZhiLin->isVisible())
            frmCreateZhiLin->reject();
    });
    QTest::mouseClick(expertRoom->BtnCreateZhiLin, Qt::LeftButton);
    const QString instruction =
        QStringLiteral("铜,合约:2405,仓位:30%,进场点:70000,止损点:69800,止盈点:70500,多头,开仓");
    QCOMPARE(expertRoom->MmoZhiLin->toPlainText(), instruction);
    QVERIFY(expertRoom->MmoZhiLin->isReadOnly());
    QTest::mouseClick(expertRoom->BtnSendCmd, Qt::LeftButton);

    // The customer's room list hands it to the main window, which opens a filled trade model.
    QTRY_VERIFY_WITH_TIMEOUT(frmTrade, 10000);
    TfrmTrade* trade = frmTrade;
    QVERIFY(trade->isVisible());
    // In front of the main window, with the focus.
    QTRY_COMPARE(QApplication::activeWindow(), trade);
    QVERIFY2(trade->windowTitle().startsWith(QStringLiteral("交易模型  来自【") + RoomName +
                                             QStringLiteral("】的交易指令")),
             qPrintable(trade->windowTitle()));
    QCOMPARE(trade->edGoods->text(), QStringLiteral("铜"));
    QCOMPARE(trade->edHeyue->text(), QStringLiteral("2405"));
    QCOMPARE(trade->edGo->text(), QStringLiteral("70000"));
    QCOMPARE(trade->edGoQuit->text(), QStringLiteral("69800"));
    QVERIFY2(FBoxes.isEmpty(), qPrintable(FBoxes.join('\n')));
    QCOMPARE(trade->edQuit2->text(), QStringLiteral("70400"));
    QCOMPARE(trade->edNum->text(), QStringLiteral("1"));
    QCOMPARE(
        trade->edZhiLin->text(),
        QStringLiteral("铜，cu2405，进场点：70000，止损点：69800，止盈点：70500，开仓手数：1"));
    QTRY_VERIFY_WITH_TIMEOUT(PaneText(customerRoom->WebZhilin).contains(QStringLiteral("70500")),
                             10000);
    QCOMPARE(Rows(main.DataManage(), QStringLiteral("T_OrderHistory"), QStringLiteral("70500")), 1);
    QVERIFY(trade->grab().save(QStringLiteral(QT_TESTCASE_BUILDDIR) + "/tst_rooms_live_trade.png"));
    QVERIFY2(FBoxes.isEmpty(), qPrintable(FBoxes.join('\n')));

    trade->close();
    expert.Client.DisConnect();
    main.AppClient().DisConnect();
}

// The room's course runs now and the video-teaching program is not installed: entering the room,
// and entering it again after the link came back, shows no box; the room's own line says it once.
void TstRoomsLive::courseRoomWithoutTheVideoProgramSaysSoOnceOnItsLine() {
    const auto setCourse = [&](int BeginMinutes, int EndMinutes) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "course");
            db.setDatabaseName(FDir.filePath("chat.db"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            q.prepare(
                QStringLiteral("UPDATE T_ChatRoom SET SDate = ?, EDate = ? WHERE RoomName = ?"));
            const QDateTime now = QDateTime::currentDateTime();
            const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
            q.addBindValue(now.addSecs(BeginMinutes * 60).toString(format));
            q.addBindValue(now.addSecs(EndMinutes * 60).toString(format));
            q.addBindValue(RoomName);
            QVERIFY(q.exec());
            QCOMPARE(q.numRowsAffected(), 1);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("course"));
    };
    setCourse(-60, 60);
    QVERIFY(!QFileInfo::exists(VideoClientProgram()));
    TfrmMain main;
    TfrmChatMain* customer = OpenRoomListInMain(main, QStringLiteral("kh01"), Password);
    QVERIFY2(customer, qPrintable(FBoxes.join('\n')));
    TfrmChat* room = EnterRoom(*customer, RoomName);
    QVERIFY(room);
    const int roomId = room->State().RoomID;
    QVERIFY2(FBoxes.isEmpty(), qPrintable(FBoxes.join('\n')));
    QVERIFY(room->LbVideoState->isVisible());
    QCOMPARE(room->LbVideoState->text(), QStringLiteral("调用语音屏幕教学插件失败！"));
    QVERIFY(!room->PlVideo->isVisible());
    QVERIFY(room->MmoMesContent->isEnabled());

    // Entered again once the link is back: still no box, and the line is not repeated.
    main.Action(QStringLiteral("mnReLogin"))->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(
        !customer->FindRoomForm(roomId) || customer->FindRoomForm(roomId) != room, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(EnteredRoom(*customer, roomId), 20000);
    room = EnteredRoom(*customer, roomId);
    QVERIFY2(FBoxes.isEmpty(), qPrintable(FBoxes.join('\n')));
    QVERIFY(!room->LbVideoState->isVisible());
    QVERIFY(!room->PlVideo->isVisible());
    QVERIFY(room->MmoMesContent->isEnabled());

    setCourse(-120, -60);
    main.AppClient().DisConnect();
}

void TstRoomsLive::emoticonAndPastedPictureGoOutAsBefore() {
    const QDir installed(qEnvironmentVariable("VX_BIN_DIR") + "/images/face");
    QVERIFY(QFile::copy(installed.filePath("02.Gif"), PathInfo().FacePath() + "02.Gif"));
    TRoomListUser customer;
    QVERIFY(customer.LogIn(QStringLiteral("kh01"), Password));
    TRoomListUser expert;
    QVERIFY(expert.LogIn(QStringLiteral("zj01"), Password));
    TfrmChat* expertRoom = EnterRoom(*expert.List, RoomName);
    TfrmChat* customerRoom = EnterRoom(*customer.List, RoomName);
    QVERIFY(expertRoom && customerRoom);
    QList<TMessageItem> received;
    const TKestAppClient::TOnRecMes roomList = customer.Client.OnRecMes;
    customer.Client.OnRecMes = [&](QObject* Sender, const TMessageItem& MessageItem) {
        received << MessageItem;
        roomList(Sender, MessageItem);
    };

    TComposeBox* box = expertRoom->MmoMesContent;
    expertRoom->CbMesWeibo->setChecked(false);
    box->setPlainText(QStringLiteral("看图 "));
    box->moveCursor(QTextCursor::End);
    box->InsertFace(QStringLiteral("02.Gif"));
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash(ImageAsJpeg(picture), QCryptographicHash::Md5).toHex());
    QApplication::clipboard()->setImage(picture);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(!box->toPlainText().contains(u'['));
    // The font chosen for the box goes out as before.
    TFont chosen;
    chosen.Size = 14;
    chosen.Color = 255;
    chosen.Bold = true;
    SetEditFont(box, chosen);
    const QString font = FontToStr(chosen);
    QTest::mouseClick(expertRoom->BtnSendMes, Qt::LeftButton);
    QVERIFY(box->toPlainText().isEmpty());
    QCOMPARE(TRoomPictures::Of(*expertRoom).ImageList.Count(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 10000);
    const TMessageItem& item = received.first();
    QCOMPARE(item.Content, "看图&nbsp;[face:02.gif][img:" + md5 + "]");
    QCOMPARE(item.ImgData, "{\"imagelist\":[{\"filename\":\"" + md5 + ".jpg\"}]}");
    QCOMPARE(item.FontString, font);
    QTRY_VERIFY_WITH_TIMEOUT(PaneText(customerRoom->WebPublic).contains(QStringLiteral("看图")),
                             10000);
    expert.Client.DisConnect();
    customer.Client.DisConnect();
}

VX_GUI_TEST_MAIN(TstRoomsLive)
#include "tst_rooms_live.moc"
