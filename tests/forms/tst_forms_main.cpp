// The main window on its real widgets: login results, menus by user type and module list, the
// reconnect sequence, forced logout, tabs, upload notifications, the friend tree and closing.

#include "backoffice/fdmMain.h"
#include "files/uWorkerNotice.h"
#include "link/uKestAppClient.h"
#include "link/uLoginValues.h"
#include "main/uSysNotice.h"
#include "main/ufrmCourse.h"
#include "main/ufrmFriendTree.h"
#include "main/ufrmMain.h"
#include "main/ufrmTalk.h"
#include "platform/uMessageBox.h"
#include "platform/uProcess.h"
#include "platform/uWebPane.h"
#include "render/uDataManage.h"
#include "shell/uGbk.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"
#include "shell/ufrmLogin.h"
#include "support/GuiTestMain.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <thread>

namespace {

// One message box as the hook received it. FBoxes holds them in the order they were raised, so a
// test can check both how many boxes appeared and what each one said.
struct TMainBox {
    QString Text;
    QString Title;
    TMsgIcon Icon;
};

// A tab window that counts the close events it gets.
class TCountingWindow : public QWidget {
public:
    // The counter belongs to the test and is held by reference, so it must outlive the window.
    // That is how the count can still be read after CloseTab has destroyed the widget.
    explicit TCountingWindow(int& Closes)
        : FCloses(Closes) {}

protected:
    void closeEvent(QCloseEvent* Event) override {
        ++FCloses;
        QWidget::closeEvent(Event);
    }

private:
    int& FCloses;
};

// A loopback port on which nobody listens.
quint16 ClosedPort() {
    // listen() without a port number lets the system pick a free one. The server is destroyed on
    // return and stops listening, so a connection to the returned port is refused at once instead
    // of waiting for a timeout.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// Fills in the account fields the tests vary; the other MeInfo fields keep their values. NickName
// is built from the id, "kh01" giving "测试kh01", so a test that needs another nickname has to set
// it after this call.
void SetUser(TKestAppClient& Client, const QString& Id, int Type, const QString& Modules) {
    Client.MeInfo.UserId = Id;
    Client.MeInfo.NickName = QStringLiteral("测试") + Id;
    Client.MeInfo.UserType = Type;
    Client.MeInfo.EnumModule = Modules;
}

// Calls the client's login handler directly, so no server is needed and the window has reacted by
// the time this returns. ErrorId 0 is a successful login; the failure tests pass other numbers.
void RaiseLogin(TfrmMain& Main, int ErrorId) {
    TKestAppClient& c = Main.AppClient();
    c.OnLogin(&c, ErrorId);
}

} // namespace

// Each test builds its own TfrmMain and mostly drives it by calling the client's On... handlers,
// then reads the widgets. The windows are separate, but the folder, the ini file in it and the
// installed hooks are shared by the whole run, so a test that replaces a hook has to put it back.
class TstFormsMain : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void loginResultMessages_data();
    void loginResultMessages();
    void failedReconnectLoginShowsNothing();
    void successfulLoginAppliesValues();
    void menuVisibility_data();
    void menuVisibility();
    void reconnectKeepsTrying();
    void forcedLogout();
    void forcedLogoutWithoutPopup();
    void forcedLogoutDoesNotReconnect();
    void tabs();
    void uploadNotifications();
    void windowRegistries();
    void noticesAndResults();
    void clockAndTimedHints();
    void friendTree();
    void courseSchedule();
    void closeSequence();

private:
    void InstallBoxHook();

    // Passed to SetPathInfoBinPath and also home to the test database. It is deleted with the test
    // object, so files written by one test are still there for the next.
    QTemporaryDir FDir;
    QList<TMainBox> FBoxes;
    // What the hook answers to every message box. closeSequence sets it to false to refuse the
    // exit question.
    bool FAnswer = true;
    // Exit codes passed to the halt hook. The login tests expect this to stay empty, both after a
    // failure and after a success.
    QList<int> FHalts;
};

void TstFormsMain::initTestCase() {
    QVERIFY(FDir.isValid());
    // Has to come before the first TfrmMain, because the tests and the window read and write their
    // files through PathInfo().
    SetPathInfoBinPath(FDir.path());
    InstallBoxHook();
    SetHaltHook([this](int Code) { FHalts << Code; });
}

// Kept apart from initTestCase because forcedLogoutDoesNotReconnect installs a hook of its own and
// calls this to bring the recording one back.
void TstFormsMain::InstallBoxHook() {
    SetMessageBoxHook([this](QWidget*, const QString& Text, const QString& Title, TMsgIcon Icon) {
        FBoxes << TMainBox{Text, Title, Icon};
        return FAnswer;
    });
}

// Qt Test runs this before every test function and again before every data row, so a row never
// sees boxes from the row before. FAnswer is reset as well, in case a test stopped while it was
// false.
void TstFormsMain::init() {
    FBoxes.clear();
    FHalts.clear();
    FAnswer = true;
}

// The message column holds the start of the expected text. An empty message means that no box may
// appear, as for 7 and 255, which have no text of their own.
void TstFormsMain::loginResultMessages_data() {
    QTest::addColumn<int>("errorid");
    QTest::addColumn<QString>("message");
    QTest::newRow("1") << 1 << QStringLiteral("该帐号已经登录！");
    QTest::newRow("2") << 2 << QStringLiteral("登录失败！服务器错误！");
    QTest::newRow("3") << 3 << QStringLiteral("无法连接到服务器，请检查网络连接！");
    QTest::newRow("4") << 4 << QStringLiteral("客户端版本太低");
    QTest::newRow("5") << 5 << QStringLiteral("用户名或密码错误！");
    QTest::newRow("6") << 6 << QStringLiteral("该账号已被限制登录，请联系您的财富顾问！");
    QTest::newRow("7") << 7 << QString();
    QTest::newRow("255") << 255 << QString();
}

