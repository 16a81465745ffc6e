// The room window on its real widgets and panes: the role layouts, the user list and recipient
// combo, the send keys and checks, the settings of a room, and the bounded public pane.

#include "compose/ufrmComposeBox.h"
#include "link/uKestAppClient.h"
#include "platform/uFontChooser.h"
#include "platform/uMessageBox.h"
#include "platform/uRatioSplitter.h"
#include "platform/uWebPane.h"
#include "render/uDataManage.h"
#include "rooms/ufrmChat.h"
#include "rooms/ufrmRoomTools.h"
#include "shell/uPathInfo.h"
#include "support/FakeMusicLib.h"
#include "support/GuiTestMain.h"
#include "support/PaneScript.h"
#include "tools/uMusicPlay.h"
#include "tools/ufrmMusic.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineScript>
#include <QtTest>

namespace {

QVariant Eval(TWebPane* Pane, const QString& Script) {
    return EvaluateInPane(*Pane, Script);
}

// Row n here becomes item n + 1 of the combo, because item 0 stands for all users. The middle row,
// zj01, is Window()'s default user and the room's creator.
const char* UserList = "{\"userlist\":[{\"userid\":\"kh01\",\"usertype\":1,\"username\":\"张三\"},"
                       "{\"userid\":\"zj01\",\"usertype\":2,\"username\":\"王专家\"},"
                       "{\"userid\":\"kh02\",\"usertype\":1,\"username\":\"李四\"}]}";

} // namespace

// FClient and FStore are shared by the slots, while each slot builds its own windows through
// Window(). Counts kept in FClient therefore carry over, and the tests compare them with a value
// read at their start.
class TstRoomsWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void roleLayouts_data();
    void roleLayouts();
    void recipientComboFollowsTheList();
    void sendingChecksAndKeys();
    void formattedInstructionIsLocked();
    void settingsOfARoom();
    void publicPaneKeepsTheNewest();
    void musicButtonOpensTheRoomsMusicWindow();

private:
    std::unique_ptr<TfrmChat> Window(int UserType, const QString& UserId = "zj01");

    QTemporaryDir FBin;
    TKestAppClient FClient;
    TDataManage FStore;
    QStringList FBoxes;
};

void TstRoomsWindow::initTestCase() {
    QVERIFY(FBin.isValid());
    SetPathInfoBinPath(FBin.path());
    // Answering true lets the code that raised the box run on without a person to press a button;
    // the tests read the boxes back from FBoxes.
    SetMessageBoxHook([this](QWidget*, const QString& Text, const QString& Title, TMsgIcon) {
        FBoxes << Title + QLatin1Char(':') + Text;
        return true;
    });
}

void TstRoomsWindow::init() {
    // Qt Test calls init() before each test function and each row of a data-driven one, so a test
    // may compare the whole of FBoxes with what it caused itself.
    FBoxes.clear();
}

std::unique_ptr<TfrmChat> TstRoomsWindow::Window(int UserType, const QString& UserId) {
    FClient.MeInfo = TMeInfo();
    FClient.MeInfo.UserId = UserId;
    FClient.MeInfo.UserType = UserType;
    FStore.SetUserID(UserId);
    auto w = std::make_unique<TfrmChat>(FClient, FStore);
    // The unique_ptr owns the window; with delete-on-close set, closing would delete it and the
    // pointer would then delete it again.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->SetRoomName(QStringLiteral("【实盘指导】王专家的互动区"));
    w->SetRoomID(7);
    // zj01 is also the default UserId, so Window(2) gives the creating expert, and another id
    // gives a user who did not create the room.
    w->State().CreateUser = QStringLiteral("zj01");
    w->State().Roomdeptid = QStringLiteral("01");
    w->resize(1000, 700);
    return w;
}

