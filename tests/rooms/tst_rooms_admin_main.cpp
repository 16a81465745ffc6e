// What the main window reaches of the room administration: the notice menu items open the
// notice dialog of their type, and closing the window ends the video-teaching client.

#include "RoomDialogDriver.h"
#include "link/uKestAppClient.h"
#include "main/ufrmMain.h"
#include "platform/uMessageBox.h"
#include "rooms/ufrmInputNotice.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"
#include "support/GuiTestMain.h"

#include <QAction>
#include <QProcess>
#include <QTemporaryDir>

// Runs the real main window against a temporary bin folder, with message boxes answered by a hook
// that returns true. One test triggers menu actions, row by row, and inspects the dialog each
// opens. The other starts a child process, names it in the configuration and expects closing the
// window to end it. Both replace Terminate with an empty function before using the window.
class TstRoomsAdminMain : public QObject {
    Q_OBJECT
    QTemporaryDir FBin;

private slots:
    void initTestCase() {
        SetPathInfoBinPath(FBin.path());
        SetMessageBoxHook([](QWidget*, const QString&, const QString&, TMsgIcon) { return true; });
    }
    void cleanupTestCase() { SetMessageBoxHook({}); }

    void noticeMenuItems_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("caption");
        QTest::newRow("system notice") << "mnSendSysNotice" << 99 << "系统通知";
        QTest::newRow("announcement") << "mnSendSysAnnounce" << 3 << "发送公告";
    }

    void noticeMenuItems() {
        QFETCH(QString, item);
        QFETCH(int, type);
        QFETCH(QString, caption);
        TfrmMain main;
        main.Terminate = [] {};
        QAction* action = main.Action(item);
        QVERIFY(action && action->isEnabled());
        int opened = 0;
        // Armed before the trigger, because the counter is compared as soon as trigger() returns.
        // The handler also has to reject the dialog, or its modal loop would go on.
        WhenModal<TfrmInputNotice>([&](TfrmInputNotice* d) {
            ++opened;
            QCOMPARE(d->windowTitle(), caption);
            QCOMPARE(d->NoticeType(), type);
            d->reject();
        });
        action->trigger();
        QCOMPARE(opened, 1);
    }

    void closeEndsTheVideoClient() {
        // The process id keeps this copy's name unique, which matters as the configuration holds
        // only the file name.
        const QString program =
            FBin.filePath(QStringLiteral("Video%1.exe").arg(QCoreApplication::applicationPid()));
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));
        TIniFile(PathInfo().ConfigFile())
            .WriteString(QStringLiteral("Site"), QStringLiteral("VideoClient"),
                         QFileInfo(program).fileName());
        QProcess video;
        // Sixty seconds is far beyond the three-second wait below, so finishing in time means it
        // was ended from outside.
        video.start(program, {QStringLiteral("60")});
        QVERIFY(video.waitForStarted());

        TfrmMain main;
        main.AppClient().MeInfo.UserId = QStringLiteral("kh05");
        main.Terminate = [] {};
        main.show();
        QVERIFY(main.close());
        QVERIFY(video.waitForFinished(3000));
        // A sleep that simply ran out would report NormalExit.
        QCOMPARE(video.exitStatus(), QProcess::CrashExit);
    }
};

VX_GUI_TEST_MAIN(TstRoomsAdminMain)
#include "tst_rooms_admin_main.moc"
