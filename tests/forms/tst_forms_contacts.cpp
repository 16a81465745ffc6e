// The friend column and the conversation window on their real widgets: the tree for each kind of
// user against one contact list, presence moves and alerts, the search box, the context menu,
// and the conversation window's send rules, keys, profile and received messages.

#include "compose/ufrmComposeBox.h"
#include "link/uKestAppClient.h"
#include "link/uProtocolConstant.h"
#include "link/uProtocolData.h"
#include "link/uWireJson.h"
#include "main/ufrmFriendTree.h"
#include "main/ufrmMain.h"
#include "main/ufrmTalk.h"
#include "phone/ufrmSendPhoneMes.h"
#include "platform/uMessageBox.h"
#include "platform/uWebPane.h"
#include "render/uClientFuns.h"
#include "render/uDataManage.h"
#include "rooms/RoomDialogDriver.h"
#include "rooms/ufrmDisConnectUser.h"
#include "shell/uGbk.h"
#include "shell/uPathInfo.h"
#include "support/GuiTestMain.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>
#include <QtTest>

namespace {

// One contact list for every kind of viewer: the viewer's own entry, a non-object, an entry
// without an id and a repeated id among the real contacts.
const QString FriendList = QStringLiteral(
    R"({"userlist":[{"userid":"ME01","usertype":1,"nickname":"我"},)"
    R"({"userid":"kf01","usertype":3,"nickname":"客服","isonline":true,"deptid":"01"},)"
    R"({"userid":"kh01","usertype":1,"nickname":"客户甲","sex":1,"deptid":"01"},)"
    R"({"userid":"kh02","usertype":1,"nickname":"客户乙","isonline":true,"deptid":"01"},)"
    R"({"userid":"gw01","usertype":4,"nickname":"顾问","phonenum":"139","deptid":"01"},)"
    R"({"userid":"zj01","usertype":2,"nickname":"专家","isonline":true,"deptid":"02"},)"
    R"({"userid":"admin","usertype":99,"nickname":"管理员","isonline":true},)"
    R"("not an object",{"nickname":"无名"},)"
    R"({"userid":"ZJ01","usertype":2,"nickname":"专家重复"}]})");

// "group[o/m]+: child#picture, ..." per group ("+" when expanded), groups joined by " | ".
QString TreeText(const TFriendTree* Tree) {
    // Turns the visible tree into one line, so a test can compare groups, order, counts and
    // pictures in a single step.
    QStringList groups;
    for (int g = 0; g < Tree->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = Tree->topLevelItem(g);
        QStringList children;
        // The picture number is read from the item's own data under UserRole + 2. An item without
        // that value would read as 0, the same as a real picture 0.
        for (int i = 0; i < group->childCount(); ++i)
            children << group->child(i)->text(0) + '#' +
                            QString::number(group->child(i)->data(0, Qt::UserRole + 2).toInt());
        groups << group->text(0) + (group->isExpanded() ? "+" : "") + ": " + children.join(", ");
    }
    return groups.join(" | ");
}

// A main window for a viewer of `Type` with the contact list above; popups and boxes noted.
struct TViewer {
    TViewer(int Type, QStringList& Boxes)
        : FBoxes(Boxes) {
        TKestAppClient& c = Main.AppClient();
        c.MeInfo.UserId = "me01";
        c.MeInfo.NickName = "本人";
        c.MeInfo.UserType = Type;
        c.MeInfo.UserList = FriendList;
        Main.ShowHintNotice = [this](const QString& Title, const QString& Html) -> QWidget* {
            Popups << Title + '|' + Html;
            return nullptr;
        };
        c.OnImFriendList(&c, c.MeInfo.UserList);
    }
    TKestAppClient& Client() { return Main.AppClient(); }
    QTreeWidgetItem* Node(const QString& Id) {
        return Main.tvFriend->FriendNode(*Client().FindFriendInfoByID(Id));
    }

