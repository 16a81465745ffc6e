// The room window's microblog boxes: a sent message goes to the official account (and the
// personal one when the user has a pair) under its topic with the link to the room page, a sent
// instruction to both accounts under "交易实验室"; a customer has no boxes and posts nothing.

#include "link/uKestAppClient.h"
#include "microblog/uWeibo.h"
#include "microblog/ufrmSendWeibo.h"
#include "platform/uMessageBox.h"
#include "render/uDataManage.h"
#include "rooms/ufrmChat.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"
#include "support/GuiTestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

// Drives a real TfrmChat with the sending function and the message boxes replaced by recorders.
// FClient, FStore and both recorders live as long as the test object, so Room sets the login again
// and empties the records for each test.
class TstMicroblogRoom : public QObject {
    Q_OBJECT
    QTemporaryDir FBin;
    TKestAppClient FClient;
    TDataManage FStore;
    QStringList FPosts; // token: text
    QStringList FBoxes;

    // Opens a room window for one kind of user. Paired decides whether the login brings a personal
    // token; without it the fresh MeInfo leaves none over from an earlier test.
    std::unique_ptr<TfrmChat> Room(int UserType, const QString& UserId, bool Paired) {
        FClient.MeInfo = TMeInfo();
        FClient.MeInfo.UserId = UserId;
        FClient.MeInfo.NickName = QStringLiteral("王专家");
        FClient.MeInfo.UserType = UserType;
        if (Paired) {
            FClient.MeInfo.oauth_token = QStringLiteral("mine");
            FClient.MeInfo.oauth_token_secret = QStringLiteral("minesecret");
        }
        // Must follow the filling of MeInfo, as it sets the microblog side up from the login data.
        FClient.Weibo->SetupFromLogin();
        FStore.SetUserID(UserId);
        auto w = std::make_unique<TfrmChat>(FClient, FStore);
        // The unique_ptr owns the window; with delete on close Qt would free it a second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->SetRoomID(7);
        w->State().CreateUser = QStringLiteral("zj01");
        w->UpdateControl(UserType, QStringLiteral("zj01"));
        w->EnableAllControl(true);
        w->show();
        // Cleared last, so the records hold just what the test itself causes.
        FPosts.clear();
        FBoxes.clear();
        return w;
    }

private slots:
    void initTestCase();
    void messagesAndInstructions();
    void customerPostsNothing();
};

void TstMicroblogRoom::initTestCase() {
    QVERIFY(FBin.isValid());
    // The configuration file is found through the bin path, so this comes before the web site is
    // written. That site is the start of the links expected in the posts.
    SetPathInfoBinPath(FBin.path());
    TIniFile(PathInfo().ConfigFile()).WriteString("Site", "WebSite", "http://site.test");
    // Answers each box at once with true and keeps its text, so no modal box can hold up the test.
    SetMessageBoxHook([this](QWidget*, const QString& Text, const QString&, TMsgIcon) {
        FBoxes << Text;
        return true;
    });
    InstallWeibo(FClient, nullptr);
    FClient.systemappkey = QStringLiteral("app");
    FClient.systemoauth_token = QStringLiteral("official");
    // Replaces the sender after InstallWeibo has set up FClient.Weibo, so nothing goes over the
    // network. Returning true leads to the success boxes. The picture path is appended to the
    // text, so an unexpected picture would make the comparison fail.
    FClient.Weibo->SendWeibo = [this](const QString&, const QString&, const QString& Token,
                                      const QString&, const QString& Text, const QString& Image) {
        FPosts << Token + QStringLiteral(": ") + Text + Image;
        return true;
    };
}

void TstMicroblogRoom::messagesAndInstructions() {
    auto w = Room(2, QStringLiteral("zj01"), true);
    QVERIFY(w->CbMesWeibo->isChecked() && w->CbCmdWeibo->isChecked());
    w->cmbItem->setCurrentText(QStringLiteral("同步历程"));
    // The outer blanks are there to be cleaned up: the expected posts have a single blank between
    // link and text and none at the end.
    w->MmoMesContent->setPlainText(QStringLiteral(" 多单持有 "));
    QTest::mouseClick(w->BtnSendMes, Qt::LeftButton);
    // The official post goes first and carries the nickname, the personal one 【Vornex】. Order and
    // spacing both count, as the lists are compared whole.
    QCOMPARE(FPosts,
             (QStringList{
                 "official: #盘中寄语#【王专家】  http://site.test/hudong.asp?pid=zj01 多单持有",
                 "mine: #盘中寄语#【Vornex】http://site.test/hudong.asp?pid=zj01 多单持有"}));
    QCOMPARE(FBoxes, (QStringList{"发送微博到官方微博成功！", "发送微博到个人微博成功！"}));

    FPosts.clear();
    w->MmoZhiLin->setPlainText(QStringLiteral("买入IF2406"));
    QTest::mouseClick(w->BtnSendCmd, Qt::LeftButton);
    // An instruction has the same two names but no link to the room page.
    QCOMPARE(FPosts, (QStringList{"official: #交易实验室#【王专家】买入IF2406",
                                  "mine: #交易实验室#【Vornex】买入IF2406"}));

    // Unticked: nothing goes out.
    FPosts.clear();
    w->CbMesWeibo->setChecked(false);
    w->MmoMesContent->setPlainText(QStringLiteral("不发微博"));
    QTest::mouseClick(w->BtnSendMes, Qt::LeftButton);
    QVERIFY(FPosts.isEmpty());
}

void TstMicroblogRoom::customerPostsNothing() {
    auto w = Room(1, QStringLiteral("kh01"), false);
    // isVisibleTo asks whether the box would show if the window did, so the result doesn't depend
    // on the window being on screen.
    QVERIFY(!w->CbMesWeibo->isVisibleTo(w.get()));
    w->MmoMesContent->setPlainText(QStringLiteral("老师好"));
    QTest::mouseClick(w->BtnSendMes, Qt::LeftButton);
    QVERIFY(FPosts.isEmpty());
}

VX_GUI_TEST_MAIN(TstMicroblogRoom)
#include "tst_microblog_room.moc"