void TstFormsMain::loginResultMessages() {
    QFETCH(int, errorid);
    QFETCH(QString, message);
    TfrmMain main;
    TfrmLogin dialog(main.AppClient());
    dialog.show();
    // The registered dialog is what makes a failure visible. failedReconnectLoginShowsNothing
    // raises error 5 without one and expects silence, while the same number here shows a box.
    main.SetLoginForm(&dialog);
    // Starts from disabled controls, so that finding BtnLogin enabled below proves the failure
    // handler gave them back.
    dialog.EnableControl(false);
    RaiseLogin(main, errorid);
    if (message.isEmpty()) {
        QVERIFY(FBoxes.isEmpty());
    } else {
        QVERIFY(!FBoxes.isEmpty());
        // Only the beginning is compared, since a box may say more after the fixed sentence. The
        // actual text is printed when the check fails.
        QVERIFY2(FBoxes.first().Text.startsWith(message), qPrintable(FBoxes.first().Text));
        QCOMPARE(FBoxes.first().Title, QStringLiteral("提示"));
        QCOMPARE(FBoxes.first().Icon, TMsgIcon::Error);
    }
    // Every failed answer counts and gives the controls back, whatever its number.
    QCOMPARE(dialog.TryTimes(), 1);
    QVERIFY(dialog.BtnLogin->isEnabled());
    QVERIFY(!main.AppClient().Connected());
    QVERIFY(FHalts.isEmpty());
}

void TstFormsMain::failedReconnectLoginShowsNothing() {
    TfrmMain main;
    // The precondition of this test: a new window has no login form, which is also the state a
    // reconnect runs in once the first login has cleared it.
    QVERIFY(!main.LoginForm());
    RaiseLogin(main, 5);
    QVERIFY(FBoxes.isEmpty());
}

void TstFormsMain::successfulLoginAppliesValues() {
    TfrmMain main;
    TKestAppClient& c = main.AppClient();
    SetUser(c, "kh02", 1, "0,2");
    // Set after SetUser, which overwrites the nickname. The prefix is expected to be split off:
    // panel 2 shows only 李四 and panel 3 shows the customer as 【VIP】.
    c.MeInfo.NickName = QStringLiteral("VIP_李四");
    c.MeInfo.IBTeach = true;
    // Counted from today so the date is near whenever the test runs. Three days ahead is close
    // enough to start the hour timer that repeats the warning.
    c.MeInfo.Vipedate = QDate::currentDate().addDays(3).toString("yyyy-MM-dd");
    c.MeInfo.Deptid = "01";
    c.deptnotice = QStringLiteral("<p>部门公告</p><script>alert(1)</script>");
    {
        TfrmLogin dialog(c);
        // The padding is deliberate: the name read back from the ini file below has to be the bare
        // "kh02".
        dialog.edUserName->setText(" kh02 ");
        dialog.show();
        main.SetLoginForm(&dialog);
        RaiseLogin(main, 0);
        QVERIFY(dialog.IsLogin());
        QVERIFY(!dialog.isVisible());
        // The window must let go of the dialog on success, because the dialog is destroyed at the
        // end of this block while the window lives on.
        QVERIFY(!main.LoginForm());
    }
    QVERIFY(FHalts.isEmpty());
    QCOMPARE(TIniFile(PathInfo().ConfigFile()).ReadString("TradeParam", "User", ""),
             QStringLiteral("kh02"));
    QCOMPARE(main.StatusPanel(0)->text(), QStringLiteral("当前状态：连接"));
    QCOMPARE(main.StatusPanel(1)->text(), QStringLiteral("账号：kh02"));
    QCOMPARE(main.StatusPanel(2)->text(), QStringLiteral("李四"));
    QCOMPARE(main.StatusPanel(3)->text(), QStringLiteral("【VIP】客户"));
    QVERIFY(main.StatusPanel(5)->text().startsWith(QStringLiteral("VIP截止日期： ")));
    QVERIFY(main.tmrHour->isActive());
    QVERIFY(!main.Menu("mnWeibo")->menuAction()->isVisible());
    QVERIFY(!main.Action("mnSendWeibo")->isVisible());
    QCOMPARE(main.DataManage().UserID(), QStringLiteral("kh02"));
    QFile notice(PathInfo().GetDeptNoticeFile("kh02"));
    QVERIFY(notice.open(QIODevice::ReadOnly));
    // The notice file is stored in GBK, so its bytes have to be decoded before the Chinese text
    // can be searched for.
    const QString noticeText = gbk::Decode(notice.readAll());
    QVERIFY2(noticeText.contains(QStringLiteral("部门公告")) && !noticeText.contains("script"),
             qPrintable(noticeText));
    QCOMPARE(LoginValues().UserId, QStringLiteral("kh02"));
    QCOMPARE(LoginValues().Deptid, QStringLiteral("01"));
    QVERIFY(!LoginValues().IsSuperAdmin);

    // An unparsable VIP date leaves the warning and panel 5 alone; the client stays usable.
    TfrmMain other;
    SetUser(other.AppClient(), "kh03", 1, "0");
    // Markup in a nickname is to be shown as typed. Panel 2 must therefore hold the tags literally
    // and be set to plain text, or the label would render them as a heading.
    other.AppClient().MeInfo.NickName = QStringLiteral("VIP_<h1>kh03</h1>");
    other.AppClient().MeInfo.IBTeach = true;
    other.AppClient().MeInfo.Vipedate = "20xx-13-45";
    RaiseLogin(other, 0);
    QVERIFY(!other.tmrHour->isActive());
    QCOMPARE(other.StatusPanel(5)->text(), QString());
    QCOMPARE(other.StatusPanel(0)->text(), QStringLiteral("当前状态：连接"));
    QCOMPARE(other.StatusPanel(2)->text(), QStringLiteral("<h1>kh03</h1>"));
    QCOMPARE(other.StatusPanel(2)->textFormat(), Qt::PlainText);
}