    TfrmMain Main;
    QStringList Popups;
    QStringList& FBoxes;
};

// A loopback peer that keeps what the client writes.
class TWireTap {
public:
    // No port is given, so the system picks a free one, and Attach passes it on to the client.
    TWireTap() { FServer.listen(QHostAddress::LocalHost); }
    // The overrides must be in place before Login(), which opens the connection. The wait runs the
    // event loop, because client and server share this thread.
    void Attach(TKestAppClient& Client) {
        Client.SetHostOverride("127.0.0.1");
        Client.SetPortOverride(FServer.serverPort());
        Client.MeInfo.UserPwd = "pw";
        Client.Login();
        (void)QTest::qWaitFor([&] { return FServer.hasPendingConnections(); }, 5000);
        // The result is null if no connection came within the wait, which is why Sent() checks the
        // socket. The server owns the socket, so it is not deleted here.
        FSocket = FServer.nextPendingConnection();
    }
    // Inner objects of the packets of `Code` written so far.
    QList<QJsonObject> Sent(int Code) {
        // Bytes are added and never cleared, so each call counts from the start of the connection:
        // after a second message the result is 2, not 1.
        if (FSocket)
            FBytes += FSocket->readAll();
        QList<QJsonObject> found;
        // Packets end with a zero byte. One that has arrived only in part stays in FBytes and is
        // parsed again, whole, on a later call.
        for (const QByteArray& packet : FBytes.split('\0')) {
            int code = 0, version = 0;
            QString inner;
            if (!packet.isEmpty() &&
                ResolveProtocolData(gbk::Decode(packet), code, inner, version) && code == Code)
                found << wire::ParseObject(inner);
        }
        return found;
    }

private:
    QTcpServer FServer;
    QTcpSocket* FSocket = nullptr;
    QByteArray FBytes;
};

} // namespace

class TstFormsContacts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { FBoxes.clear(); }
    void treeByViewer_data();
    void treeByViewer();
    void presence_data();
    void presence();
    void search();
    void contextMenu();
    void contextMenuAfterAnyClicks_data();
    void contextMenuAfterAnyClicks();
    void conversationFocus();
    void sendRules();
    void sendKeysAndEcho();
    void profileAndStrangers();
    void badContactLists();

private:
    QTemporaryDir FDir;
    QStringList FBoxes;
};

void TstFormsContacts::initTestCase() {
    QVERIFY(FDir.isValid());
    // The folder has to be set before PathInfo() is asked for the image and sound paths below, so
    // that the copies go into the temporary directory.
    SetPathInfoBinPath(FDir.path());
    // The head pictures and sounds of the installation.
    for (const auto& [folder, target] :
         {std::pair{"/images", PathInfo().ImagesPath()}, {"/Sound", PathInfo().SoundPath()}}) {
        const QDir from(qEnvironmentVariable("VX_BIN_DIR") + QLatin1String(folder));
        // QFile::copy refuses to overwrite, so this relies on the targets not holding these names
        // yet.
        for (const QString& name : from.entryList(QDir::Files))
            QVERIFY(QFile::copy(from.filePath(name), target + name));
    }
    // Records each box as title, text and icon number, such as "提示|您没有权限使用短信功能！|2", and answers
    // true at once so that no box blocks a test.
    SetMessageBoxHook([this](QWidget*, const QString& Text, const QString& Title, TMsgIcon Icon) {
        FBoxes << Title + '|' + Text + '|' + QString::number(int(Icon));
        return true;
    });
}

// The count in brackets is online over total, and online contacts come first: kh02 stands above
// kh01 although the list names kh01 earlier. The picture number joins sex and presence: kh01, with
// sex 1, shows 3 while offline and 1 once online, and the others show 2 and 0.
void TstFormsContacts::treeByViewer_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("tree");
    QTest::newRow("customer") << 1
                              << "Vornex客服[1/1]+: 客服[kf01]#0 | 我的财富顾问[0/1]+: "
                                 "顾问[gw01]直线:139#2 | 我的专家[1/1]+: 专家[zj01]#0";
    QTest::newRow("expert") << 2
                            << "Vornex客服[1/1]+: 客服[kf01]#0 | 我的客户[1/2]: 客户乙[kh02]#0, "
                               "客户甲[kh01]#3 | 财富顾问[0/1]: 顾问[gw01]#2";
    QTest::newRow("customer service")
        << 3
        << "Vornex客服[1/1]: 客服[kf01]#0 | 我的客户[1/2]: 客户乙[kh02]#0, 客户甲[kh01]#3 | "
           "我的财富顾问[0/1]: 顾问[gw01]#2 | 我的专家[1/1]: 专家[zj01]#0";
    QTest::newRow("adviser") << 4
                             << "Vornex客服[1/1]+: 客服[kf01]#0 | 我的客户[1/2]: 客户乙[kh02]#0, "
                                "客户甲[kh01]#3 | 我的专家[1/1]: 专家[zj01]#0";
    // This viewer also sees the department number in front of each name, and the groups come in a
    // different order.
    QTest::newRow("administrator")
        << 99
        << "Vornex客服[1/1]: (01)客服[kf01]#0 | 我的专家[1/1]: (02)专家[zj01]#0 | "
           "我的财富顾问[0/1]: (01)顾问[gw01]#2 | 我的客户[1/2]: (01)客户乙[kh02]#0, "
           "(01)客户甲[kh01]#3";
}