void TstRoomsWindow::roleLayouts_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("assistants");
    QTest::addColumn<bool>("full");
    QTest::newRow("customer") << 1 << "kh01"
                              << "" << false;
    QTest::newRow("creating expert") << 2 << "zj01"
                                     << "" << true;
    QTest::newRow("other expert") << 2 << "zj02"
                                  << "" << false;
    QTest::newRow("assisting adviser") << 4 << "gw01"
                                       << "gw01|" << true;
    QTest::newRow("service") << 3 << "kf01"
                             << "" << true;
}

void TstRoomsWindow::roleLayouts() {
    QFETCH(int, type);
    QFETCH(QString, user);
    QFETCH(QString, assistants);
    QFETCH(bool, full);
    auto w = Window(type, user);
    w->State().SetAssistantList(assistants);
    w->UpdateControl(type, QStringLiteral("zj01"));
    w->show();
    QCOMPARE(w->PlZhiLin->isVisibleTo(w.get()), full);
    QCOMPARE(w->GbUserList->isVisibleTo(w.get()), full);
    QCOMPARE(w->GbInputNotice->isVisibleTo(w.get()), full);
    QCOMPARE(w->FXHint->isVisibleTo(w.get()), !full);
    QCOMPARE(w->PlRightBottom->height(), full ? 280 : 185);
    // True for the customer and for zj02, an expert who did not create the room; false for the
    // creating expert, the adviser and the service user.
    QCOMPARE(w->GbZhuanJiaZl->isVisibleTo(w.get()), type == 1 || (type == 2 && !full));
    QCOMPARE(w->cmbItem->isVisibleTo(w.get()), type != 1 && type != 4);
    QVERIFY(!w->BtnMusic->isVisibleTo(w.get()));
    // The splitters keep their shares when the window grows.
    w->resize(1400, 900);
    // The public part should hold 75 percent of the two groups' height, give or take 3: 600 of 800
    // pixels gives 600 * 100 / 800 = 75. The check is retried because layouts may settle only as
    // events are processed.
    QTRY_VERIFY(qAbs(w->WebPublic->parentWidget()->height() * 100 /
                         (w->GbPublic->height() + w->GbAlone->height()) -
                     75) <= 3);
    QVERIFY(qAbs(w->splMain->widget(0)->width() - w->splMain->widget(1)->width()) <= 8);
}

void TstRoomsWindow::recipientComboFollowsTheList() {
    auto w = Window(2);
    w->show();
    w->State().SetUserInfoList(QString::fromUtf8(UserList));
    QCOMPARE(w->CbbUserList->count(), 4);
    QCOMPARE(w->CbbUserList->itemText(0), QStringLiteral("所有用户"));
    QCOMPARE(w->CbbUserList->itemText(2), QStringLiteral("[专家]王专家"));
    QCOMPARE(w->GbUserList->title(), QStringLiteral("在线用户(3)"));
    QVERIFY(w->State().IsCreateUserOnline());

    // A click on a row picks its user; choosing in the combo selects the row.
    const QModelIndex third = w->ListViewUser->model()->index(2, 0);
    // visualRect() is in viewport coordinates, so the click goes there. Row 2 then gives combo
    // item 2 + 1 = 3.
    QTest::mouseClick(w->ListViewUser->viewport(), Qt::LeftButton, {},
                      w->ListViewUser->visualRect(third).center());
    QCOMPARE(w->CbbUserList->currentIndex(), 3);
    w->CbbUserList->setCurrentIndex(1);
    QCOMPARE(w->ListViewUser->currentIndex().row(), 0);
    QVERIFY(w->ListViewUser->selectionModel()->isSelected(w->ListViewUser->currentIndex()));
    // Item 0 has no row of its own, so choosing it has to clear the selection rather than move it.
    w->CbbUserList->setCurrentIndex(0);
    QVERIFY(!w->ListViewUser->selectionModel()->hasSelection());

    // Removing the chosen recipient goes back to "所有用户"; rebuilding drops the old items.
    w->CbbUserList->setCurrentIndex(3);
    w->State().DeleteUserItem(QStringLiteral("kh02"));
    QCOMPARE(w->CbbUserList->count(), 3);
    QCOMPARE(w->CbbUserList->currentIndex(), 0);
    w->State().SetUserInfoList(QStringLiteral(
        "{\"userlist\":[{\"userid\":\"kh09\",\"usertype\":1,\"username\":\"新\"}]}"));
    QCOMPARE(w->CbbUserList->count(), 2);
    QCOMPARE(w->CbbUserList->itemText(1), QStringLiteral("[客户]新"));
}