// Each row names a user type, a module list and a sample of actions that must be shown or hidden.
// Actions in neither list are not checked. In these rows type 1 is a customer, 2 an expert, 3
// service, 4 an adviser and 99 the administrator.
void TstFormsMain::menuVisibility_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("modules");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("hidden");
    // The module list is "0", the same as for the customer in the next row, so what becomes
    // visible here comes from type 99 alone. Being administrator does not show everything:
    // mnSendSysAnnounce stays hidden here but is visible to service in a later row.
    QTest::newRow("admin sees every tagged item")
        << 99 << "0"
        << QStringList{"mnUserManage",    "mnDeptManage",   "mnCourse",      "mnCrmAction",
                       "mnCustomer",      "mnExpertManage", "tbExpertWeb",   "tbQuotation",
                       "mnSendSysNotice", "mnChatLog",      "mnMyShareFile", "mnWeiboAction"}
        << QStringList{"mnSendSysAnnounce", "mnNoDisturb", "tbTrade", "mnSms", "mnSubscribe"};
    QTest::newRow("customer without modules")
        << 1 << "0" << QStringList{"mnReLogin", "mnExit", "mnCalc", "tbIntro", "mnModifyPwd"}
        << QStringList{"mnUserManage", "mnExpertWeb",     "tbExpertWeb",   "tbQuotation",
                       "mnCrmAction",  "mnCustomer",      "mnMyShareFile", "mnWeiboAction",
                       "mnChatLog",    "mnSendSysNotice", "mnNoDisturb"};
    QTest::newRow("service with customers only")
        << 3 << "0,21" << QStringList{"mnCrmAction",     "mnCustomer",        "mnChatLog",
                                      "mnSendSysNotice", "mnSendSysAnnounce", "mnWeiboAction"}
        << QStringList{"mnExpertManage", "mnIB", "mnUserManage", "mnNoDisturb", "tbActivities"};
    // The blank in "0, 2,8" is intended: the list has to be understood with spaces after the
    // commas. This is also the one row that expects mnNoDisturb to be visible.
    QTest::newRow("expert with archive and rooms")
        << 2 << "0, 2,8"
        << QStringList{"tbExpertWeb", "mnExpertWeb", "tbChatRoom", "mnChatRoom", "mnNoDisturb"}
        << QStringList{"mnQuotation", "tbQuotation", "mnCrmAction", "mnSendSysNotice", "mnChatLog"};
    QTest::newRow("adviser with a tool-bar module")
        << 4 << "0,5" << QStringList{"tbActivities", "mnKnowledge"}
        << QStringList{"mnCrmAction", "tbExpertWeb"};
}

void TstFormsMain::menuVisibility() {
    QFETCH(int, type);
    QFETCH(QString, modules);
    QFETCH(QStringList, visible);
    QFETCH(QStringList, hidden);
    TfrmMain main;
    SetUser(main.AppClient(), "u1", type, modules);
    RaiseLogin(main, 0);
    main.ApplyModulePermissions();
    for (const QString& name : visible) {
        QAction* a = main.Action(name);
        // A name that matches no action fails here with that name, before the pointer is used. The
        // hidden list gets the same check, so a misspelt or removed action can't pass as hidden.
        QVERIFY2(a, qPrintable(name));
        QVERIFY2(a->isVisible(), qPrintable(name + " should be visible"));
    }
    for (const QString& name : hidden) {
        QAction* a = main.Action(name);
        QVERIFY2(a, qPrintable(name));
        QVERIFY2(!a->isVisible(), qPrintable(name + " should be hidden"));
    }
}

// Runs two complete drops, each ending in a successful login. The second pass proves that the
// login reset the state: the countdown has to begin at 第1次 again and not continue from the earlier
// count.
void TstFormsMain::reconnectKeepsTrying() {
    TfrmMain main;
    TKestAppClient& c = main.AppClient();
    SetUser(c, "kh01", 1, "0");
    // One service friend who starts online, so that the drop has something to change: the group
    // count must fall to [0/1].
    c.MeInfo.UserList = QStringLiteral(
        R"({"userlist":[{"userid":"kf01","usertype":3,"nickname":"客服","isonline":true}]})");
    c.SetHostOverride("127.0.0.1");
    c.SetPortOverride(ClosedPort());
    RaiseLogin(main, 0);
    c.OnImFriendList(&c, c.MeInfo.UserList);
    QVERIFY(c.FindFriendInfoByID("kf01")->IsOnline);
    // With a tick every 10 ms, seven failed attempts and their countdowns fit in the five seconds
    // QTRY_VERIFY waits by default.
    main.tmrTryConnect->setInterval(10);
    QSignalSpy ticks(main.tmrTryConnect, &QTimer::timeout);

    for (int drop = 1; drop <= 2; ++drop) {
        // The handler runs synchronously and no event loop runs before the label checks, so the
        // timer can't have ticked yet. That is why the exact text "1秒后进行第1次连接" can be expected.
        c.OnDisConnect(&c);
        QCOMPARE(main.StatusPanel(0)->text(), QStringLiteral("当前状态：断开"));
        QVERIFY(!main.PlTryConnectWait->isHidden());
        QVERIFY(!main.BtnTryConnect->isHidden());
        QCOMPARE(main.BtnTryConnect->text(), QStringLiteral("立即重新连接"));
        QCOMPARE(main.lblTryConnect->text(),
                 QStringLiteral("掉线了！正在准备重新连接到服务器！请稍后......"));
        QCOMPARE(main.lblTryCountdown->text(), QStringLiteral("1秒后进行第1次连接"));
        QVERIFY(main.tmrTryConnect->isActive());
        // Without the link nobody is shown online.
        QVERIFY(!c.FindFriendInfoByID("kf01")->IsOnline);
        QVERIFY(main.tvFriend->GroupNode(3)->text(0).contains("[0/1]"));

        // A heartbeat that reports the link down meanwhile only rewrites panel 0.
        ticks.clear();
        c.OnHeartbeat(&c, false);
        // Shows that no tick came in between, so the unchanged countdown below says something
        // about the heartbeat alone.
        QCOMPARE(ticks.count(), 0);
        QCOMPARE(main.lblTryCountdown->text(), QStringLiteral("1秒后进行第1次连接"));

        // Failed attempts never give up: well past the old two tries it still counts down.
        QTRY_VERIFY(main.TryConnectTimes() >= 7);
        QVERIFY(main.tmrTryConnect->isActive());
        QVERIFY(!main.PlTryConnectWait->isHidden());
        QVERIFY(main.lblTryConnect->text().startsWith(QStringLiteral("正在尝试第")));
        // Only the form is matched, because both numbers keep moving while the timer runs.
        QVERIFY(main.lblTryCountdown->text().contains(
            QRegularExpression("^\\d+秒后进行第\\d+次连接$")));
        QVERIFY(FBoxes.isEmpty()); // failed attempts show no box

        // The button attempts at once, counted like any other attempt.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        c.SetPortOverride(server.serverPort());
        // Must come before the count is read. With a tick once a minute the timer can't add an
        // attempt of its own, so the rise by exactly one is due to the click.
        main.tmrTryConnect->setInterval(60000);
        const int before = main.TryConnectTimes();
        QTest::mouseClick(main.BtnTryConnect, Qt::LeftButton);
        QCOMPARE(main.TryConnectTimes(), before + 1);
        QCOMPARE(main.lblTryConnect->text(),
                 QStringLiteral("正在尝试第%1次连接,请稍后！").arg(before + 1));
        // Proves that the click opened a real connection and did not just change the label. The
        // server never accepts it, so it stays pending.
        QTRY_VERIFY(server.hasPendingConnections());

        // The bare TCP server sends no login answer, so the success is raised by hand.
        RaiseLogin(main, 0);
        QVERIFY(main.PlTryConnectWait->isHidden());
        QVERIFY(!main.tmrTryConnect->isActive());
        QCOMPARE(main.TryConnectTimes(), 0);
        QCOMPARE(main.StatusPanel(0)->text(), QStringLiteral("当前状态：连接"));
        // Restores the fast tick and a refusing port for the second pass; the local server goes
        // away at the end of this one.
        main.tmrTryConnect->setInterval(10);
        c.SetPortOverride(ClosedPort());
    }
}

