// The tray and desktop notifications: a private message to a conversation window the user is not
// looking at is notified (not under do-not-disturb, not while the window is active), clicking the
// notification opens the window; the close question is asked once and remembered; the
// freedesktop notifier speaks the service's protocol (a stand-in service on this test's own
// session bus).

#include "link/uKestAppClient.h"
#include "main/uTalkRules.h"
#include "main/ufrmMain.h"
#include "main/ufrmTalk.h"
#include "platform/uDesktopNotifier.h"
#include "platform/uMessageBox.h"
#include "platform/uProcess.h"
#include "render/uClientFuns.h"
#include "render/uDataManage.h"
#include "shell/uPathInfo.h"
#include "support/ChatdProcess.h"
#include "support/GuiTestMain.h"
#include "support/RecordedBoxes.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMenu>
#include <QSqlQuery>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QtTest>
#include <memory>

namespace {

const QString Password = QStringLiteral("demo-pw-3");

class TFakeNotifier : public TDesktopNotifier {
public:
    void Show(const QString& Title, const QString& Body, const QString& Target) override {
        Shown << Title + QLatin1Char('|') + Body + QLatin1Char('|') + Target;
    }
    QStringList Shown;
};

// The notification service as a desktop runs it: remembers what it was asked to show.
class TNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList Calls;

public slots:
    uint Notify(const QString& AppName, uint ReplacesId, const QString& Icon,
                const QString& Summary, const QString& Body, const QStringList& Actions,
                const QVariantMap&, int Timeout) {
        Calls << QStringList{AppName,
                             QString::number(ReplacesId),
                             Icon,
                             Summary,
                             Body,
                             Actions.join(QLatin1Char(',')),
                             QString::number(Timeout)}
                     .join(QLatin1Char('|'));
        return 40 + uint(Calls.size());
    }
};

// A main window logged in without the dialog, its popups dropped.
struct TTrayDesk {
    explicit TTrayDesk(const QString& UserId, bool Login = true) {
        Main.Terminate = [this] { ++Terminated; };
        Main.ShowHintNotice = [](const QString&, const QString&) -> QWidget* { return nullptr; };
        TKestAppClient& c = Main.AppClient();
        c.MeInfo.UserId = UserId;
        c.MeInfo.UserPwd = Password;
        if (Login)
            c.Login();
    }
    ~TTrayDesk() { Main.AppClient().DisConnect(); }
    TfrmMain Main;
    int Terminated = 0;
};

// The message has reached the user (the local store has it).
bool Stored(TfrmMain& Main, const QString& Text) {
    QSqlQuery q(Main.DataManage().GetAdoCon());
    q.prepare(QStringLiteral("SELECT count(*) FROM T_ImMessages WHERE Content LIKE ?"));
    q.addBindValue(QLatin1Char('%') + Text + QLatin1Char('%'));
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

void SendAs(TKestAppClient& From, const QString& To, const QString& Text) {
    TMeInfo peer;
    peer.UserId = To;
    From.SendIMMessage(BuildTalkMessage(From.MeInfo, peer, Text, FontToStr(TFont{}), {}, nullptr));
}

} // namespace

class TstFormsTray : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void messageToAWindowNotLookedAtIsNotified();
    void roomNoticeFollowsTheRoomSoundAndOpensTheRooms();
    void closeAsksOnceAndRemembers_data();
    void closeAsksOnceAndRemembers();
    void freedesktopNotifierSpeaksTheService();

private:
    QTemporaryDir FDir;
    std::unique_ptr<TChatdProcess> FServer;
    QStringList FBoxes;
    QStringList FChoices;
    int FAnswer = 0;
};

void TstFormsTray::initTestCase() {
    QVERIFY(FDir.isValid());
    SetPathInfoBinPath(FDir.path());
    RecordMessageBoxes(FBoxes);
    SetChoiceBoxHook(
        [this](QWidget*, const QString& Text, const QString& Title, const QStringList& Answers) {
            FChoices << Title + QStringLiteral(": ") + Text + QLatin1Char('|') +
                            Answers.join(QLatin1Char('/'));
            return FAnswer;
        });
    SetHaltHook([](int) {});
    FServer = std::make_unique<TChatdProcess>(Password);
    QVERIFY(FServer->Port() > 0);
}

void TstFormsTray::cleanupTestCase() {
    FServer.reset();
}