void TstFormsContacts::treeByViewer() {
    QFETCH(int, type);
    QFETCH(QString, tree);
    TViewer v(type, FBoxes);
    QCOMPARE(TreeText(v.Main.tvFriend), tree);
    // The records stay in the list even where no group shows them; the first of a repeated id
    // is kept.
    QCOMPARE(v.Client().FriendCount(), 6);
    QVERIFY(v.Client().FindFriendInfoByID("admin"));
    // The repeated entry is spelled "ZJ01" and has another nickname, so this shows both that case
    // is ignored and that the later entry does not overwrite the first.
    QCOMPARE(v.Client().FindFriendInfoByID("zj01")->NickName, QStringLiteral("专家"));
    QVERIFY(!v.Client().FindFriendInfoByID("me01"));
}

// The group column is the number GroupNode() takes, not a position in the tree: 1 is the
// customers, 2 the experts and 3 the service staff.
void TstFormsContacts::presence_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("changes"); // "id+" online, "id-" offline
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("groupText");
    QTest::addColumn<QStringList>("alerts");
    QTest::newRow("customer: expert leaves, comes back")
        << 1 << "zj01-" << 2 << "我的专家[0/1]+: 专家[zj01]#2" << QStringList();
    // The expert is already online in the list, so he is taken offline first to make the second
    // change a real arrival. Only the arrival raises an alert.
    QTest::newRow("customer: expert comes online")
        << 1 << "zj01- zj01+" << 2 << "我的专家[1/1]+: 专家[zj01]#0"
        << QStringList{QStringLiteral("上线提醒|【我的专家】【zj01】专家上线了！")};
    // The online count goes from 1 to 2, kh01 moves above kh02, and its picture changes from 3 to
    // 1.
    QTest::newRow("service: customer online moves to the top")
        << 3 << "kh01+" << 1 << "我的客户[2/2]: 客户甲[kh01]#1, 客户乙[kh02]#0"
        << QStringList{QStringLiteral("上线提醒|【我的客户】【kh01】客户甲上线了！")};
    QTest::newRow("service: customer offline moves to the bottom")
        << 3 << "kh02-" << 1 << "我的客户[0/2]: 客户甲[kh01]#3, 客户乙[kh02]#2"
        << QStringList{QStringLiteral("下线提醒|【我的客户】【kh02】客户乙下线了！")};
    QTest::newRow("service: colleague")
        << 3 << "kf01-" << 3 << "Vornex客服[0/1]: 客服[kf01]#2" << QStringList();
    QTest::newRow("adviser: customer")
        << 4 << "kh01+" << 1 << "我的客户[2/2]: 客户甲[kh01]#1, 客户乙[kh02]#0"
        << QStringList{QStringLiteral("上线提醒|【我的客户】【kh01】客户甲上线了！")};
    // The same change as in the service row and the same tree result, but this kind of viewer is
    // not told about it.
    QTest::newRow("expert: no alerts")
        << 2 << "kh01+" << 1 << "我的客户[2/2]: 客户甲[kh01]#1, 客户乙[kh02]#0" << QStringList();
    // Neither id has a record among the contacts, so counts, order and popups must stay as they
    // were.
    QTest::newRow("unknown user and oneself")
        << 3 << "nobody+ me01-" << 1 << "我的客户[1/2]: 客户乙[kh02]#0, 客户甲[kh01]#3"
        << QStringList();
}

void TstFormsContacts::presence() {
    QFETCH(int, type);
    QFETCH(QString, changes);
    QFETCH(int, group);
    QFETCH(QString, groupText);
    QFETCH(QStringList, alerts);
    TViewer v(type, FBoxes);
    TKestAppClient& c = v.Client();
    // Each change is an id with a sign at its end: "zj01-" gives the id "zj01" and, because it
    // does not end in '+', offline.
    for (const QString& change : changes.split(' ')) {
        const QString id = change.chopped(1);
        // An unknown id has no record, so type 1 and the name "?" are passed in its place.
        const TMeInfo* info = c.FindFriendInfoByID(id);
        c.OnUserState(&c, info ? info->UserType : 1, id, info ? info->NickName : "?",
                      change.endsWith('+'));
    }
    const QString text = TreeText(v.Main.tvFriend);
    // The expected group is looked for inside the whole tree text, so a row need not spell out the
    // other groups.
    QVERIFY2(text.contains(groupText), qPrintable(text));
    // Ties the group number to the text: the node found by that number must be one of the groups
    // shown.
    QVERIFY(text.contains(v.Main.tvFriend->GroupNode(group)->text(0)));
    QStringList got;
    // The popup text is HTML, so the tags are cut out before comparing. remove() changes the
    // string it is called on, hence the copy.
    for (const QString& popup : v.Popups)
        got << QString(popup).remove(QRegularExpression("<[^>]*>"));
    QCOMPARE(got, alerts);
}