void TstFormsMain::forcedLogout() {
    TfrmMain main;
    SetUser(main.AppClient(), "kh01", 1, "0");
    main.show();
    QPointer<QWidget> popup;
    QString title, html;
    // Stands in for the real popup. It hands back a window that deletes itself after 50 ms, which
    // can only happen if the forced logout keeps the event loop running while it waits for the
    // popup to go.
    main.ShowHintNotice = [&](const QString& Title, const QString& Html) {
        title = Title;
        html = Html;
        popup = new QWidget;
        popup->show();
        QTimer::singleShot(50, popup, &QObject::deleteLater);
        return popup.data();
    };
    bool popupGoneAtEnd = false;
    int terminated = 0;
    // Replaces ending the program. Whether the popup is gone is noted at this very moment, because
    // looking only after OnDisConnectUser has returned would not show which came first.
    main.Terminate = [&] {
        ++terminated;
        popupGoneAtEnd = popup.isNull();
    };
    TKestAppClient& c = main.AppClient();
    c.OnDisConnectUser(&c, QStringLiteral("管理员<script>alert(1)</script>请你下线"));
    QCOMPARE(terminated, 1);
    QVERIFY(popupGoneAtEnd);
    QVERIFY(!main.isVisible());
    QVERIFY(!c.Connected());
    QCOMPARE(title, QStringLiteral("您被强制下线了"));
    QVERIFY2(html.contains(QStringLiteral("原因是：")), qPrintable(html));
    QVERIFY2(!html.contains(QStringLiteral("script")), qPrintable(html));
}

// With no ShowHintNotice set, the notice falls back to a message box with the same title, and the
// reason follows "原因是：" as plain text. The program still ends exactly once.
void TstFormsMain::forcedLogoutWithoutPopup() {
    TfrmMain main;
    int terminated = 0;
    main.Terminate = [&] { ++terminated; };
    TKestAppClient& c = main.AppClient();
    c.OnDisConnectUser(&c, QStringLiteral("重复登录"));
    QCOMPARE(terminated, 1);
    QCOMPARE(FBoxes.size(), 1);
    QCOMPARE(FBoxes.first().Title, QStringLiteral("您被强制下线了"));
    QCOMPARE(FBoxes.first().Text, QStringLiteral("原因是：重复登录"));
}

// The link closed by the forced logout starts no reconnect while the notice is still shown.
void TstFormsMain::forcedLogoutDoesNotReconnect() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    TfrmMain main;
    TKestAppClient& c = main.AppClient();
    SetUser(c, "kh01", 1, "0");
    c.MeInfo.UserPwd = "pw";
    c.SetHostOverride("127.0.0.1");
    c.SetPortOverride(server.serverPort());
    // Unlike in the other tests, a real connection is needed, so that the forced logout has a link
    // to close and the window could take that closing for a lost connection.
    c.Login();
    QTRY_VERIFY(c.Connected());
    // Starts as true so that the test also fails if the box never appears and the hook never runs.
    bool reconnecting = true;
    // Takes the place of the recording hook to look at the reconnect state while the box is up. It
    // captures locals, so it must be replaced before this function returns. No check stands
    // between here and InstallBoxHook, since a failing QVERIFY would return early and leave the
    // hook behind.
    SetMessageBoxHook([&](QWidget*, const QString&, const QString&, TMsgIcon) {
        reconnecting = main.tmrTryConnect->isActive() || !main.PlTryConnectWait->isHidden();
        return true;
    });
    int terminated = 0;
    main.Terminate = [&] { ++terminated; };
    c.OnDisConnectUser(&c, QStringLiteral("重复登录"));
    InstallBoxHook();
    QCOMPARE(terminated, 1);
    QVERIFY(!c.Connected());
    QVERIFY(!reconnecting);
    QVERIFY(!main.tmrTryConnect->isActive());
    QCOMPARE(main.StatusPanel(0)->text(), QStringLiteral("当前状态：断开"));
}

void TstFormsMain::tabs() {
    TfrmMain main;
    int made = 0, closes = 0;
    const auto make = [&]() -> QWidget* {
        ++made;
        return new TCountingWindow(closes);
    };
    QVERIFY(main.OpenTab(QStringLiteral("服务指南"), make));
    QVERIFY(main.OpenTab(QStringLiteral("资讯导航"), make));
    QVERIFY(main.OpenTab(QStringLiteral("研究导航"), make));
    QCOMPARE(main.MainPageControl->count(), 3);
    QCOMPARE(main.MainPageControl->currentIndex(), 2);

    // Reopening a caption activates its tab.
    QWidget* page = main.OpenTab(QStringLiteral("资讯导航"), make);
    // Still three: for a caption that is already open the factory isn't called, and the existing
    // page is returned.
    QCOMPARE(made, 3);
    QCOMPARE(main.MainPageControl->count(), 3);
    QCOMPARE(main.MainPageControl->currentWidget(), page);
    // A factory that yields no window makes OpenTab return null, and no empty tab may be left
    // behind.
    QVERIFY(!main.OpenTab(QStringLiteral("没有窗口"), [] { return nullptr; }));
    QCOMPARE(main.MainPageControl->count(), 3);

    // The close button is on the active tab only, never on the first.
    QTabBar* bar = main.MainPageControl->tabBar();
    QVERIFY(!bar->tabButton(1, QTabBar::RightSide)->isHidden());
    QVERIFY(bar->tabButton(2, QTabBar::RightSide)->isHidden());
    // The first tab is now the active one and still must not show its button. It also stays
    // current while tab 1 is closed below.
    main.MainPageControl->setCurrentIndex(0);
    QVERIFY(bar->tabButton(0, QTabBar::RightSide)->isHidden());

    QVERIFY(!main.CloseTab(0));
    QCOMPARE(main.MainPageControl->count(), 3);
    QPointer<QWidget> closing = main.MainPageControl->widget(1);
    // Closing 资讯导航 moves 研究导航 from index 2 to 1. The page must get exactly one close event and be
    // destroyed by the time CloseTab returns.
    QVERIFY(main.CloseTab(1));
    QCOMPARE(closes, 1);
    QVERIFY(closing.isNull());
    QCOMPARE(main.MainPageControl->count(), 2);
    QCOMPARE(main.MainPageControl->currentIndex(), 0);
    QCOMPARE(main.MainPageControl->tabText(1), QStringLiteral("研究导航"));
}