void TstFormsTray::messageToAWindowNotLookedAtIsNotified() {
    TTrayDesk customer(QStringLiteral("kh01"));
    customer.Main.InstallTray(true);
    auto owned = std::make_unique<TFakeNotifier>();
    TFakeNotifier* notifier = owned.get();
    customer.Main.SetNotifier(std::move(owned));
    QSystemTrayIcon* tray = customer.Main.Tray();
    QVERIFY(tray);
    QCOMPARE(tray->toolTip(), QStringLiteral("Vornex Tessary"));
    TKestAppClient service;
    service.MeInfo.UserId = QStringLiteral("kf01");
    service.MeInfo.UserPwd = Password;
    service.Login();
    QTRY_VERIFY_WITH_TIMEOUT(customer.Main.AppClient().Connected() && service.Connected(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(customer.Main.AppClient().FindFriendInfoByID("kf01"), 10000);

    // The first message opens a minimised window: notified, counted on the tray. What the sender
    // typed is text, markup-like or not.
    SendAs(service, QStringLiteral("kh01"), QStringLiteral("您好，<b>开户</b>资料已收到"));
    QTRY_COMPARE_WITH_TIMEOUT(notifier->Shown.size(), 1, 10000);
    QCOMPARE(notifier->Shown[0],
             QStringLiteral("客服小林 发来消息|您好，<b>开户</b>资料已收到|talk:kf01"));
    TfrmTalk* talk = customer.Main.FindTalkForm(QStringLiteral("kf01"));
    QVERIFY(talk && talk->isMinimized());
    QCOMPARE(tray->toolTip(), QStringLiteral("Vornex Tessary - 未读消息：1"));
    QVERIFY(!tray->icon().isNull());

    // "免打扰" of the tray is the options menu's item: ticked there, nothing is notified.
    QMenu* menu = tray->contextMenu();
    QStringList entries;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            entries << a->text();
    QCOMPARE(entries, (QStringList{"打开主窗口", "设置我的状态为免打扰", "退出"}));
    QAction* noDisturb = customer.Main.Action(QStringLiteral("mnNoDisturb"));
    QVERIFY(menu->actions().contains(noDisturb));
    noDisturb->setChecked(true);
    SendAs(service, QStringLiteral("kh01"), QStringLiteral("第二条"));
    QTRY_COMPARE_WITH_TIMEOUT(tray->toolTip(), QStringLiteral("Vornex Tessary - 未读消息：2"),
                              10000);
    QCOMPARE(notifier->Shown.size(), 1);
    noDisturb->setChecked(false);

    // Clicking the notification brings the window up; looking at it clears its count.
    notifier->OnActivated(QStringLiteral("talk:kf01"));
    QVERIFY(!talk->isMinimized());
    QVERIFY(talk->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(talk));
    QTRY_COMPARE(tray->toolTip(), QStringLiteral("Vornex Tessary"));

    // While the window is active nothing is notified.
    SendAs(service, QStringLiteral("kh01"), QStringLiteral("第三条"));
    QTRY_VERIFY_WITH_TIMEOUT(Stored(customer.Main, QStringLiteral("第三条")), 10000);
    QCOMPARE(notifier->Shown.size(), 1);
    QCOMPARE(tray->toolTip(), QStringLiteral("Vornex Tessary"));

    // Minimised again it is notified again; closed, its count goes.
    talk->showMinimized();
    SendAs(service, QStringLiteral("kh01"), QStringLiteral("第四条"));
    QTRY_COMPARE_WITH_TIMEOUT(notifier->Shown.size(), 2, 10000);
    QCOMPARE(tray->toolTip(), QStringLiteral("Vornex Tessary - 未读消息：1"));
    talk->close();
    QCOMPARE(tray->toolTip(), QStringLiteral("Vornex Tessary"));
    service.DisConnect();
}

void TstFormsTray::roomNoticeFollowsTheRoomSoundAndOpensTheRooms() {
    TTrayDesk desk(QStringLiteral("kh02"), false);
    auto owned = std::make_unique<TFakeNotifier>();
    TFakeNotifier* notifier = owned.get();
    desk.Main.SetNotifier(std::move(owned));
    // The room list stands in: it takes the notice and names the room. Scripts never get as far
    // as the notification.
    desk.Main.AddRoomNotice = [](int, const QString&, QString& RoomName) {
        RoomName = QStringLiteral("黄金");
        return true;
    };
    TKestAppClient& c = desk.Main.AppClient();
    c.OnRecNotice(nullptr, 7, 2, QStringLiteral("<p>今晚<script>x()</script>八点</p>"));
    QCOMPARE(notifier->Shown, QStringList{"直播间【黄金】公告|今晚八点|room:7"});
    desk.Main.Action(QStringLiteral("mnOpenRoomSound"))->setChecked(false);
    c.OnRecNotice(nullptr, 7, 4, QStringLiteral("静音"));
    desk.Main.Action(QStringLiteral("mnOpenRoomSound"))->setChecked(true);
    desk.Main.Action(QStringLiteral("mnNoDisturb"))->setChecked(true);
    c.OnRecNotice(nullptr, 7, 2, QStringLiteral("免打扰"));
    // System notices have their own popup and no notification.
    desk.Main.Action(QStringLiteral("mnNoDisturb"))->setChecked(false);
    c.OnRecNotice(nullptr, 0, 99, QStringLiteral("系统"));
    QCOMPARE(notifier->Shown.size(), 1);

    notifier->OnActivated(QStringLiteral("room:7"));
    QVERIFY(desk.Main.isVisible());
    QCOMPARE(desk.Main.MainPageControl->tabText(desk.Main.MainPageControl->currentIndex()),
             TfrmMain::RoomListCaption);
    QVERIFY(desk.Main.ChatMain());
}

void TstFormsTray::closeAsksOnceAndRemembers_data() {
    QTest::addColumn<bool>("tray");
    QTest::addColumn<int>("answer"); // 0 the tray, 1 quit, -1 cancel
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("quit");
    QTest::addColumn<int>("stored"); // CloseAction in user.db after the first close
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("to the tray") << true << 0 << true << false << 1 << QStringList{};
    QTest::newRow("quit, the answer is the confirmation")
        << true << 1 << false << true << 2 << QStringList{};
    QTest::newRow("cancel keeps the window and asks again")
        << true << -1 << false << false << 0 << QStringList{};
    QTest::newRow("no tray: as before")
        << false << 0 << false << true << 0 << QStringList{"询问: 您确定要退出系统吗？"};
}

void TstFormsTray::closeAsksOnceAndRemembers() {
    QFETCH(bool, tray);
    QFETCH(int, answer);
    QFETCH(bool, hidden);
    QFETCH(bool, quit);
    QFETCH(int, stored);
    QFETCH(QStringList, boxes);
    const QString user = QStringLiteral("close%1").arg(QTest::currentDataTag()).remove(' ');
    QFile::remove(PathInfo().GetUserConfigFile(user));
    FChoices.clear();
    FBoxes.clear();
    FAnswer = answer;
    TTrayDesk desk(user, false);
    desk.Main.InstallTray(tray);
    desk.Main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&desk.Main));

    desk.Main.close();
    QCOMPARE(FChoices.size(), tray ? 1 : 0);
    if (tray)
        QCOMPARE(FChoices[0],
                 QStringLiteral("询问: 关闭主窗口时，是最小化到系统托盘，还是退出系统？"
                                "以后不再询问。|最小化到托盘/退出系统"));
    QCOMPARE(FBoxes, boxes);
    QCOMPARE(desk.Main.isVisible(), !hidden && !quit);
    QCOMPARE(desk.Terminated, quit ? 1 : 0);
    TMainOptions options;
    options.Load(PathInfo().GetUserConfigFile(user));
    QCOMPARE(int(options.CloseAction), stored);
    if (quit)
        return;

    // The next close: to the tray without a question, or the question again after a cancel.
    desk.Main.show();
    desk.Main.close();
    QCOMPARE(FChoices.size(), answer < 0 ? 2 : 1);
    QCOMPARE(desk.Terminated, 0);
    // The tray's "退出" quits through the usual confirmation, never to the tray, also while the
    // window is in the tray.
    QCOMPARE(desk.Main.isVisible(), answer < 0);
    FBoxes.clear();
    const QList<QAction*> items = desk.Main.Tray()->contextMenu()->actions();
    items.last()->trigger();
    QCOMPARE(FBoxes, QStringList{"询问: 您确定要退出系统吗？"});
    QCOMPARE(desk.Terminated, 1);
    QCOMPARE(FChoices.size(), answer < 0 ? 2 : 1);
}

