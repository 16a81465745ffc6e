// What a new user meets first: where the main window opens, its status panels, Chinese button
// texts, a message for every external program that cannot start, disabled items for windows
// that do not exist yet, and the registration dialog over the login dialog.

#include "link/uKestAppClient.h"
#include "main/ufrmMain.h"
#include "platform/uMessageBox.h"
#include "platform/uProcess.h"
#include "platform/uQtTranslations.h"
#include "shell/fReg.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"
#include "shell/ufrmLogin.h"
#include "support/GuiTestMain.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWindow>
#include <QtTest>

// Drives the real main window, login dialog and registration dialog through what a new user sees,
// without a chat server. Settings and made-up programs live in one temporary directory that is set
// as the program path before the first test. Message boxes are diverted into a list, which tests
// compare with the exact texts expected. The init step empties that list and the saved window
// placement before each test, so tests don't inherit these from one another.
class TstFormsStart : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(FDir.isValid());
        SetPathInfoBinPath(FDir.path());
        SetHaltHook([](int) {});
        // The hook stands in for the box: it notes the text and answers true at once, so no test
        // waits for somebody to press a button.
        SetMessageBoxHook([this](QWidget*, const QString& Text, const QString&, TMsgIcon) {
            FBoxes << Text;
            return true;
        });
    }
    // Qt Test calls this before every test function and again before each data row. Without the
    // erased section, a placement saved by one test would decide where the next test's window
    // opens.
    void init() {
        FBoxes.clear();
        TIniFile(PathInfo().ConfigFile()).EraseSection(QStringLiteral("MainForm"));
    }

    void mainWindowOpensMaximisedThenWhereItWasLeft() {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        {
            // The inner block destroys the first window before the second is built, so the second
            // can only learn its placement from what was saved.
            TfrmMain main;
            main.Terminate = [] {};
            main.show();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            // Window managers apply geometry asynchronously, hence the retrying compare here and
            // after each later change.
            QTRY_COMPARE(main.geometry(), screen);
            QVERIFY(main.isMaximized());
            QCOMPARE(main.splColumns->sizes().constFirst(), 190);
            // The maximised state has to go first, so that the rectangle set next becomes the
            // window's actual geometry.
            main.setWindowState(Qt::WindowNoState);
            main.setGeometry(100, 80, 700, 500);
            QTRY_COMPARE(main.geometry(), QRect(100, 80, 700, 500));
            // The contact column is widened by its handle.
            main.splColumns->setSizes({260, 440});
            QVERIFY(main.close());
        }
        TfrmMain again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QTRY_COMPARE(again.geometry(), QRect(100, 80, 700, 500));
        QVERIFY(!again.isMaximized());
        QCOMPARE(again.splColumns->sizes().constFirst(), 260);
    }

    void statusPanelsShowTheirWholeTexts() {
        TfrmMain main;
        TKestAppClient& c = main.AppClient();
        c.MeInfo.UserId = QStringLiteral("kh0123456789");
        c.MeInfo.NickName = QStringLiteral("一个很长很长很长的客户昵称");
        c.MeInfo.UserType = 1;
        // Calls the login handler directly with result 0, so the panels fill from the MeInfo
        // values set above without any connection.
        c.OnLogin(&c, 0);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTRY_VERIFY(!main.StatusPanel(4)->text().isEmpty()); // the clock, after a second
        for (int i = 0; i < TfrmMain::StatusPanelCount; ++i) {
            const QLabel* panel = main.StatusPanel(i);
            // Compares the label's width with the pixel width of its text in its own font; a
            // narrower label would cut the text off.
            QVERIFY2(panel->width() >= panel->fontMetrics().horizontalAdvance(panel->text()),
                     qPrintable(panel->text()));
            // QRect's right() is the last pixel inside, so panels may touch: one covering 0 to 49
            // passes beside one starting at 50, while a shared pixel fails.
            if (i > 0 && panel->isVisible())
                QVERIFY(main.StatusPanel(i - 1)->geometry().right() < panel->geometry().left());
        }
    }

    void qtTextsAreChinese() {
        QCOMPARE(LoadQtTranslations(), QStringList());
        QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("x"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
        QWebEnginePage page;
        const QString back = page.action(QWebEnginePage::Back)->text();
        // The exact translation is not pinned down: the text must differ from the English word and
        // begin with a character above U+2000, which rules out Latin letters.
        QVERIFY2(back != QLatin1String("Back") && back.front().unicode() > 0x2000,
                 qPrintable(back));
    }

    // Every program the menus start says what went wrong when it cannot run.
    void externalProgramsThatCannotStartAreReported_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<QString>("message");
        QTest::newRow("calculator missing")
            << "mnCalc"
            << "Calculator"
            << "calc.exe" << false << "无法启动计算器：%1\n找不到这个文件。";
        // The trailing mark makes the test create the file, here without execute permission, which
        // separates "not a program" from "not found".
        QTest::newRow("headset test not a program")
            << "mnMicTest"
            << "MicroPhone"
            << "MicroPhone.exe!" << false
            << "无法启动耳麦测试程序：%1\n这个文件不是可以运行的程序。";
        QTest::newRow("updater missing")
            << "mnUpdate"
            << "Updater"
            << "Update.exe" << false << "无法启动升级程序：%1\n找不到这个文件。";
        // A null message means that no box may appear.
        QTest::newRow("calculator runs") << "mnCalc"
                                         << "Calculator"
                                         << "calc.sh!" << true << QString();
    }
    void externalProgramsThatCannotStartAreReported() {
        QFETCH(QString, item);
        QFETCH(QString, key);
        QFETCH(QString, file);
        QFETCH(bool, executable);
        QFETCH(QString, message);
        // A name ending in "!" is made as a file first.
        const bool make = file.endsWith(u'!');
        // The mark is dropped only after it has been noted, so both the path and the configured
        // name are the real file name.
        file.remove(u'!');
        const QString path = FDir.filePath(file);
        if (make) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A script that ends at once, so the row that runs it leaves no process behind.
            f.write("#!/bin/sh\nexit 0\n");
            f.close();
            if (executable)
                f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        // The setting holds a bare file name, yet the message must show the full path: the name is
        // resolved against the program directory, which is FDir here.
        TIniFile(PathInfo().ConfigFile()).WriteString(QStringLiteral("Site"), key, file);
        TfrmMain main;
        main.Action(item)->trigger();
        // Comparing the whole list also catches a second box, or a box when the program did start.
        QCOMPARE(FBoxes, message.isEmpty() ? QStringList() : QStringList{message.arg(path)});
    }

    // An enabled item always does something visible: the ones whose window is not there yet
    // wait disabled.
    void itemsWithoutTheirWindowAreDisabled() {
        TfrmMain main;
        for (const char* name : {"mnIB", "mnMyShareFile"})
            QVERIFY2(!main.Action(QLatin1String(name))->isEnabled(), name);
        // The opener is static and takes effect on a window that already exists. It is never
        // called here, since the item is only checked and not triggered.
        TfrmMain::SetFileShareFormOpener(
            [](TfrmMain& Main, const QString&) { return new QWidget(&Main, Qt::Window); });
        QVERIFY(main.Action(QStringLiteral("mnMyShareFile"))->isEnabled());
        // Removing the opener disables the item again and keeps the shared setting from leaking
        // into later tests.
        TfrmMain::SetFileShareFormOpener(nullptr);
        QVERIFY(!main.Action(QStringLiteral("mnMyShareFile"))->isEnabled());
    }

    // The registration dialog comes up over the modal login dialog, and the login goes on once
    // it is closed.
    void registrationOpensOverTheLoginDialog() {
        TKestAppClient client;
        TfrmLogin login(client);
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        QWidget* parent = nullptr;
        QWindow* over = nullptr; // the window it is kept on top of
        bool modal = false;
        // The click below does not return while the registration dialog is open, so a timer
        // running inside that dialog's event loop has to inspect and close it. It must be started
        // before the click.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* reg = qobject_cast<TfrmReg*>(w); reg && reg->isVisible()) {
                    // Noted before close(), because the dialog can't be relied on afterwards. If
                    // it never appears, parent stays null and the comparison after the click
                    // fails.
                    parent = reg->parentWidget();
                    over = reg->windowHandle()->transientParent();
                    modal = reg->windowModality() == Qt::ApplicationModal;
                    reg->close();
                }
        });
        poll.start(50);
        QTest::mouseClick(login.lblReg, Qt::LeftButton); // returns when the dialog has closed
        poll.stop();
        QCOMPARE(parent, &login);
        QCOMPARE(over, login.windowHandle());
        QVERIFY(modal);
        QVERIFY(login.isVisible());
        QVERIFY(login.Waiting());
        QVERIFY(login.BtnLogin->isEnabled());
        // An empty account name gives a known message, which proves that the login dialog takes
        // clicks again after the registration dialog has gone.
        login.edUserName->setText(QString());
        QTest::mouseClick(login.BtnLogin, Qt::LeftButton);
        QCOMPARE(FBoxes, QStringList{QStringLiteral("帐号不能为空！")});
    }

private:
    // Removes the directory, with the settings and programs made in it, when the test object is
    // destroyed.
    QTemporaryDir FDir;
    QStringList FBoxes;
};

VX_GUI_TEST_MAIN(TstFormsStart)
#include "tst_forms_start.moc"