void TstFormsContacts::search() {
    TViewer v(3, FBoxes);
    TfrmMain& m = v.Main;
    m.resize(1000, 700);
    m.show();
    m.activateWindow();
    // Keyboard focus reaches a widget only in an active window, and the focus checks below depend
    // on it.
    QVERIFY(QTest::qWaitForWindowActive(&m));
    QCOMPARE(m.edSearch->placeholderText(), QStringLiteral("请输入昵称或者ID"));
    m.edSearch->setFocus();
    QTRY_VERIFY(m.edSearch->hasFocus());
    QCOMPARE(m.edSearch->palette().color(QPalette::Text), QColor(Qt::black));
    // insert() adds to the box as typing would, so the search runs by itself. The text matches
    // both customers by nickname.
    m.edSearch->insert(QStringLiteral("客户"));
    QVERIFY(m.lbSearch->isVisible());
    QCOMPARE(m.lbSearch->geometry(), QRect(2, 45, 181, 200));
    QCOMPARE(m.lbSearch->count(), 2);
    // The results keep the tree's order, with the online customer first.
    QCOMPARE(m.lbSearch->item(0)->text(), QStringLiteral("客户乙[kh02]"));
    // Matches by id and without regard to case, since the contact is stored as kh01.
    m.edSearch->setText(QStringLiteral("KH01"));
    QCOMPARE(m.lbSearch->count(), 1);
    // Text made only of spaces counts as no search; it must hide the list and not match everyone.
    m.edSearch->setText(QStringLiteral("  "));
    QVERIFY(!m.lbSearch->isVisible());
    m.edSearch->setText(QStringLiteral("gw"));
    QVERIFY(m.lbSearch->isVisible());
    // Focus into the list keeps it; leaving elsewhere hides it and greys the text.
    m.lbSearch->setFocus();
    QTRY_VERIFY(m.lbSearch->hasFocus());
    QVERIFY(m.lbSearch->isVisible());
    m.tvFriend->setFocus();
    QTRY_VERIFY(!m.lbSearch->isVisible());
    QCOMPARE(m.edSearch->palette().color(QPalette::Text), QColor(Qt::gray));
    // Clicking the box searches again; a result opens the conversation without bringing it
    // forward.
    QTest::mouseClick(m.edSearch, Qt::LeftButton);
    QVERIFY(m.lbSearch->isVisible());
    // The signal is raised directly, which tests the reaction without depending on where the item
    // is drawn.
    emit m.lbSearch->itemDoubleClicked(m.lbSearch->item(0));
    QVERIFY(!m.lbSearch->isVisible());
    TfrmTalk* talk = m.FindTalkForm("gw01");
    QVERIFY(talk);
    QVERIFY(talk->isMinimized());
    // A new contact list takes the stale results away.
    m.edSearch->setText(QStringLiteral("客"));
    QVERIFY(m.lbSearch->isVisible());
    // The list handler runs again with the same contacts. The results on screen came from the
    // earlier run and must not stay open.
    v.Client().OnImFriendList(&v.Client(), FriendList);
    QVERIFY(!m.lbSearch->isVisible());
}

