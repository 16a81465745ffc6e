// End to end: the desktop program's start — the main window with the login dialog inside it —
// against a real vornex-chatd on loopback; the logged-in window is saved as a screenshot.

#include "link/uKestAppClient.h"
#include "main/ufrmFriendTree.h"
#include "main/ufrmMain.h"
#include "platform/uMessageBox.h"
#include "platform/uProcess.h"
#include "platform/uWebPane.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"
#include "shell/ufrmLogin.h"
#include "support/ChatdProcess.h"
#include "support/GuiTestMain.h"
#include "support/LoginThroughDialog.h"
#include "support/RecordedBoxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

class TstFormsMainLogin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void logsInAndShowsContacts();

private:
    QTemporaryDir FDir;
    std::unique_ptr<TChatdProcess> FServer;
    QStringList FBoxes;
    QList<int> FHalts;
};

void TstFormsMainLogin::initTestCase() {
    QVERIFY(FDir.isValid());
    SetPathInfoBinPath(FDir.path());
    RecordMessageBoxes(FBoxes);
    SetHaltHook([this](int Code) { FHalts << Code; });

    FServer = std::make_unique<TChatdProcess>(QStringLiteral("demo-pw"));
    QVERIFY(FServer->Port() > 0);
}

void TstFormsMainLogin::cleanupTestCase() {
    FServer.reset();
}

void TstFormsMainLogin::logsInAndShowsContacts() {
    TfrmMain main;
    int terminated = 0;
    main.Terminate = [&] { ++terminated; };
    LoginThroughDialog(main, QStringLiteral("kh01"), QStringLiteral("demo-pw"));
    QVERIFY2(FHalts.isEmpty(), qPrintable(FBoxes.join('\n')));
    QVERIFY2(FBoxes.isEmpty(), qPrintable(FBoxes.join('\n')));
    // Without a window manager under Xvfb a maximised window keeps its small size.
    main.setWindowState(Qt::WindowNoState);
    main.resize(1280, 900);
    main.show();

    QCOMPARE(main.StatusPanel(0)->text(), QStringLiteral("当前状态：连接"));
    QCOMPARE(main.StatusPanel(1)->text(), QStringLiteral("账号：kh01"));
    QCOMPARE(main.StatusPanel(3)->text(), QStringLiteral("客户"));
    QVERIFY(main.windowTitle().endsWith(QStringLiteral(" V1.2.9")));
    QCOMPARE(main.MainPageControl->tabText(0), QStringLiteral("服务指南"));

    // The contact list arrives after the login answer and fills the tree.
    TFriendTree* tree = main.tvFriend;
    QTRY_VERIFY_WITH_TIMEOUT(tree->topLevelItemCount() == 3, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(main.AppClient().FriendCount() > 0, 10000);
    int friends = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        friends += tree->topLevelItem(i)->childCount();
    QVERIFY(friends > 0);
    QVERIFY(main.AppClient().FindFriendInfoByID("zj01"));
    QVERIFY(tree->GroupNode(2)->text(0).startsWith(QStringLiteral("我的专家[")));

    // Let a heartbeat-free moment pass for painting, then keep the picture.
    QTest::qWait(300);
    const QString shot = QStringLiteral(QT_TESTCASE_BUILDDIR) + "/tst_forms_main_login.png";
    QVERIFY(main.grab().save(shot));
    qInfo("screenshot: %s", qPrintable(shot));
    QCOMPARE(terminated, 0);
    main.AppClient().DisConnect();
}

VX_GUI_TEST_MAIN(TstFormsMainLogin)
#include "tst_forms_main_login.moc"