void TstRoomsWindow::sendingChecksAndKeys() {
    auto w = Window(2);
    w->State().SetUserInfoList(QString::fromUtf8(UserList));
    w->show();
    // Earlier tests may have queued sends in the shared client, so the checks below count from
    // here.
    const int start = FClient.PendingSendCount();
    QTest::mouseClick(w->BtnSendMes, Qt::LeftButton); // empty: nothing
    QCOMPARE(FClient.PendingSendCount(), start);

    w->CbbUserList->setCurrentIndex(2); // the own user
    w->MmoMesContent->setPlainText(QStringLiteral("给自己"));
    QTest::mouseClick(w->BtnSendMes, Qt::LeftButton);
    QCOMPARE(FBoxes, QStringList{QStringLiteral("提示:不能给自己发消息！")});
    QCOMPARE(w->MmoMesContent->toPlainText(), QStringLiteral("给自己"));
    QCOMPARE(FClient.PendingSendCount(), start);

    // Ctrl+Enter sends by default, Enter adds a line; "按Enter发送" swaps them.
    w->CbbUserList->setCurrentIndex(0);
    w->MmoMesContent->setFocus();
    // The memo still holds the refused text, now addressed to everyone. Enter only adds a line to
    // it; Ctrl+Enter then sends it and empties the memo.
    QTest::keyClick(w->MmoMesContent, Qt::Key_Return);
    QCOMPARE(FClient.PendingSendCount(), start);
    QTest::keyClick(w->MmoMesContent, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(FClient.PendingSendCount(), start + 1);
    QVERIFY(w->MmoMesContent->toPlainText().isEmpty());
    w->mnEnter->trigger();
    w->MmoMesContent->setPlainText(QStringLiteral("x"));
    QTest::keyClick(w->MmoMesContent, Qt::Key_Return);
    QCOMPARE(FClient.PendingSendCount(), start + 2);

    // Ctrl+Enter still sends from the instruction memo although mnEnter has just been chosen.
    w->MmoZhiLin->setPlainText(QStringLiteral("买入"));
    QTest::keyClick(w->MmoZhiLin, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(FClient.PendingSendCount(), start + 3);
    QVERIFY(w->MmoZhiLin->toPlainText().isEmpty());

    // An empty notice brings up a box, unlike an empty message, which is passed over in silence.
    QTest::mouseClick(w->BtnSendNotice, Qt::LeftButton);
    QCOMPARE(FBoxes.last(), QStringLiteral("提示:请输入公告内容！"));
    w->MmRoomNotice->setPlainText(QStringLiteral("公告"));
    QTest::mouseClick(w->BtnSendNotice, Qt::LeftButton);
    QCOMPARE(FClient.PendingSendCount(), start + 4);
    QVERIFY(w->MmRoomNotice->toPlainText().isEmpty());

    // Memos take no more than their limit.
    w->MmoMesContent->setPlainText(QString(600, u'a'));
    QCOMPARE(w->MmoMesContent->toPlainText().size(), 500);
}

void TstRoomsWindow::formattedInstructionIsLocked() {
    auto w = Window(2);
    w->show();
    // HeyueStr goes with a formatted instruction. The memo is read-only meanwhile, so typing
    // cannot make the two disagree; clearing or sending empties the string and unlocks the memo.
    w->SetFormattedInstruction(QStringLiteral("买入 RB 3650"), QStringLiteral("code=RB"));
    QVERIFY(w->MmoZhiLin->isReadOnly());
    QTest::keyClicks(w->MmoZhiLin, QStringLiteral("zz"));
    QCOMPARE(w->MmoZhiLin->toPlainText(), QStringLiteral("买入 RB 3650"));
    QTest::mouseClick(w->rzbtbtnClear, Qt::LeftButton);
    QVERIFY(!w->MmoZhiLin->isReadOnly());
    QVERIFY(w->HeyueStr.isEmpty() && w->MmoZhiLin->toPlainText().isEmpty());
    w->SetFormattedInstruction(QStringLiteral("卖出"), QStringLiteral("code=M"));
    QTest::mouseClick(w->BtnSendCmd, Qt::LeftButton);
    QVERIFY(!w->MmoZhiLin->isReadOnly());
    QVERIFY(w->HeyueStr.isEmpty());
    // Features that are not part of the program yet stay disabled.
    QVERIFY(!w->BtnCreateZhiLin->isEnabled());
    QVERIFY(!w->BtnMesFace->isEnabled());
    QVERIFY(!w->CbMesWeibo->isEnabled() && !w->CbMesWeibo->isChecked());
}

void TstRoomsWindow::settingsOfARoom() {
    // Takes the place of the font dialog: it accepts with size 15 and bold switched off. The check
    // that bold survives relies on that second answer.
    SetFontChooserHook([](QWidget*, TFont& Font) {
        Font.Bold = false;
        Font.Size = 15;
        return true;
    });
    {
        // The block destroys the first window before the second is made, since the second must
        // read what the first saved. Room 17 is used because Window()'s own room 7 is shared with
        // the other tests.
        auto w = Window(2);
        w->SetRoomID(17);
        QVERIFY(w->mnCtrlEnter->isChecked());
        QCOMPARE(EditFont(w->MmoMesContent).Size, 12);
        QVERIFY(EditFont(w->MmoZhiLin).Bold);
        w->mnEnter->trigger();
        QTest::mouseClick(w->BtnSetCmdFont, Qt::LeftButton);
        QCOMPARE(EditFont(w->MmoZhiLin).Size, 15);
    } // saved as the window goes
    SetFontChooserHook(nullptr);
    auto again = Window(2);
    again->SetRoomID(17);
    QVERIFY(again->mnEnter->isChecked());
    QCOMPARE(EditFont(again->MmoZhiLin).Size, 15);
    QVERIFY(EditFont(again->MmoZhiLin).Bold); // styles are only ever added
    // The choice made for room 17 must not follow a window that moves on to room 8; another window
    // on room 8 still finds Ctrl+Enter.
    again->SetRoomID(8);
    auto other = Window(2);
    other->SetRoomID(8);
    QVERIFY(other->mnCtrlEnter->isChecked());
}

void TstRoomsWindow::publicPaneKeepsTheNewest() {
    auto w = Window(1, QStringLiteral("kh01"));
    w->show();
    w->EnableAllControl(true);
    const int limit = w->PublicFeed().Limit();
    for (int i = 0; i < limit + 60; ++i)
        w->WriteStrToWeb(IT_PubMes, QStringLiteral("<p>m%1</p>").arg(i));
    // The newest blocks stay, at most the limit of them (older ones go a tenth at a time).
    const QString last = QStringLiteral("m%1").arg(limit + 59);
    // The page works in another process, so the test waits until its last block is the last one
    // written before it counts.
    QTRY_COMPARE_WITH_TIMEOUT(
        Eval(w->WebPublic,
             "var l=document.getElementsByClassName('vxblock');l[l.length-1].innerText")
            .toString(),
        last, 30000);
    const int kept =
        Eval(w->WebPublic, "document.getElementsByClassName('vxblock').length").toInt();
    QVERIFY2(kept <= limit && kept >= limit * 9 / 10, qPrintable(QString::number(kept)));
    // The dropped blocks must be the oldest. With a limit of 100, 160 blocks are written; if 95
    // are kept, the first is m65, as 160 - 95 = 65, and the last is m159.
    QCOMPARE(
        Eval(w->WebPublic, "document.getElementsByClassName('vxblock')[0].innerText").toString(),
        QStringLiteral("m%1").arg(limit + 60 - kept));
    QVERIFY(Eval(w->WebPublic, "document.body.firstElementChild.id").toString() ==
            QStringLiteral("vxolder"));
    QCOMPARE(Eval(w->WebPublic, "document.querySelectorAll('#vxolder').length").toInt(), 1);

    // The top line's link is the program's own and never leaves the pane.
    QSignalSpy clicked(w->WebPublic, &TWebPane::CommandLinkClicked);
    // Scrolling to the top brings the link into view. getBoundingClientRect() counts from the
    // viewport's corner, so the centre can serve as a click position: left 10 and width 40 give x
    // = 30.
    const QVariant at = Eval(w->WebPublic, "window.scrollTo(0,0);var r=document.querySelector("
                                           "'#vxolder a').getBoundingClientRect();"
                                           "[r.left+r.width/2,r.top+r.height/2]");
    const QVariantList xy = at.toList();
    QCOMPARE(xy.size(), 2);
    // Qt WebEngine takes mouse input in a child widget, reached through focusProxy(); a click sent
    // to the pane itself would not reach the page.
    QWidget* surface = w->WebPublic->focusProxy();
    QVERIFY(surface);
    // The link opens the history viewer, a modal window: note its caption and close it.
    QString viewer;
    // A modal window runs its own event loop, in which this timer keeps firing. It has to be
    // started before the click, and it polls because the moment the viewer opens is not known.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            viewer = modal->windowTitle();
            modal->close();
        }
    });
    closer.start(200);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(xy[0].toInt(), xy[1].toInt()));
    QTRY_COMPARE_WITH_TIMEOUT(clicked.count(), 1, 5000);
    QCOMPARE(clicked.first().first().toString(), QStringLiteral("history"));
    QTRY_COMPARE_WITH_TIMEOUT(viewer, QStringLiteral("浏览历史记录"), 10000);
}