void TstFormsContacts::contextMenu() {
    TViewer v(3, FBoxes);
    TfrmMain& m = v.Main;
    const auto shown = [&] {
        emit m.menuImUser->aboutToShow();
        QStringList items;
        for (QAction* a : m.menuImUser->actions())
            if (a->isVisible())
                items << a->text() + (a->isEnabled() ? "" : "(off)");
        return items.join(',');
    };
    m.tvFriend->setCurrentItem(v.Node("kh01"));
    QCOMPARE(shown(), QStringLiteral("发送即时消息,发送手机短信,查看共享文件(off),"
                                     "强制对方下线,查看聊天记录,所属财富顾问,"
                                     "查看上线记录"));
    QString hint;
    WhenModal<TfrmDisConnectUser>([&](TfrmDisConnectUser* Dialog) {
        hint = Dialog->LbHint->text() + '|' + Dialog->UserID();
        Dialog->reject();
    });
    m.Action("mnForceOffline")->trigger();
    QCOMPARE(hint, QStringLiteral("您将强制用户客户甲[kh01]退出系统！请输入理由！|kh01"));
    // A group: the two look-ups, which act on a friend, go.
    m.tvFriend->setCurrentItem(m.tvFriend->GroupNode(1));
    QCOMPARE(shown(), QStringLiteral("发送手机短信"));
    m.tvFriend->clearSelection();
    QCOMPARE(shown(), QString());
    // Phone messages need module 88; then a friend, or a whole group, become recipients.
    m.tvFriend->setCurrentItem(v.Node("gw01"));
    m.Action("mnSendPhone")->trigger();
    QCOMPARE(FBoxes.takeLast(), QStringLiteral("提示|您没有权限使用短信功能！|2"));
    QVERIFY(!frmSendPhoneMes);
    v.Client().MeInfo.EnumModule = QStringLiteral("8,88");
    m.Action("mnSendPhone")->trigger();
    QVERIFY(frmSendPhoneMes);
    QCOMPARE(frmSendPhoneMes->ToPhoneList(), QStringLiteral("139"));
    frmSendPhoneMes->close();
    m.tvFriend->setCurrentItem(m.tvFriend->GroupNode(4));
    m.Action("mnSendPhone")->trigger();
    QVERIFY(frmSendPhoneMes);
    QCOMPARE(frmSendPhoneMes->Recipients().Count(), 1);
    QCOMPARE(frmSendPhoneMes->Recipients().At(0).NickName, QStringLiteral("顾问"));
    frmSendPhoneMes->close();
    // With a file-share window type the item works.
    QStringList opened;
    TfrmMain::SetFileShareFormOpener([&](TfrmMain& Main, const QString& Id) -> QWidget* {
        opened << Id;
        return new QWidget(&Main, Qt::Window);
    });
    m.tvFriend->setCurrentItem(v.Node("zj01"));
    QCOMPARE(shown(), QStringLiteral("发送即时消息,发送手机短信,查看共享文件,"
                                     "强制对方下线,查看聊天记录,查看上线记录"));
    m.Action("mnShareFiles")->trigger();
    QCOMPARE(opened, QStringList{"zj01"});
    m.Action("mnSendIm")->trigger();
    TfrmTalk* talk = m.FindTalkForm("zj01");
    QVERIFY(talk && talk->isVisible() && !talk->isMinimized());
    TfrmMain::SetFileShareFormOpener(nullptr);

    // A customer without VIP is refused an expert's files and history.
    TViewer customer(1, FBoxes);
    customer.Main.tvFriend->setCurrentItem(customer.Node("zj01"));
    emit customer.Main.menuImUser->aboutToShow();
    customer.Main.Action("mnHistory")->trigger();
    QCOMPARE(FBoxes, QStringList{QStringLiteral("提示|此功能为VIP专享，请联系您的财富顾问或咨询"
                                                "Vornex客服！|2")});
}

void TstFormsContacts::contextMenuAfterAnyClicks_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("onGroup");
    QTest::addColumn<QString>("onFriend");
    QTest::newRow("customer") << 1 << ""
                              << "发送即时消息,查看共享文件(off),查看聊天记录";
    QTest::newRow("customer service")
        << 3 << "发送手机短信"
        << "发送即时消息,发送手机短信,查看共享文件(off),强制对方下线,查看聊天记录,查看上线记录";
}

// Right-clicks as the window system delivers them (an open popup sees them first): a group
// header, a contact, empty space, a contact. A menu the user sees is closed with Escape; one
// without entries could not be seen, so it would be left open.
void TstFormsContacts::contextMenuAfterAnyClicks() {
    QFETCH(int, type);
    QFETCH(QString, onGroup);
    QFETCH(QString, onFriend);
    TViewer v(type, FBoxes);
    TfrmMain& m = v.Main;
    m.setWindowState(Qt::WindowNoState);
    m.resize(1000, 800);
    m.show();
    m.tvFriend->expandAll();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    QWidget* viewport = m.tvFriend->viewport();
    const auto rightClick = [&](const QPoint& At) {
        const QPoint inWindow = viewport->mapTo(&m, At);
        QTest::mousePress(m.windowHandle(), Qt::RightButton, {}, inWindow);
        QTest::mouseRelease(m.windowHandle(), Qt::RightButton, {}, inWindow);
        QTest::qWait(50);
        if (!m.menuImUser->isVisible())
            return QStringLiteral("(no menu)");
        QStringList items;
        for (QAction* a : m.menuImUser->actions())
            if (a->isVisible())
                items << a->text() + (a->isEnabled() ? "" : "(off)");
        if (!items.isEmpty()) {
            QTest::keyClick(m.menuImUser, Qt::Key_Escape);
            (void)QTest::qWaitFor([&] { return !m.menuImUser->isVisible(); });
        }
        return items.join(',');
    };
    const auto at = [&](QTreeWidgetItem* Node) {
        return m.tvFriend->visualItemRect(Node).center();
    };
    const QPoint group = at(m.tvFriend->GroupNode(3));
    const QPoint contact = at(v.Node("kf01"));
    const QPoint empty(10, viewport->height() - 5);
    QVERIFY(!m.tvFriend->itemAt(empty));
    const QString none = QStringLiteral("(no menu)");
    const QString groupMenu = onGroup.isEmpty() ? none : onGroup;
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(rightClick(group), groupMenu);
        QCOMPARE(rightClick(contact), onFriend);
        QCOMPARE(rightClick(empty), none);
        QCOMPARE(rightClick(contact), onFriend);
    }
}