void TstFormsTray::freedesktopNotifierSpeaksTheService() {
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run inside dbus-run-session");
    QVERIFY(!TFreedesktopNotifier::Available());
    QDBusConnection desktop =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop"));
    TNotificationService service;
    QVERIFY(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                   QDBusConnection::ExportAllSlots));
    QVERIFY(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));
    QVERIFY(TFreedesktopNotifier::Available());

    TFreedesktopNotifier notifier;
    QStringList opened;
    notifier.OnActivated = [&](const QString& Target) { opened << Target; };
    notifier.Show(QStringLiteral("张三 发来消息"), QStringLiteral("a<b & c"),
                  QStringLiteral("talk:kh01"));
    notifier.Show(QStringLiteral("直播间【黄金】公告"), QStringLiteral("今晚"),
                  QStringLiteral("room:7"));
    QTRY_COMPARE(service.Calls.size(), 2);
    // The body is escaped: the service may read markup.
    QCOMPARE(service.Calls[0], QStringLiteral("%1|0||张三 发来消息|a&lt;b &amp; c|default,打开|-1")
                                   .arg(QApplication::applicationDisplayName()));
    QTest::qWait(200); // the replies (ids 41 and 42) reach the notifier

    const auto signal = [&](const char* Name, uint Id, const QVariant& Second) {
        QDBusMessage m = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QString::fromLatin1(Name));
        m << Id << Second;
        QVERIFY(desktop.send(m));
    };
    // The second one clicked opens the room; a closed one and other actions open nothing.
    signal("NotificationClosed", 41, uint(2));
    signal("ActionInvoked", 41, QStringLiteral("default"));
    signal("ActionInvoked", 42, QStringLiteral("other"));
    signal("ActionInvoked", 42, QStringLiteral("default"));
    QTRY_COMPARE(opened, QStringList{"room:7"});
    QTest::qWait(200);
    QCOMPARE(opened, QStringList{"room:7"});
    desktop.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
}

VX_GUI_TEST_MAIN(TstFormsTray)
#include "tst_forms_tray.moc"