void TstRoomsWindow::musicButtonOpensTheRoomsMusicWindow() {
    RegisterRoomToolFeatures();
    auto w = Window(2);
    w->UpdateControl(2, QStringLiteral("zj01"));
    w->show();
    // The button shows in a course room only; without a player the user is told so.
    QVERIFY(w->BtnMusic->isEnabled());
    // click() works on a button that is enabled but hidden, as this one is outside a course room.
    w->BtnMusic->click();
    QCOMPARE(FBoxes, QStringList{QStringLiteral("提示:背景音乐播放器不可用！")});

    static QStringList calls; // outlives the player
    FClient.MusicPlay = std::make_unique<TMusicPlay>(std::make_unique<TFakeMusicLib>(calls));
    int roomId = -1;
    // Queued before the click, this runs inside the dialog's modal loop and closes the dialog,
    // without which click() would not return. roomId stays -1 if something other than the music
    // window opened.
    QTimer::singleShot(0, [&roomId] {
        if (auto* form = qobject_cast<TfrmMusic*>(QApplication::activeModalWidget())) {
            roomId = form->RoomID();
            form->reject();
        }
    });
    w->BtnMusic->click();
    // The window goes before the player it was built to use. The player leaves the shared client
    // before the last check, which returns from the function when it fails.
    w.reset();
    FClient.MusicPlay.reset();
    QCOMPARE(roomId, 7);
}

VX_GUI_TEST_MAIN(TstRoomsWindow)
#include "tst_rooms_window.moc"