// An incoming message opens its window minimised and leaves the focus where it is; a
// conversation the user opens (double-click, "发送即时消息") comes to the front with the focus,
// back from minimised when it was.
void TstFormsContacts::conversationFocus() {
    TViewer v(3, FBoxes);
    TfrmMain& m = v.Main;
    m.tvFriend->expandAll();
    m.showMaximized();
    m.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &m);
    TKestAppClient& c = v.Client();
    TMessageItem item;
    item.FromUser = "kf01";
    item.ToUser = "me01";
    item.Content = QStringLiteral("你好");
    c.OnRecImSendMes(&c, item);
    TfrmTalk* incoming = m.FindTalkForm("kf01");
    QVERIFY(incoming && incoming->isMinimized());
    QTest::qWait(200);
    QVERIFY(QApplication::activeWindow() != incoming);

    const QRect cell = m.tvFriend->visualItemRect(v.Node("kh02"));
    QTest::mouseClick(m.tvFriend->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(m.tvFriend->viewport(), Qt::LeftButton, {}, cell.center());
    TfrmTalk* opened = m.FindTalkForm("kh02");
    QVERIFY(opened && opened->isVisible() && !opened->isMinimized());
    // Without a window manager the activation waits for the window's mapping: slow under load.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), opened, 20000);

    m.tvFriend->setCurrentItem(v.Node("kf01"));
    m.Action("mnSendIm")->trigger();
    QCOMPARE(m.FindTalkForm("kf01"), incoming);
    QTRY_VERIFY(!incoming->isMinimized());
    QVERIFY(incoming->isVisible());
}

// Each refusal is lifted in turn so that the next one shows: first VIP, then do-not-disturb, then
// offline. A refused text must stay in the input box, and only a message that passes every rule
// may reach the wire.
void TstFormsContacts::sendRules() {
    TViewer v(1, FBoxes);
    TWireTap wire;
    wire.Attach(v.Client());
    TKestAppClient& c = v.Client();
    TfrmTalk* talk = v.Main.ShowTalkForm("zj01", true);
    QVERIFY(talk);
    // The text is set again for each attempt, so no step depends on what the previous one left
    // behind.
    const auto send = [&](const QString& text) {
        talk->MmoMes->setPlainText(text);
        QTest::mouseClick(talk->BtnSend, Qt::LeftButton);
    };
    send(QStringLiteral("老师好"));
    QCOMPARE(FBoxes.size(), 1);
    QVERIFY(FBoxes[0].contains(QStringLiteral("此功能为VIP专享")));
    QCOMPARE(talk->MmoMes->toPlainText(), QStringLiteral("老师好"));
    // This flag alone lifts the VIP refusal for writing to an expert.
    c.MeInfo.IBTeach = true;
    // The record is changed in place, so the window must look at the contact's current state at
    // each send.
    c.FindFriendInfoByID("zj01")->NoDisturb = true;
    send(QStringLiteral("老师好"));
    QCOMPARE(FBoxes.last(), QStringLiteral("提示|该用户设置了免打扰功能,暂时无法对其发送消息！|0"));
    c.FindFriendInfoByID("zj01")->NoDisturb = false;
    c.FindFriendInfoByID("zj01")->IsOnline = false;
    send(QStringLiteral("老师好"));
    QCOMPARE(FBoxes.last(), QStringLiteral("提示|该用户不在线不能对其发送即时消息，请选择发送短信"
                                           "功能！|0"));
    QCOMPARE(talk->MmoMes->toPlainText(), QStringLiteral("老师好"));
    c.FindFriendInfoByID("zj01")->IsOnline = true;
    FBoxes.clear();
    send(QStringLiteral("   "));
    QVERIFY(FBoxes.isEmpty());
    // Something that should not happen can't be waited for, so the test gives a wrongly sent
    // packet time to arrive.
    QTest::qWait(300);
    QVERIFY(wire.Sent(protocol::IM_MESSAGE).isEmpty());
    send(QStringLiteral(" 老师好 "));
    QVERIFY(talk->MmoMes->toPlainText().isEmpty());
    // Polled because the bytes cross a socket. The input box, by contrast, is cleared by the time
    // the click returns.
    QTRY_COMPARE(wire.Sent(protocol::IM_MESSAGE).size(), 1);
    const QJsonObject sent = wire.Sent(protocol::IM_MESSAGE).first();
    QCOMPARE(wire::Str(sent, QLatin1String("touser")), QStringLiteral("zj01"));
    // The spaces around the text are gone, while the offline and do-not-disturb checks above left
    // the text untouched.
    QCOMPARE(wire::Str(sent, QLatin1String("content")), QStringLiteral("老师好"));
    // A JSON text inside a string field, present even when the message has no pictures.
    QCOMPARE(wire::Str(sent, QLatin1String("imgdata")), QStringLiteral("{\"imagelist\":[]}"));
    QCOMPARE(StrToFont(wire::Str(sent, QLatin1String("font"))).Color, 8388736);
    QVERIFY(FBoxes.isEmpty());
}

