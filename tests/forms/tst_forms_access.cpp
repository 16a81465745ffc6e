// The windows as a screen reader meets them: the login dialog, the main window, a conversation,
// the room list with a room, the file share and phone message windows and back-office windows,
// on a real chat server and the back-office fixture. Each window reports the window role with its
// title, and every control has a name.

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
#include "shell/ufrmLogin.h"
#include "support/AccessibleWalk.h"
#include "support/ChatdProcess.h"
#include "support/GuiTestMain.h"
#include "support/LiveRooms.h"
#include "support/RecordedBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <memory>

namespace {

const QString Password = QStringLiteral("demo-pw");
const QString RoomName = QStringLiteral("【实盘指导】王专家的互动区");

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
    void everyWindowAndControlIsNamed();

private:
    void Walk(QWidget* Window, const char* What);

    std::unique_ptr<TBackOfficeFixture> FBackOffice;
    std::unique_ptr<TChatdProcess> FChatd;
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
    TfrmMain::SetFileShareFormOpener(OpenFileShareForm);
}

void TstFormsAccess::Walk(QWidget* Window, const char* What) {
    if (!Window) {
        FProblems << QString::fromLatin1(What) + QStringLiteral(": window not open");
        return;
    }
    FWalked << QString::fromLatin1(What);
    FProblems << AccessibilityProblems(Window);
}

void TstFormsAccess::everyWindowAndControlIsNamed() {
    TfrmMain main;
    main.Terminate = [] {};
    QTimer::singleShot(0, [this] {
        Walk(frmLogin, "login dialog");
        frmLogin->edUserName->setText(QStringLiteral("kh01"));
        frmLogin->edPassword->setText(Password);
        QTest::mouseClick(frmLogin->BtnLogin, Qt::LeftButton);
    });
    QTimer::singleShot(20000, [] {
        if (frmLogin)
            frmLogin->reject();
    });
    main.RunLogin();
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

    ShowCustomerForm();
    Walk(TopLevel("TfrmCustomer"), "customer window");
    QTimer::singleShot(0, [this] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        Walk(dialog, "operator window");
        if (dialog)
            dialog->reject();
    });
    ShowOperatorForm(&main);

    QCOMPARE(FWalked.size(), 7);
    QVERIFY2(FProblems.isEmpty(), qPrintable(FProblems.join(QLatin1Char('\n'))));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &main && w->isVisible() && !w->inherits("TfrmChat"))
            w->close();
}

VX_GUI_TEST_MAIN(TstFormsAccess)
#include "tst_forms_access.moc"
