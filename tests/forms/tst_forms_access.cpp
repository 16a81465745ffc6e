// The windows as a screen reader meets them: the login dialog, the main window, a conversation,
// the room list with a room, the file share and phone message windows, the notice popup and
// back-office windows, on a real chat server and the back-office fixture. Each window reports the
// window role with its title, every control has a name and Tab reaches it: walked in process over
// the accessibility interfaces, and from outside over the accessibility bus (this test's own
// session bus, its own bus launcher and a Python driver).

#include "backoffice/BackOfficeFixture.h"
#include "backoffice/fCustomer.h"
#include "backoffice/fOperator.h"
#include "files/ufrmFileShare.h"
#include "link/uKestAppClient.h"
#include "main/ufrmMain.h"
#include "main/ufrmTalk.h"
#include "phone/ufrmSendPhoneMes.h"
#include "platform/uProcess.h"
#include "rooms/ufrmChat.h"
#include "rooms/ufrmChatMain.h"
#include "rooms/ufrmHintNotice.h"
#include "shell/ufrmLogin.h"
#include "support/AccessibleWalk.h"
#include "support/ChatdProcess.h"
#include "support/GuiTestMain.h"
#include "support/LiveRooms.h"
#include "support/LoginThroughDialog.h"
#include "support/RecordedBoxes.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDialog>
#include <QProcess>
#include <QTimer>
#include <memory>

namespace {

// Read by the toolkit's accessibility bridge as the application starts, before main().
[[maybe_unused]] const bool AccessibilityOn = qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

const QString Password = QStringLiteral("demo-pw");
const QString RoomName = QStringLiteral("王专家的实盘指导");
const QString BusLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");

// The problems the Python driver finds among this program's windows (and the titles it misses),
// the event loop running meanwhile so that the program answers it.
QString AtSpiProblems(const QStringList& Titles) {
    QProcess driver;
    driver.setProcessChannelMode(QProcess::MergedChannels);
    driver.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral(VX_ATSPI_WALK),
                             QString::number(QCoreApplication::applicationPid())} +
                     Titles);
    if (!driver.waitForStarted())
        return QStringLiteral("the driver did not start");
    if (!QTest::qWaitFor([&] { return driver.state() == QProcess::NotRunning; }, 120000)) {
        driver.kill();
        driver.waitForFinished();
        return QStringLiteral("the driver took too long");
    }
    const QString out = QString::fromUtf8(driver.readAll());
    return driver.exitCode() == 0 ? QString()
                                  : out + QStringLiteral("(exit %1)").arg(driver.exitCode());
}

QWidget* TopLevel(const char* ClassName) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits(ClassName))
            return w;
    return nullptr;
}

} // namespace

class TstFormsAccess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyWindowAndControlIsNamed();

private:
    void Walk(QWidget* Window, const char* What);

    std::unique_ptr<TBackOfficeFixture> FBackOffice;
    std::unique_ptr<TChatdProcess> FChatd;
    QProcess FBus;
    QStringList FBoxes;
    QStringList FProblems;
    QStringList FWalked;
};

void TstFormsAccess::initTestCase() {
    FBackOffice = std::make_unique<TBackOfficeFixture>();
    TBackOfficeFixture::SetUser(QStringLiteral("admin"), 99, QString());
    FChatd = std::make_unique<TChatdProcess>(Password);
    QVERIFY(FChatd->Port() > 0);
    RecordMessageBoxes(FBoxes);
    SetHaltHook([](int) {});
    TfrmMain::SetFileShareFormOpener([](TfrmMain& Main, const QString& UserID) {
        return OpenFileShareForm(Main.AppClient(), UserID,
                                 [&Main](QWidget* Form) { Main.RemoveFileShareForm(Form); });
    });
    // The accessibility bus of this test's session; the toolkit joins it once it is there.
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run inside dbus-run-session");
    FBus.start(BusLauncher, {QStringLiteral("--launch-immediately")});
    QVERIFY2(FBus.waitForStarted(), qPrintable(BusLauncher));
    QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                 QStringLiteral("org.a11y.Bus")),
                             10000);
}

void TstFormsAccess::cleanupTestCase() {
    FChatd.reset();
    FBus.terminate();
    FBus.waitForFinished(5000);
}

void TstFormsAccess::Walk(QWidget* Window, const char* What) {
    if (!Window) {
        FProblems << QString::fromLatin1(What) + QStringLiteral(": window not open");
        return;
    }
    FWalked << QString::fromLatin1(What);
    FProblems << AccessibilityProblems(Window) << TabUnreachable(Window);
}

void TstFormsAccess::everyWindowAndControlIsNamed() {
    TfrmMain main;
    main.Terminate = [] {};
    // The windows opened here go before the main window they work through, also on a failure.
    const auto closeOthers = [&main](void*) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &main && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const std::unique_ptr<void, decltype(closeOthers)> closing(&main, closeOthers);
    QString busProblems;
    LoginThroughDialog(main, QStringLiteral("kh01"), Password, [&] {
        Walk(main.LoginForm(), "login dialog");
        busProblems += AtSpiProblems({main.LoginForm()->windowTitle()});
    });
    QVERIFY(main.AppClient().Connected());
    main.setWindowState(Qt::WindowNoState);
    main.resize(1280, 960);
    main.show();
    main.Action(QStringLiteral("mnChatRoom"))->trigger();
    TfrmChatMain* rooms = main.ChatMain();
    QVERIFY(rooms);
    QVERIFY(EnterRoom(*rooms, RoomName));
    Walk(&main, "main window with the room list and a room");

    Walk(main.ShowTalkForm(QStringLiteral("zj01"), true), "conversation window");
    Walk(main.ShowFileShareForm(QStringLiteral("kh01")), "file share window");
    Walk(ShowSendPhoneMes(main.AppClient(), QStringLiteral("张三"), QStringLiteral("13800000000")),
         "phone message window");

    Walk(ShowHintNotice(QStringLiteral("系统通知"), QStringLiteral("<b>今晚八点复盘</b>")),
         "notice popup");
    ShowCustomerForm();
    QWidget* customers = TopLevel("TfrmCustomer");
    Walk(customers, "customer window");
    QStringList titles{main.windowTitle()};
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != &main)
            titles << w->windowTitle();
    QCOMPARE(titles.size(), 6);
    busProblems += AtSpiProblems(titles);
    QTimer::singleShot(0, [this] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        Walk(dialog, "operator window");
        if (dialog)
            dialog->reject();
    });
    ShowOperatorForm(&main);

    QCOMPARE(FWalked.size(), 8);
    QVERIFY2(FProblems.isEmpty(), qPrintable(FProblems.join(QLatin1Char('\n'))));
    QVERIFY2(busProblems.isEmpty(), qPrintable(busProblems));
}

VX_GUI_TEST_MAIN(TstFormsAccess)
#include "tst_forms_access.moc"