void TstFormsMain::uploadNotifications() {
    TfrmMain main;
    TKestAppClient& c = main.AppClient();
    SetUser(c, "kh01", 1, "0");
    QStringList hints;
    main.ShowHintNotice = [&](const QString& Title, const QString& Html) -> QWidget* {
        hints << Title + QLatin1Char('|') + Html;
        return nullptr;
    };
    // Measured against the starting count, so sends already waiting in the client don't matter.
    const int before = c.PendingSendCount();
    // The upload worker's notifications, as it delivers them: events on the window's thread.
    std::thread worker([&main] {
        // postEvent may be called from any thread and takes ownership of the event; delivery
        // happens on the thread the window lives in. Of the three stored images only b.png carries
        // a nonzero number and only c.png a user id.
        QCoreApplication::postEvent(&main, new TWorkerNotice(WM_RoomImageStored, "a.png", 0, {}));
        QCoreApplication::postEvent(&main, new TWorkerNotice(WM_RoomImageStored, "b.png", 7, {}));
        QCoreApplication::postEvent(&main, new TWorkerNotice(WM_ImImageStored, "c.png", 0, "zj01"));
        QCoreApplication::postEvent(&main, new TWorkerNotice(WM_UploadFailed, {}, 0, {}));
    });
    worker.join();
    QCOMPARE(c.PendingSendCount(), before); // queued: nothing ran on the worker
    // This wait runs the event loop that delivers the queued events. Three stored images add two
    // sends, while the failure adds none and shows the one hint.
    QTRY_COMPARE(c.PendingSendCount(), before + 2);
    QCOMPARE(hints,
             QStringList(QStringLiteral("提示|图片上传失败，对方无法看到这张图片，请重新发送。")));
}

void TstFormsMain::windowRegistries() {
    TfrmMain main;
    SetUser(main.AppClient(), "kh01", 1, "0,89");
    // Has to be checked before an opener is installed below. The opener is static, shared by all
    // main windows, which is why the test removes it at the end.
    QVERIFY(!TfrmMain::HasFileShareForm());
    QVERIFY(!main.ShowFileShareForm("zj01")); // no file-share window type yet: nothing opens
    QStringList opened;
    TfrmMain::SetFileShareFormOpener([&](TfrmMain& Main, const QString& UserID) -> QWidget* {
        opened << UserID;
        // Parented to the main window but flagged as a window of its own: it shows separately and
        // the main window still owns it.
        return new QWidget(&Main, Qt::Window);
    });
    QPointer<TfrmTalk> talk = main.ShowTalkForm("zj01", false);
    QVERIFY(talk && talk->isVisible());
    QVERIFY(talk->isMinimized()); // an incoming message does not take the screen
    // User ids are matched without regard to case, so "ZJ01" finds the window opened for "zj01".
    // Passing true also restores it from its minimized state.
    QCOMPARE(main.ShowTalkForm("ZJ01", true), talk.data());
    QVERIFY(!talk->isMinimized());
    QCOMPARE(main.FindTalkForm("Zj01"), talk.data());
    // An id of blanks only opens nothing.
    QVERIFY(!main.ShowTalkForm("  ", true));
    QVERIFY(!main.FindFileShareForm("zj01")); // the two registries are apart
    // The menu item opens the share window of the user's own account, so it is found under "kh01".
    main.Action("mnMyShareFile")->trigger();
    QWidget* share = main.FindFileShareForm("kh01");
    QVERIFY(share && share->isVisible());
    QCOMPARE(main.ShowFileShareForm("KH01"), share);
    // One call only: asking for "KH01" returned the registered window and did not run the opener
    // again.
    QCOMPARE(opened, (QStringList{"kh01"}));
    talk->close(); // closing deregisters and frees the window
    QTRY_VERIFY(talk.isNull());
    QVERIFY(!main.FindTalkForm("zj01"));
    delete share; // a window destroyed without deregistering drops out
    QVERIFY(!main.FindFileShareForm("kh01"));
    TfrmMain::SetFileShareFormOpener(nullptr);
}