// This viewer is of type 3 and needs no VIP to write to a customer, so only the keys decide
// whether something is sent.
void TstFormsContacts::sendKeysAndEcho() {
    TViewer v(3, FBoxes);
    TWireTap wire;
    wire.Attach(v.Client());
    TfrmTalk* talk = v.Main.ShowTalkForm("kh02", true);
    talk->MmoMes->setPlainText(QStringLiteral("第一行"));
    // setPlainText() leaves the cursor at the start, where the new line would end up before the
    // text.
    talk->MmoMes->moveCursor(QTextCursor::End);
    QTest::keyClick(talk->MmoMes, Qt::Key_Return); // Ctrl+Enter sends by default
    QCOMPARE(talk->MmoMes->toPlainText(), QStringLiteral("第一行\n"));
    talk->MmoMes->insertPlainText(QStringLiteral("第二行"));
    QTest::keyClick(talk->MmoMes, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(talk->MmoMes->toPlainText().isEmpty());
    QTRY_COMPARE(wire.Sent(protocol::IM_MESSAGE).size(), 1);
    // The line break travels as HTML, with a real newline kept after the tag.
    QCOMPARE(wire::Str(wire.Sent(protocol::IM_MESSAGE).first(), QLatin1String("content")),
             QStringLiteral("第一行&nbsp;<br>\n第二行"));
    talk->mnEnterSend->trigger();
    talk->MmoMes->setPlainText(QStringLiteral("回车发送"));
    // Key_Enter is the key on the number pad, a different code from Key_Return, and must send as
    // well.
    QTest::keyClick(talk->MmoMes, Qt::Key_Enter);
    QVERIFY(talk->MmoMes->toPlainText().isEmpty());
    QTRY_COMPARE(wire.Sent(protocol::IM_MESSAGE).size(), 2);

    // Nothing is shown at sending: the server's echo is shown and stored, without a sound.
    QStringList played;
    // The player refers to the local list, so it is reset below before that list goes away.
    SetSoundPlayer([&](const QString& File) { played << File; });
    v.Main.DataManage().SetUserID("me01");
    TKestAppClient& c = v.Client();
    TMessageItem echo;
    // The viewer's own id in the other case: it must still count as one's own message and stay
    // silent.
    echo.FromUser = "ME01";
    echo.ToUser = "kh02";
    echo.FromNickName = "本人";
    echo.CreateDate = "2026-03-02 10:00:00";
    echo.Content = QStringLiteral("回车发送<script>x()</script>");
    c.OnRecImSendMes(&c, echo);
    QVERIFY(played.isEmpty());
    echo.FromUser = "kh02";
    echo.ToUser = "me01";
    echo.Content = QStringLiteral("收到[face:01.gif]");
    c.OnRecImSendMes(&c, echo);
    // One sound after two messages, so it was the customer's message that played it.
    QCOMPARE(played, QStringList{PathInfo().IMMessageSoundFile()});
    // With the option off the third message stays silent, yet it is still stored, which is why
    // three rows are expected.
    v.Main.Action("mnOpenImSound")->setChecked(false);
    c.OnRecImSendMes(&c, echo);
    QCOMPARE(played.size(), 1);
    SetSoundPlayer(nullptr);
    QSqlQuery q(v.Main.DataManage().GetAdoCon());
    QVERIFY(q.exec("SELECT Content FROM T_ImMessages ORDER BY ID"));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    QCOMPARE(rows.size(), 3);
    // The script element is removed together with its content before the message is stored.
    QCOMPARE(rows[0], QStringLiteral("回车发送"));
    // The face code is stored as an image tag, so the history holds ready HTML and not the code
    // that was sent.
    QVERIFY2(rows[1].startsWith(QStringLiteral("收到<img border=\"0\" src=\"vximg:/face/01.Gif\"")),
             qPrintable(rows[1]));
    // The other spelling of the id finds the same window, so no second conversation was opened for
    // kh02.
    QCOMPARE(v.Main.FindTalkForm("KH02"), talk);
}

void TstFormsContacts::profileAndStrangers() {
    TViewer v(1, FBoxes);
    TKestAppClient& c = v.Client();
    // Set before the window opens, because the profile page's address is built from it.
    c.FtpHost = "127.0.0.1";
    TfrmTalk* expert = v.Main.ShowTalkForm("zj01", true);
    QCOMPARE(expert->windowTitle(), QStringLiteral("与 专家 交谈中"));
    QCOMPARE(expert->LbUserInfo->text(), QStringLiteral("专家 [zj01]"));
    QCOMPARE(expert->LbMy->text(), QStringLiteral("本人 [me01]"));
    QCOMPARE(expert->GbZhuanJiaZl->title(), QStringLiteral("专家"));
    QCOMPARE(expert->LbDesc2->text(), QStringLiteral("点击此处，访问专家档案"));
    QVERIFY(expert->LbDesc2->font().underline());
    // isHidden() tells whether the button itself was hidden, whatever the state of its parents.
    QVERIFY(!expert->btn2->isHidden());
    QVERIFY(!expert->btn2->isEnabled()); // no file-share window type yet
    QCOMPARE(expert->WebZhuanJia->url().toString(),
             QStringLiteral("http://127.0.0.1/expert/zj01.html"));
    QTRY_VERIFY_WITH_TIMEOUT(!expert->WebIMmes->IsLoading(), 10000);
    bool riskShown = false;
    QVERIFY(QTest::qWaitFor(
        [&] {
            // toHtml() answers later through its callback, so a poll may see the result of an
            // earlier request. The flag lives outside the lambda for that reason.
            expert->WebIMmes->page()->toHtml([&](const QString& Html) {
                riskShown = Html.contains(QStringLiteral("【风险提示】"));
            });
            return riskShown;
        },
        10000));
    // The head picture follows presence.
    const QImage online = QPixmap(PathInfo().GetManImageFile(true)).toImage();
    const QImage offline = QPixmap(PathInfo().GetManImageFile(false)).toImage();
    // If the two pictures were missing or the same, the comparisons below would pass without
    // proving anything.
    QVERIFY(!online.isNull() && online != offline);
    QCOMPARE(expert->ImgHead->pixmap().toImage(), online);
    c.OnUserState(&c, 2, "zj01", QStringLiteral("专家"), false);
    QCOMPARE(expert->ImgHead->pixmap().toImage(), offline);
    // A rebuilt contact list leaves the window on the new record.
    c.OnImFriendList(&c, FriendList);
    // Compares pointers: the window must hold the record from the new list, not the one it was
    // opened with.
    QCOMPARE(expert->ToUserInfo(), c.FindFriendInfoByID("zj01"));
    // The list says the expert is online, so the rebuild undoes the offline state set just before.
    QCOMPARE(expert->ImgHead->pixmap().toImage(), online);

    // Someone outside the list: an empty profile, and nothing can be sent back.
    TMessageItem item;
    item.FromUser = "admin9";
    item.ToUser = "me01";
    item.FromNickName = QStringLiteral("陌生人");
    item.Content = QStringLiteral("你好");
    c.OnRecImSendMes(&c, item);
    TfrmTalk* stranger = v.Main.FindTalkForm("admin9");
    QVERIFY(stranger && stranger->isMinimized());
    // The title falls back to the id even though the message carried a nickname, since there is no
    // contact record to take a name from.
    QCOMPARE(stranger->windowTitle(), QStringLiteral("与 admin9 交谈中"));
    QVERIFY(stranger->LbDesc->text().isEmpty() && stranger->btn2->isHidden());
    stranger->MmoMes->setPlainText(QStringLiteral("你是谁"));
    QTest::mouseClick(stranger->BtnSend, Qt::LeftButton);
    // Someone without a record is treated as offline, so the send stops at that rule.
    QVERIFY(FBoxes.last().contains(QStringLiteral("该用户不在线")));
    // A message without a peer opens nothing.
    item.FromUser = item.ToUser = QString();
    c.OnRecImSendMes(&c, item);
    QVERIFY(!v.Main.FindTalkForm(QString()));
}

// Each text is broken in its own way: no JSON, an array, a number where the list belongs, an entry
// whose id is a number, and a blank. Every one must leave no contacts, starting with the six that
// the viewer loaded.
void TstFormsContacts::badContactLists() {
    TViewer v(3, FBoxes);
    TKestAppClient& c = v.Client();
    for (const QString& text :
         {QStringLiteral("not json"), QStringLiteral("[1,2]"), QStringLiteral("{\"userlist\":7}"),
          QStringLiteral("{\"userlist\":[{\"userid\":5,\"usertype\":\"x\"}]}"),
          QStringLiteral(" ")}) {
        c.MeInfo.UserList = text;
        c.OnImFriendList(&c, text);
        QCOMPARE(c.FriendCount(), 0);
        // The groups themselves may remain; they only have to be empty.
        for (int g = 0; g < v.Main.tvFriend->topLevelItemCount(); ++g)
            QCOMPARE(v.Main.tvFriend->topLevelItem(g)->childCount(), 0);
    }
    // kh01 was a contact until the lists were replaced. A late presence message for it must find
    // no leftover record and raise no popup.
    c.OnUserState(&c, 1, "kh01", "x", true);
    QVERIFY(v.Popups.isEmpty());
}

VX_GUI_TEST_MAIN(TstFormsContacts)
#include "tst_forms_contacts.moc"