void TstFormsMain::noticesAndResults() {
    TfrmMain main;
    TKestAppClient& c = main.AppClient();
    SetUser(c, "kf01", 3, "0");
    c.MeInfo.IBTeach = true;
    c.MeInfo.Vipedate = QDate::currentDate().addDays(2).toString("yyyy-MM-dd");
    QStringList popups;
    main.ShowHintNotice = [&](const QString& Title, const QString& Html) {
        popups << Title + "|" + Html;
        return nullptr;
    };
    RaiseLogin(main, 0);
    // Drops whatever the login itself popped up, so the indexes below count from the first notice.
    popups.clear();

    c.OnRecNotice(&c, 0, 3, QStringLiteral("<b>放假</b><img src=x onerror=alert(1)>"));
    c.OnRecNotice(&c, 0, 99, QStringLiteral("维护"));
    c.OnRecNotice(&c, 5, 2, QStringLiteral("直播间公告")); // needs the room list: nothing yet
    c.OnRecNotice(&c, 0, 7, QStringLiteral("?"));
    QCOMPARE(popups.size(), 2);
    QVERIFY(popups[0].startsWith(QStringLiteral("系统公告|")));
    QVERIFY2(popups[0].contains("<b>放假</b>") && !popups[0].contains("onerror"),
             qPrintable(popups[0]));
    QVERIFY(popups[1].startsWith(QStringLiteral("系统通知|")));
    // With the room list: the room's window gets the notice, the popup names the room.
    main.AddRoomNotice = [](int RoomID, const QString& Html, QString& RoomName) {
        RoomName = QStringLiteral("早盘");
        return RoomID == 5 && !Html.contains("script");
    };
    c.OnRecNotice(&c, 5, 4, QStringLiteral("开盘<script>x()</script>"));
    c.OnRecNotice(&c, 6, 2, QStringLiteral("别的直播间"));
    QCOMPARE(popups.size(), 3);
    // Checks the room popup and removes it, leaving two entries. The text message results further
    // down are therefore popups[2] and popups[3].
    QCOMPARE(popups.takeLast(), QStringLiteral("直播间【早盘】公告|开盘"));
    main.AddRoomNotice = nullptr;
    QFile notice(PathInfo().GetDeptNoticeFile("kf01"));
    QVERIFY(notice.open(QIODevice::ReadOnly));
    QVERIFY(gbk::Decode(notice.readAll()).contains(QStringLiteral("放假")));

    TPhoneMesItem sent;
    sent.IsSendOk = true;
    // Emptied first, so the account text found afterwards must have been written by the handler.
    // Panel 2 is treated the same way further down.
    main.StatusPanel(1)->clear();
    c.OnRecPhoneMes(&c, sent);
    QCOMPARE(main.StatusPanel(1)->text(), QStringLiteral("账号：kf01"));
    sent.IsSendOk = false;
    c.OnRecPhoneMes(&c, sent);
    QVERIFY(popups[2].startsWith(QStringLiteral("系统提示|")) &&
            popups[2].contains("短信发送成功！"));
    QVERIFY(popups[3].contains(QStringLiteral("短信发送失败，请联系管理员！")));
    main.StatusPanel(2)->clear();
    c.OnDecreaseCmsCount(&c);
    QCOMPARE(main.StatusPanel(2)->text(), c.MeInfo.NickName);

    auto room = std::make_unique<TRoomItem>();
    room->RoomName = QStringLiteral("早盘");
    // The upper-case id still counts as the user's own "kf01", so this room gets a success box.
    // The next room belongs to zj01 and raises none, and the refusal adds the second box.
    room->WorkUser = "KF01";
    c.OnCreateRoom(&c, std::move(room), QString());
    auto other = std::make_unique<TRoomItem>();
    other->WorkUser = "zj01";
    c.OnCreateRoom(&c, std::move(other), QString());
    // A refusal reaches only the one who asked: its text is shown.
    c.OnCreateRoom(&c, nullptr, QStringLiteral("名称重复"));
    QCOMPARE(FBoxes.size(), 2);
    QCOMPARE(FBoxes[0].Text, QStringLiteral("创建直播间[早盘]成功！"));
    QCOMPARE(FBoxes[0].Icon, TMsgIcon::Information);
    QCOMPARE(FBoxes[1].Text, QStringLiteral("名称重复"));
    QCOMPARE(FBoxes[1].Icon, TMsgIcon::Error);
    // The one message the client raises by itself (a refused subscription) reaches a box.
    QVERIFY(c.ShowMessageHook);
    c.ShowMessageHook(QStringLiteral("订阅短信失败咯，请联系管理员！"), QStringLiteral("提示"));
    QCOMPARE(FBoxes.size(), 3);
    QCOMPARE(FBoxes[2].Title, QStringLiteral("提示"));
    QCOMPARE(FBoxes[2].Icon, TMsgIcon::Error);

    // The VIP warning repeats on the hour timer with the days left.
    QVERIFY(main.tmrHour->isActive());
    // Shortens the hour so the repeat comes at once. The end date was set two days from today,
    // which is where "2天" in the expected text comes from.
    main.tmrHour->setInterval(10);
    QSignalSpy hour(main.tmrHour, &QTimer::timeout);
    QVERIFY(hour.wait(5000));
    QVERIFY2(popups.last().startsWith(QStringLiteral("温馨提醒|")) &&
                 popups.last().contains(QStringLiteral("即将在2天后到期")),
             qPrintable(popups.last()));
}

void TstFormsMain::clockAndTimedHints() {
    // The reader is global and returns a text for type 3 only, so a 投资技巧 popup can come from
    // nowhere else. It is removed at the end of the test.
    SetSysNoticeReader([](int PType) {
        return PType == 3 ? QStringList{QStringLiteral("止损要严格")} : QStringList();
    });
    // Runs the same steps for a customer and for an expert. The expert goes through just as many
    // ticks, so an empty popup list means the hints were withheld and not merely late.
    for (const int type : {1, 2}) {
        TfrmMain main;
        TKestAppClient& c = main.AppClient();
        SetUser(c, "u1", type, "0");
        c.notice = QStringLiteral("关注螺纹钢");
        QStringList popups;
        main.ShowHintNotice = [&](const QString& Title, const QString& Html) {
            popups << Title + "|" + Html;
            return nullptr;
        };
        // A fixed time makes the clock panel predictable. Its date and time are compared at the
        // two ends, and the part between them is left open.
        main.Clock = [] { return QDateTime(QDate(2026, 3, 2), QTime(10, 20)); };
        RaiseLogin(main, 0);
        // One tick per millisecond brings the counter past 31 quickly. By then both hints for the
        // customer must have been shown, 近期推荐 exactly once.
        main.TmrShowTime->setInterval(1);
        QTRY_VERIFY(main.TryNoticeTimes() > 31);
        QVERIFY(main.StatusPanel(4)->text().startsWith(QStringLiteral("2026年3月2日  ")));
        QVERIFY(main.StatusPanel(4)->text().endsWith(QStringLiteral("  10:20:00")));
        if (type == 2) {
            QVERIFY2(popups.isEmpty(), qPrintable(popups.join('\n'))); // experts get no hints
            continue;
        }
        QCOMPARE(popups.filter(QStringLiteral("近期推荐|")).size(), 1);
        QVERIFY(popups.filter(QStringLiteral("近期推荐|")).first().contains("关注螺纹钢"));
        QVERIFY(popups.filter(QStringLiteral("投资技巧|")).first().contains("止损要严格"));
    }
    SetSysNoticeReader(nullptr);
}

void TstFormsMain::friendTree() {
    TfrmMain main;
    TKestAppClient& c = main.AppClient();
    SetUser(c, "kh01", 1, "0");
    main.Action("mnOpenMessage")->setChecked(true);
    QStringList alerts;
    main.ShowHintNotice = [&](const QString& Title, const QString& Html) {
        alerts << Title + "|" + Html;
        return nullptr;
    };
    // Covers the cases the tree must tell apart: the user's own entry in other letter case, one
    // service friend, an adviser with a phone number, two experts of whom one is online, and
    // another customer.
    c.MeInfo.UserList = QStringLiteral(
        R"({"userlist":[{"userid":"KH01","usertype":1,"nickname":"我"},)"
        R"({"userid":"kf01","usertype":3,"nickname":"客服","isonline":true},)"
        R"({"userid":"gw01","usertype":4,"nickname":"顾问","phonenum":"139","sex":1},)"
        R"({"userid":"zj01","usertype":2,"nickname":"专家一"},)"
        R"({"userid":"zj02","usertype":2,"nickname":"专家二","isonline":true},)"
        R"({"userid":"kh09","usertype":1,"nickname":"别的客户","isonline":true}]})");
    c.OnImFriendList(&c, c.MeInfo.UserList);

    TFriendTree* tree = main.tvFriend;
    QCOMPARE(tree->topLevelItemCount(), 3);
    // The count in brackets is online/total. Of the two experts only zj02 is online, which gives
    // [1/2] for their group.
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Vornex客服[1/1]"));
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("我的财富顾问[0/1]"));
    QCOMPARE(tree->topLevelItem(2)->text(0), QStringLiteral("我的专家[1/2]"));
    QCOMPARE(tree->topLevelItem(1)->child(0)->text(0), QStringLiteral("顾问[gw01]直线:139"));
    QCOMPARE(tree->topLevelItem(1)->child(0)->toolTip(0), QStringLiteral("顾问[gw01]直线:139"));
    QTreeWidgetItem* experts = tree->GroupNode(2);
    QVERIFY(experts->isExpanded());
    // Friends who are online come first, so 专家二 stands above 专家一 although the list names them the
    // other way round.
    QCOMPARE(experts->child(0)->text(0), QStringLiteral("专家二[zj02]"));
    QCOMPARE(experts->child(1)->text(0), QStringLiteral("专家一[zj01]"));
    QCOMPARE(c.FriendCount(), 5);          // the own entry is left out
    QVERIFY(c.FindFriendInfoByID("kh09")); // in the list, though no group shows customers
    QVERIFY(!tree->FriendNode(*c.FindFriendInfoByID("kh09")));

    // The state change arrives with the id in upper case and must still find zj01. The friend who
    // has just come online moves to the top of the group, ahead of zj02, who was online already.
    c.OnUserState(&c, 2, "ZJ01", QStringLiteral("专家一"), true);
    QCOMPARE(experts->child(0)->text(0), QStringLiteral("专家一[zj01]"));
    QCOMPARE(experts->text(0), QStringLiteral("我的专家[2/2]"));
    QCOMPARE(alerts.size(), 1);
    QVERIFY(alerts.first().startsWith(QStringLiteral("上线提醒|")));
    // Either spelling of the id is accepted: the one in the list or the one in the state change.
    QVERIFY(alerts.first().contains(QStringLiteral("【zj01】专家一上线了！")) ||
            alerts.first().contains(QStringLiteral("【ZJ01】专家一上线了！")));

    c.OnUserState(&c, 2, "zj02", QStringLiteral("专家二"), false);
    QCOMPARE(experts->child(1)->text(0), QStringLiteral("专家二[zj02]"));
    QCOMPARE(experts->text(0), QStringLiteral("我的专家[1/2]"));
    QCOMPARE(alerts.size(), 1); // a customer hears only of experts coming online

    // Double-clicking a friend opens the conversation; a group node opens nothing.
    emit tree->itemDoubleClicked(experts, 0);
    QVERIFY(!main.FindTalkForm("zj01"));
    emit tree->itemDoubleClicked(experts->child(0), 0);
    QVERIFY(main.FindTalkForm("zj01"));

    // An id that isn't in the friend list raises no alert, although the alert option is still on
    // here.
    c.OnUserState(&c, 2, "nobody", QStringLiteral("x"), true);
    QCOMPARE(alerts.size(), 1);
    // Switching the option off silences only the popup. The tree still follows the change, and
    // zj02 goes to the top as the latest to come online.
    main.Action("mnOpenMessage")->setChecked(false);
    c.OnUserState(&c, 2, "zj02", QStringLiteral("专家二"), true);
    QCOMPARE(alerts.size(), 1);
    QCOMPARE(experts->child(0)->text(0), QStringLiteral("专家二[zj02]"));

    // A friend added later gets a node without recounting; a garbage list empties the tree.
    auto added = std::make_unique<TMeInfo>();
    added->UserId = "zj03";
    added->NickName = QStringLiteral("专家三");
    added->UserType = 2;
    // AddFriendInfo takes over the new entry, and its result is passed on to the handler that adds
    // the node.
    c.OnAddUserToImUserList(&c, c.AddFriendInfo(std::move(added)));
    QCOMPARE(experts->childCount(), 3);
    c.MeInfo.UserList = QStringLiteral("{broken");
    c.OnImFriendList(&c, c.MeInfo.UserList);
    QCOMPARE(tree->topLevelItemCount(), 3);
    // The pointer is fetched again after the list was reloaded, since the old node may not have
    // survived it. The three groups remain, without any friends in them.
    QCOMPARE(experts = tree->GroupNode(2), tree->topLevelItem(2));
    QCOMPARE(experts->childCount(), 0);
    QCOMPARE(c.FriendCount(), 0);
}

void TstFormsMain::courseSchedule() {
    const QString file = FDir.filePath("backoffice.db");
    {
        // The connection and its query live in a block of their own, because removeDatabase must
        // not be called while objects still use the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "course-setup");
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE T_ChatRoom (RoomID integer PRIMARY KEY AUTOINCREMENT, "
                       "RoomName varchar(50), UserID varchar(6), CreateTime varchar(50), "
                       "SDate datetime, EDate datetime)"));
        QVERIFY(q.exec("INSERT INTO T_ChatRoom (RoomName, UserID) VALUES ('早盘', 'zj01')"));
    }
    QSqlDatabase::removeDatabase("course-setup");
    TIniFile ini(PathInfo().ConfigFile());
    ini.WriteString("Database", "Driver", "QSQLITE");
    // Points at a path where no database has been prepared, to get the warning first. The setting
    // is changed to the real file afterwards, and the same window must pick it up on the next
    // trigger.
    ini.WriteString("Database", "Database", FDir.filePath("missing.db"));

    TdmMain dataModule;
    TfrmMain main;
    main.Action("mnCourse")->trigger(); // no database: a warning, no window
    QCOMPARE(FBoxes.size(), 1);
    QCOMPARE(FBoxes[0].Text, QStringLiteral("请检查网络是否连接正常！"));
    QCOMPARE(FBoxes[0].Title, QStringLiteral("警告"));

    ini.WriteString("Database", "Database", file);
    // Reads the name through a separate connection, so it sees what was really written and not the
    // edits held in the window's model. All handles are released before removeDatabase. "unopened"
    // tells a failed open from an empty table.
    const auto stored = [&] {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "course-check");
        db.setDatabaseName(file);
        QString name = db.open() ? QString() : QStringLiteral("unopened");
        QSqlQuery q("SELECT RoomName FROM T_ChatRoom", db);
        if (q.next())
            name = q.value(0).toString();
        q.clear();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("course-check");
        return name;
    };
    QList<QString> asked;
    TMsgAnswer answer = TMsgAnswer::Cancel;
    // Reads answer by reference, so the code below can change the reply between two questions.
    SetYesNoCancelHook([&](QWidget*, const QString& Text, const QString& Title) {
        asked << Title + ":" + Text;
        return answer;
    });
    QStringList titles;
    bool roomIdEditable = true;
    // Queued before the menu item is triggered, because trigger() returns only when the modal
    // window has closed. The lambda then runs inside the window's own event loop.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfrmCourse*>(QApplication::activeModalWidget());
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("排课程序"));
        QHeaderView* header = form->grdCourse->horizontalHeader();
        for (int v = 0; v < header->count(); ++v)
            titles
                << form->adtCourse->headerData(header->logicalIndex(v), Qt::Horizontal).toString();
        QSqlTableModel* m = form->adtCourse;
        const QModelIndex name = m->index(0, m->fieldIndex("RoomName"));
        // RoomID is the key the database assigns, so the grid must not let it be edited. The
        // result is kept and checked after the window has closed.
        roomIdEditable = m->flags(m->index(0, m->fieldIndex("RoomID"))) & Qt::ItemIsEditable;
        QVERIFY(!form->btnSave->isEnabled());
        QVERIFY(m->setData(name, QStringLiteral("午盘")));
        QVERIFY(form->btnSave->isEnabled());
        form->btnSave->click();
        // Checked while the window is still open: the save button itself writes to the database,
        // not the closing.
        QCOMPARE(stored(), QStringLiteral("午盘"));
        QVERIFY(!form->btnSave->isEnabled());
        // Esc with unsaved edits asks: Cancel stays, No drops them.
        QVERIFY(m->setData(name, QStringLiteral("晚盘")));
        QTest::keyClick(form, Qt::Key_Escape);
        QVERIFY(form->isVisible());
        QCOMPARE(asked, QList<QString>{"提示:是否保存修改？"});
        answer = TMsgAnswer::No;
        QTest::keyClick(form, Qt::Key_Escape);
        QVERIFY(!form->isVisible());
    });
    main.Action("mnCourse")->trigger();
    QCOMPARE(titles, (QStringList{"互动区ID", "互动区名称", "课程开始时间", "课程结束时间",
                                  "老师ID", "创建日期"}));
    QVERIFY(!roomIdEditable);
    // One question for each Esc, the first answered with Cancel and the second with No. The
    // dropped 晚盘 never reached the table, so 午盘 is still stored.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(stored(), QStringLiteral("午盘"));
    QVERIFY(!dataModule.Connected()); // closing the window closes the connection
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "course-trigger");
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Lets the database refuse a single value: an update to 坏 aborts with "name refused",
        // while any other name goes through.
        QVERIFY(q.exec("CREATE TRIGGER refuse BEFORE UPDATE ON T_ChatRoom WHEN NEW.RoomName = '坏' "
                       "BEGIN SELECT RAISE(ABORT, 'name refused'); END"));
    }
    QSqlDatabase::removeDatabase("course-trigger");

    // A refused write is shown and the edits stay; closing saves on Yes, and stays when the
    // save is refused again.
    FBoxes.clear();
    asked.clear();
    answer = TMsgAnswer::Yes;
    bool stayed = false;
    // The save button is refused with the first box. The first close asks, tries to save on Yes
    // and is refused with the second box, so the window stays. After the name is changed to 夜盘,
    // the second close asks again, saves and closes. That makes two questions and two boxes.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfrmCourse*>(QApplication::activeModalWidget());
        QVERIFY(form);
        QSqlTableModel* m = form->adtCourse;
        const QModelIndex name = m->index(0, m->fieldIndex("RoomName"));
        QVERIFY(m->setData(name, QStringLiteral("坏")));
        form->btnSave->click();
        QVERIFY(form->btnSave->isEnabled());
        form->close();
        stayed = form->isVisible();
        QVERIFY(m->setData(name, QStringLiteral("夜盘")));
        form->close();
    });
    main.Action("mnCourse")->trigger();
    QVERIFY(stayed);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(FBoxes.size(), 2);
    QVERIFY2(FBoxes[0].Text.contains("name refused"), qPrintable(FBoxes[0].Text));
    QCOMPARE(FBoxes[0].Icon, TMsgIcon::Warning);
    QCOMPARE(stored(), QStringLiteral("夜盘"));
    // The hook refers to locals of this test and has to go before they do.
    SetYesNoCancelHook({});
}

void TstFormsMain::closeSequence() {
    TfrmMain main;
    SetUser(main.AppClient(), "kh05", 1, "0");
    int terminated = 0;
    main.Terminate = [&] { ++terminated; };
    main.show();
    const QString cutFile = PathInfo().CutScreenPath() + "shot.bmp";
    // The temporary QFile closes at the end of the statement, leaving an empty screenshot file for
    // the exit to delete.
    QFile(cutFile).open(QIODevice::WriteOnly);
    QVERIFY(QFile::exists(cutFile));

    FAnswer = false;
    // Answering no must stop the closing altogether: close() returns false, the window stays up
    // and Terminate isn't called.
    QVERIFY(!main.close());
    QVERIFY(main.isVisible());
    QCOMPARE(terminated, 0);
    QCOMPARE(FBoxes.size(), 1);
    QCOMPARE(FBoxes.first().Text, QStringLiteral("您确定要退出系统吗？"));
    QCOMPARE(FBoxes.first().Title, QStringLiteral("询问"));
    QCOMPARE(FBoxes.first().Icon, TMsgIcon::Question);

    FAnswer = true;
    main.Action("mnOpenRoomSound")->setChecked(false);
    // Leaves through the menu this time. With the answer now yes, the window hides, Terminate runs
    // once and the screenshot is removed.
    main.Action("mnExit")->trigger();
    QVERIFY(!main.isVisible());
    QCOMPARE(terminated, 1);
    QVERIFY(!QFile::exists(cutFile));
    const TIniFile options(PathInfo().GetUserConfigFile("kh05"));
    // The option unchecked just before the exit must have been saved in the user's own file. The
    // default "?" tells a missing entry from a stored "0".
    QCOMPARE(options.ReadString("Public", "IsOpenRoomSound", "?"), QStringLiteral("0"));
}

VX_GUI_TEST_MAIN(TstFormsMain)
#include "tst_forms_main.moc"
