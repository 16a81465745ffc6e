// The file share window and its upload dialog on real widgets, against a scripted chat server,
// the demo's FTP server for the upload (with the user's own token account) and the chat server's
// HTTP publisher for the download; a protected file's download against a real chat server and its
// publisher.

#include "FtpTestServer.h"
#include "ScriptServer.h"
#include "files/ufrmAddFile.h"
#include "files/ufrmFileShare.h"
#include "link/uKestAppClient.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "net/uHttpPublisher.h"
#include "platform/uMessageBox.h"
#include "server/TestServer.h"
#include "shell/uPathInfo.h"
#include "support/GuiTestMain.h"
#include "uSignedToken.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace pc = protocol;

namespace {

// Well-formed saved names, 32 hex digits each. They are not the digests of the contents the tests
// store under them.
const QString Md5A = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString Md5B = QStringLiteral("fedcba9876543210fedcba9876543210");

// The owner is zj01 in every entry, even in windows opened for kh01. Requests that carry "kh01"
// therefore cannot have taken it from the row.
QString FileEntry(int Id, const QString& Name, const QString& Save, bool HasPwd,
                  const QString& Mark = QString()) {
    return wire::TJsonWriter()
        .Add("id", Id)
        .Add("userid", "zj01")
        .Add("filename", Name)
        .Add("filesize", qint64(1234))
        .Add("savename", Save)
        .Add("date", "2024-05-06 07:08:09")
        .Add("haspwd", HasPwd)
        .Add("mark", Mark)
        .Add("isok", true)
        .Text();
}

// The list travels as text inside a string field, so the receiver parses twice: first the answer,
// then the array. No entries give "[]", which is a valid empty list.
QString ListAnswer(const QStringList& Entries, bool Ok = true) {
    return wire::TJsonWriter()
        .Add("filelist", QLatin1Char('[') + Entries.join(u',') + QLatin1Char(']'))
        .Add("ok", Ok)
        .Text();
}

} // namespace

// The tests share one client and one login to the scripted server. Each test therefore has to put
// back what it changes in the client, and no packet may be left for the next one to read.
class TestFilesShare : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void view_data();
    void view();
    void refreshSendsOnTheSeventeenthTick();
    void listAnswerAndSelection();
    void searchKeepsTheLastList();
    void deleteAsksFirst();
    void editAnswerUpdatesTheRow();
    void downloadAsksTheServer();
    void protectedDownloadFromARealServer();
    void waitTimesOutAndStaysLocked();
    void uploadWithoutAnAccountIsNotTried();
    void uploadThenEditTheNewRow();

private:
    // A window for `UserID` whose first list request was answered with `Entries`.
    std::unique_ptr<TfrmFileShare> OpenWith(const QString& UserID, const QStringList& Entries);
    // Gives the first row with exactly this name, or -1.
    int Row(const TfrmFileShare& Form, const QString& Name) const;
    bool Select(TfrmFileShare& Form, const QString& Name);
    // Takes the next packet whatever its code is; it does not search for the wanted one.
    TScriptServer::TPacket Expect(int Code);

    QTemporaryDir FBin;
    // Declared before the client, so it is destroyed after it and outlives the connection.
    TScriptServer FServer;
    TKestAppClient FClient;
    // Texts of the message boxes since the last clear, questions and errors alike, in the order
    // they were shown.
    QStringList FBoxes;
    // What the hook answers to a box; false plays the user who declines a question.
    bool FBoxAnswer = true;
};

void TestFilesShare::initTestCase() {
    SetPathInfoBinPath(FBin.path());
    // A real message box would block the test until somebody clicked it. The hook notes the text
    // and answers at once.
    SetMessageBoxHook([this](QWidget*, const QString& Text, const QString&, TMsgIcon) {
        FBoxes << Text;
        return FBoxAnswer;
    });
    // Host and port have to be set before Login, which is what uses them to connect.
    FClient.SetHostOverride(QStringLiteral("127.0.0.1"));
    FClient.SetPortOverride(FServer.Port());
    FClient.MeInfo.UserId = QStringLiteral("kh01");
    FClient.MeInfo.UserType = 1;
    auto expert = std::make_unique<TMeInfo>();
    expert->UserId = QStringLiteral("zj01");
    expert->NickName = QStringLiteral("王专家");
    // The client takes ownership of the contact. Its nickname is what the window titles for zj01
    // show.
    FClient.AddFriendInfo(std::move(expert));
    FClient.Login();
    QVERIFY(FServer.WaitForClient());
    // The login packet is taken here, or the first test would find it in place of its own request.
    QCOMPARE(Expect(pc::LOGIN).Code, pc::LOGIN);
}

// Runs after every test, a failed one included, so one failure does not hand its boxes or packets
// to the next test.
void TestFilesShare::cleanup() {
    FBoxes.clear();
    FBoxAnswer = true;
    // The client's queue must be empty before the server is drained; otherwise a packet still
    // waiting to be sent would arrive after the drain. The loop below ends once nothing has come
    // for 50 ms.
    QVERIFY(QTest::qWaitFor([&] { return FClient.PendingSendCount() == 0; }, 3000));
    TScriptServer::TPacket rest;
    while (FServer.Next(rest, 50)) {
    }
}

// It returns a value, so it cannot use QVERIFY, which returns without one. A timeout or a wrong
// code is only warned about, and the caller's check of the returned packet, empty after a timeout,
// is what fails the test.
TScriptServer::TPacket TestFilesShare::Expect(int Code) {
    TScriptServer::TPacket packet;
    if (!FServer.Next(packet, 5000))
        qWarning() << "no packet, expected" << Code;
    else if (packet.Code != Code)
        qWarning() << "packet" << packet.Code << packet.Inner << "expected" << Code;
    return packet;
}

// Plays one full round: open, take the list request, answer it, wait for the unlock. On return the
// rows are in place and the request is no longer among the unread packets.
std::unique_ptr<TfrmFileShare> TestFilesShare::OpenWith(const QString& UserID,
                                                        const QStringList& Entries) {
    auto form = std::make_unique<TfrmFileShare>(FClient);
    // The unique_ptr owns the window; if closing deleted it too, it would be freed twice.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    // The request goes out only after 17 ticks of this timer, so the interval is cut to 1 ms
    // before SetToUserID sets it going.
    form->trmRefreash->setInterval(1);
    form->SetToUserID(UserID);
    form->show();
    const TScriptServer::TPacket request = Expect(pc::SHARE_FILE_LIST);
    if (request.Inner != "{\"userid\":\"" + UserID + "\"}")
        qWarning() << "list request" << request.Inner;
    FServer.Send(pc::SHARE_FILE_LIST, ListAnswer(Entries));
    if (!QTest::qWaitFor([&] { return !form->IsLocked(); }, 5000))
        qWarning() << "the window stayed locked";
    return form;
}

int TestFilesShare::Row(const TfrmFileShare& Form, const QString& Name) const {
    for (int r = 0; r < Form.ListViewFile->rowCount(); ++r)
        if (Form.ListViewFile->item(r, TfrmFileShare::ColName)->text() == Name)
            return r;
    return -1;
}

// Returns false for an unknown name, so the caller's QVERIFY stops the test before it clicks a
// button without a selection.
bool TestFilesShare::Select(TfrmFileShare& Form, const QString& Name) {
    const int row = Row(Form, Name);
    if (row < 0)
        return false;
    Form.ListViewFile->selectRow(row);
    return true;
}

void TestFilesShare::view_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("ownType");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("changes");
    QTest::newRow("own files") << "kh01" << 1 << "我的共享文件" << true;
    QTest::newRow("a contact's, as a customer")
        << "zj01" << 1 << "王专家[zj01] 的共享文件" << false;
    QTest::newRow("a contact's, as service staff")
        << "zj01" << 3 << "王专家[zj01] 的共享文件" << true;
}

void TestFilesShare::view() {
    QFETCH(QString, user);
    QFETCH(int, ownType);
    QFETCH(QString, caption);
    QFETCH(bool, changes);
    // The rights follow from the logged-in user's type, so it has to be set before the window is
    // given its user.
    FClient.MeInfo.UserType = ownType;
    TfrmFileShare form(FClient);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(form.windowTitle(), "文件共享");
    form.SetToUserID(user);
    form.show();
    // Put back before the first check after showing, because a failing check returns at once and
    // would leave the shared client with the wrong type.
    FClient.MeInfo.UserType = 1;
    QCOMPARE(form.windowTitle(), caption);
    for (QWidget* w : {static_cast<QWidget*>(form.BtnUp), static_cast<QWidget*>(form.BtnEdit),
                       static_cast<QWidget*>(form.BtnDelete)})
        QCOMPARE(w->isVisible(), changes);
    for (QAction* a : {form.mnUp, form.mnEdit, form.mnDelete})
        QCOMPARE(a->isVisible(), changes);
    for (QWidget* w : {form.BtnDown, form.BtnSearch, form.BtnRefeash})
        QVERIFY(w->isVisible());
    QVERIFY(form.mnDown->isVisible() && form.mnRefresh->isVisible());
    QCOMPARE(form.size(), QSize(683, 414));
    form.close();
}

void TestFilesShare::refreshSendsOnTheSeventeenthTick() {
    TfrmFileShare form(FClient);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.trmRefreash->setInterval(1);
    QList<int> pendingAtTick;
    // The window connected its own slot when it was built, and slots run in the order of
    // connection, so the count is taken after the window has dealt with the tick.
    connect(form.trmRefreash, &QTimer::timeout, &form,
            [&] { pendingAtTick << FClient.PendingSendCount(); });
    form.SetToUserID("kh01");
    QVERIFY(form.IsLocked() || form.trmRefreash->isActive());
    QVERIFY(QTest::qWaitFor([&] { return !form.trmRefreash->isActive(); }, 3000));
    // Sixteen ticks with nothing queued, then one packet at the seventeenth, and no further tick
    // because the timer has stopped.
    QCOMPARE(pendingAtTick, QList<int>(16, 0) << 1);
    QVERIFY(form.IsLocked());
    // The window is never shown in this test, so isVisible would be false whatever the panel's
    // state; isVisibleTo asks whether it would show along with the window.
    QVERIFY(form.PlWait->isVisibleTo(&form));
    QCOMPARE(Expect(pc::SHARE_FILE_LIST).Inner, "{\"userid\":\"kh01\"}");
    FServer.Send(pc::SHARE_FILE_LIST, ListAnswer({}));
    QVERIFY(QTest::qWaitFor([&] { return !form.IsLocked(); }, 5000));
    QCOMPARE(form.ListViewFile->rowCount(), 0);
    QVERIFY(!form.PlWait->isVisibleTo(&form));
}

void TestFilesShare::listAnswerAndSelection() {
    auto form = OpenWith("kh01", {FileEntry(1, "report.pdf", Md5A + ".pdf", true, "周报"),
                                  FileEntry(2, "tools.zip", Md5B + ".zip", false)});
    QCOMPARE(form->ListViewFile->rowCount(), 2);
    QStringList cells;
    for (int c = 0; c < TfrmFileShare::ColumnCount; ++c)
        cells << form->ListViewFile->item(0, c)->text();
    QCOMPARE(cells, (QStringList{"report.pdf", "1234", "是", "2024-05-06 07:08:09", "周报"}));
    QCOMPARE(form->ListViewFile->item(1, TfrmFileShare::ColPwd)->text(), "否");
    QVERIFY(!form->ListViewFile->item(0, 0)->icon().isNull());
    QCOMPARE(form->ListViewFile->columnWidth(TfrmFileShare::ColName), 200);
    // Gives the window time to paint before it is grabbed.
    QTest::qWait(100);
    const QString shot = QStringLiteral(QT_TESTCASE_BUILDDIR) + "/tst_files_share.png";
    QVERIFY(form->grab().save(shot));
    qInfo("screenshot: %s", qPrintable(shot));

    // Download, delete and edit need a row; while locked nothing but the list is usable.
    for (QPushButton* b : {form->BtnDown, form->BtnDelete, form->BtnEdit})
        QVERIFY(!b->isEnabled());
    QVERIFY(form->BtnUp->isEnabled() && form->BtnRefeash->isEnabled());
    QVERIFY(Select(*form, "tools.zip"));
    for (QPushButton* b : {form->BtnDown, form->BtnDelete, form->BtnEdit})
        QVERIFY(b->isEnabled());
    // Locking switches off every button, even with a row selected. The selection survives it, so
    // unlocking brings the download button back without a new click.
    form->EnabledControl(false);
    for (QPushButton* b : {form->BtnUp, form->BtnDown, form->BtnDelete, form->BtnEdit,
                           form->BtnSearch, form->BtnRefeash})
        QVERIFY(!b->isEnabled());
    form->EnabledControl(true);
    QVERIFY(form->BtnDown->isEnabled());

    // A refused list empties the window and says so.
    QTest::mouseClick(form->BtnRefeash, Qt::LeftButton);
    // Refresh clears the rows at once, before the request has been answered, so old entries are
    // not on show during the wait.
    QCOMPARE(form->ListViewFile->rowCount(), 0);
    Expect(pc::SHARE_FILE_LIST);
    FServer.Send(pc::SHARE_FILE_LIST, ListAnswer({}, false));
    QVERIFY(QTest::qWaitFor([&] { return !form->IsLocked(); }, 5000));
    QCOMPARE(FBoxes, QStringList{"获取文件列表失败！"});
    // The rows went, and the selection with them, so unlocking leaves the download button off.
    QVERIFY(!form->BtnDown->isEnabled());
}

void TestFilesShare::searchKeepsTheLastList() {
    auto form = OpenWith("kh01", {FileEntry(1, "report.pdf", Md5A + ".pdf", false),
                                  FileEntry(2, "readme.TXT", Md5B + ".TXT", false),
                                  FileEntry(3, "tools.zip", Md5B + ".zip", false)});
    form->EdtKeyWord->setText("PDF");
    QTest::mouseClick(form->BtnSearch, Qt::LeftButton);
    QCOMPARE(form->ListViewFile->rowCount(), 1);
    QCOMPARE(form->Rows().front().ID, 1);
    // The keyword is trimmed, and the search runs over the last full list, not over the rows on
    // show: after "PDF" left only report.pdf, "r" finds readme.TXT as well.
    form->EdtKeyWord->setText(" r ");
    QTest::keyClick(form->EdtKeyWord, Qt::Key_Return);
    QCOMPARE(form->ListViewFile->rowCount(), 2);
    // The focus is moved away first, so that finding it in the keyword box afterwards proves the
    // blank search put it there.
    form->BtnSearch->setFocus();
    form->EdtKeyWord->setText("  ");
    QTest::mouseClick(form->BtnSearch, Qt::LeftButton);
    // A blank keyword is no search: the two rows from before stay, instead of none or all three.
    QCOMPARE(form->ListViewFile->rowCount(), 2);
    // Asked for the focus (the window need not be active under a bare X server).
    QCOMPARE(form->focusWidget(), form->EdtKeyWord);
    // All searches ran on the list already held; none sent a request.
    QCOMPARE(FServer.Unread(), 0);
}

void TestFilesShare::deleteAsksFirst() {
    auto form = OpenWith("kh01", {FileEntry(5, "a.txt", Md5A + ".txt", false),
                                  FileEntry(6, "b.txt", Md5B + ".txt", false)});
    QVERIFY(Select(*form, "b.txt"));
    FBoxAnswer = false;
    QTest::mouseClick(form->BtnDelete, Qt::LeftButton);
    QCOMPARE(FBoxes, QStringList{"确定要删除共享文件[b.txt]吗！"});
    QVERIFY(!form->IsLocked());
    // Leaves time for a wrongly sent packet to arrive; checked straight away, the count would be 0
    // in either case.
    QTest::qWait(100);
    QCOMPARE(FServer.Unread(), 0);

    FBoxAnswer = true;
    // The menu entry must take the same path as the button, question included.
    form->mnDelete->trigger();
    QVERIFY(form->IsLocked());
    // The request carries the saved name as well as the number, both from the selected row.
    QCOMPARE(Expect(pc::DEL_FILE_SHARE).Inner,
             "{\"userid\":\"kh01\",\"savename\":\"" + Md5B + ".txt\",\"fileid\":6}");
    FServer.Send(pc::DEL_FILE_SHARE, "{\"fileid\":6,\"ok\":true}");
    QVERIFY(QTest::qWaitFor([&] { return !form->IsLocked(); }, 5000));
    // The row goes only on the server's answer, matched by number: 6 is removed and 5 remains.
    QCOMPARE(form->ListViewFile->rowCount(), 1);
    QCOMPARE(form->Rows().front().ID, 5);

    QVERIFY(Select(*form, "a.txt"));
    FBoxes.clear();
    QTest::mouseClick(form->BtnDelete, Qt::LeftButton);
    Expect(pc::DEL_FILE_SHARE);
    FServer.Send(pc::DEL_FILE_SHARE, "{\"fileid\":5,\"ok\":false}");
    QVERIFY(QTest::qWaitFor([&] { return !form->IsLocked(); }, 5000));
    // The question came first and was noted too, so only the last text is the refusal.
    QCOMPARE(FBoxes.last(), "删除文件共享失败！");
    QCOMPARE(form->ListViewFile->rowCount(), 1);
}

void TestFilesShare::editAnswerUpdatesTheRow() {
    auto form = OpenWith("kh01", {FileEntry(7, "old.txt", Md5A + ".txt", false),
                                  FileEntry(8, "keep.txt", Md5B + ".txt", false, "m")});
    // Called directly, without the dialog, to check the request and the handling of its answer
    // alone.
    form->EditFile(7, "new.zip", "pw", "备注");
    QCOMPARE(Expect(pc::EDIT_FILE_SHARE).Inner,
             "{\"userid\":\"kh01\",\"fileid\":7,\"filename\":\"new.zip\",\"pwd\":\"pw\","
             "\"mark\":\"备注\"}");
    // The changed file comes back as JSON text inside "fileinfo". It says whether there is a
    // password, not which one.
    FServer.Send(pc::EDIT_FILE_SHARE,
                 wire::TJsonWriter()
                     .Add("fileinfo", "{\"fileid\":7,\"filename\":\"new.zip\",\"haspwd\":true,"
                                      "\"mark\":\"备注\"}")
                     .Add("ok", true)
                     .Text());
    // Waiting for the new name in row 0 also shows that the row is updated in place and not moved
    // to the end.
    QVERIFY(QTest::qWaitFor([&] { return Row(*form, "new.zip") == 0; }, 5000));
    QCOMPARE(form->ListViewFile->item(0, TfrmFileShare::ColPwd)->text(), "是");
    QCOMPARE(form->ListViewFile->item(0, TfrmFileShare::ColMark)->text(), "备注");
    QVERIFY(form->Rows()[0].IsHavePwd);
    QCOMPARE(form->ListViewFile->item(1, TfrmFileShare::ColName)->text(), "keep.txt");

    // A refusal changes no row and says so.
    form->EditFile(8, "other.txt", "", "x");
    Expect(pc::EDIT_FILE_SHARE);
    // The inner quotes are escaped twice, once for C++ and once for the JSON string that holds the
    // object.
    FServer.Send(pc::EDIT_FILE_SHARE, "{\"fileinfo\":\"{\\\"fileid\\\":8}\",\"ok\":false}");
    // A refusal changes no row that could be waited for, so the message is the sign that the
    // answer has arrived.
    QVERIFY(QTest::qWaitFor([&] { return !FBoxes.isEmpty(); }, 5000));
    QCOMPARE(FBoxes, QStringList{"修改文件信息失败！"});
    QCOMPARE(form->ListViewFile->item(1, TfrmFileShare::ColName)->text(), "keep.txt");
}

void TestFilesShare::downloadAsksTheServer() {
    QTemporaryDir published;
    // The folder mirrors the address: the web root, the owner, then the saved name.
    QVERIFY(QDir(published.path()).mkpath("ShareFiles/zj01"));
    QFile file(published.filePath("ShareFiles/zj01/" + Md5B + ".txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("open notes");
    file.close();
    THttpPublisher http(published.path(), QString(), {});
    // Port 0 lets the system pick a free port, so the address below is built from the port
    // actually in use.
    QVERIFY(http.Start("127.0.0.1", 0, nullptr));
    FClient.FileWebRoot = QStringLiteral("http://127.0.0.1:%1/ShareFiles/").arg(http.Port());

    auto form = OpenWith("zj01", {FileEntry(1, "report.pdf", Md5A + ".pdf", true),
                                  FileEntry(2, "bad.pdf", "../../x.pdf", false),
                                  FileEntry(3, "notes.txt", Md5B + ".txt", false)});
    QStringList asked;
    bool confirm = false;
    // The password is filled in even when the prompt is cancelled, so the first click also proves
    // that the return value counts and not the text.
    form->InputPassword = [&](QString& Password, QWidget*) {
        asked << "password";
        Password = "wrong";
        return confirm;
    };
    QTemporaryDir target;
    // Prompts and proposed file names go into one list, which shows which dialogs came up and in
    // what order.
    form->SaveDlg = [&](QWidget*, const QString& Proposed, const QString&) {
        asked << Proposed;
        return target.filePath(Proposed);
    };
    // A cancelled prompt asks nothing; a typed password goes to the server, whose refusal is
    // shown as it came.
    QVERIFY(Select(*form, "report.pdf"));
    QTest::mouseClick(form->BtnDown, Qt::LeftButton);
    QTest::qWait(100);
    QCOMPARE(FServer.Unread(), 0);
    confirm = true;
    form->mnDown->trigger();
    QCOMPARE(Expect(pc::SHARE_FILE_LINK).Inner, "{\"fileid\":1,\"pwd\":\"wrong\"}");
    // The window stays locked while the server decides, so a second download cannot be started
    // from its buttons.
    QVERIFY(form->IsLocked());
    FServer.Send(pc::SHARE_FILE_LINK,
                 "{\"fileid\":1,\"ok\":false,\"errorinfo\":\"密码不正确，您无权下载该文件！\"}");
    QVERIFY(QTest::qWaitFor([&] { return !form->IsLocked(); }, 5000));
    QCOMPARE(FBoxes, QStringList{"密码不正确，您无权下载该文件！"});
    // One prompt per click and no file name: after a refusal the user is not asked where to save.
    QCOMPARE(asked, (QStringList{"password", "password"}));

    // An open file downloads from its address, without a prompt or a request.
    asked.clear();
    QVERIFY(Select(*form, "notes.txt"));
    QTest::mouseClick(form->BtnDown, Qt::LeftButton);
    QCOMPARE(asked, QStringList{"notes.txt"});
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(target.filePath("notes.txt")); }, 10000));
    QTest::qWait(100);
    QCOMPARE(FServer.Unread(), 0);

    // A saved name from the server that would leave its folder is never fetched.
    QVERIFY(Select(*form, "bad.pdf"));
    asked.clear();
    QTest::mouseClick(form->BtnDown, Qt::LeftButton);
    // The name is checked before any dialog opens, so the user is told at once and picks no target
    // in vain.
    QCOMPARE(FBoxes.last(), "该文件的存放名称不正确，无法下载！");
    QVERIFY(asked.isEmpty());
    // The client is shared, and the publisher at this address ends with the test.
    FClient.FileWebRoot.clear();
}

// Runs the whole path with the real parts and a client of its own: login, contact list, file list,
// a wrong password, the right one, and the download.
void TestFilesShare::protectedDownloadFromARealServer() {
    TTestServer server;
    const std::unique_ptr<THttpPublisher> http = server.StartPublisher();
    QVERIFY(http);
    const QString folder = server.Settings().PublishRoot + "/ShareFiles/zj01";
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + "/" + Md5A + ".pdf");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("the report");
    file.close();
    // The row is written straight into the table, with the size matching the ten bytes of "the
    // report" and the saved name matching the file on disk.
    server.Dump("INSERT INTO vx_file_share (UserID, FileName, FileSize, SaveName, Pwd, Mark, "
                "IsOk, Date) VALUES ('zj01', 'report.pdf', 10, '" +
                Md5A + ".pdf', 's3cret', '', 1, '2024-05-06 07:08:09')");

    TKestAppClient client;
    client.SetHostOverride(QStringLiteral("127.0.0.1"));
    client.SetPortOverride(server.Port());
    client.MeInfo.UserId = QStringLiteral("kh01");
    client.MeInfo.UserPwd = TTestServer::Password;
    // Starts at -1, so a login that never answered is not mistaken for the 0 of success.
    int loginError = -1;
    bool contacts = false;
    client.OnLogin = [&](QObject*, int Error) { loginError = Error; };
    client.OnImFriendList = [&](QObject*, const QString&) { contacts = true; };
    client.Login();
    // The server lets a contact list its files once it has handed out the contact list.
    QVERIFY(QTest::qWaitFor([&] { return contacts; }, 10000));
    QCOMPARE(loginError, 0);

    TfrmFileShare form(client);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.trmRefreash->setInterval(1);
    form.SetToUserID("zj01");
    form.show();
    QVERIFY(QTest::qWaitFor([&] { return form.Rows().size() == 1; }, 10000));
    QCOMPARE(form.ListViewFile->item(0, TfrmFileShare::ColPwd)->text(), "是");
    // The window never has the password; the file's own address does not serve it.
    QVERIFY(form.Rows()[0].Pwd.isEmpty());
    // The web root was not set in this test; the client has it from the login. A plain request for
    // the file gets 403, so the download has to go through the link the server gives out for the
    // password.
    QCOMPARE(Http(client.FileWebRoot + "zj01/" + Md5A + ".pdf").Status, 403);
    // Captured by reference, so each click sends whatever was typed last without setting the hook
    // again.
    QString typed;
    form.InputPassword = [&](QString& Password, QWidget*) {
        Password = typed;
        return true;
    };
    QTemporaryDir target;
    // Deliberately unlike the proposed "report.pdf": the file appearing here proves that the
    // dialog's choice is used.
    const QString chosen = target.filePath("saved.pdf");
    QStringList offered;
    form.SaveDlg = [&](QWidget*, const QString& Proposed, const QString& Ext) {
        offered << Proposed + " " + Ext;
        return chosen;
    };
    QVERIFY(Select(form, "report.pdf"));
    // One character short, so a comparison that accepts a beginning of the password would fail the
    // test.
    typed = "s3cre";
    QTest::mouseClick(form.BtnDown, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !FBoxes.isEmpty(); }, 5000));
    QCOMPARE(FBoxes, QStringList{"密码不正确，您无权下载该文件！"});
    QVERIFY(offered.isEmpty());

    typed = "s3cret";
    QTest::mouseClick(form.BtnDown, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(chosen); }, 10000));
    // One offer in total, from the second click; the extension is handed over without its dot.
    QCOMPARE(offered, QStringList{"report.pdf pdf"});
    QFile saved(chosen);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("the report"));
    QVERIFY(QTest::qWaitFor([&] { return form.StatusText() == "下载进度：100%"; }, 5000));
    form.close();
    client.DisConnect();
}

void TestFilesShare::waitTimesOutAndStaysLocked() {
    auto form = OpenWith("kh01", {});
    form->TmrWait->setInterval(1);
    // Locking starts the wait timer, which at 1 ms runs out almost at once with no answer on the
    // way.
    form->EnabledControl(false);
    QVERIFY(QTest::qWaitFor([&] { return !form->TmrWait->isActive(); }, 3000));
    QCOMPARE(FBoxes, QStringList{"请求服务器超时！"});
    // The timeout reports but does not unlock; here that takes an explicit call, which also hides
    // the waiting panel.
    QVERIFY(form->IsLocked());
    form->EnabledControl(true);
    QVERIFY(!form->PlWait->isVisibleTo(form.get()));
}

void TestFilesShare::uploadWithoutAnAccountIsNotTried() {
    // What a server without a file server hands out.
    FClient.FtpUser.clear();
    FClient.FtpPwd.clear();
    QTemporaryDir local;
    const QString path = local.filePath("plan.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("plan text");
    file.close();
    auto form = OpenWith("kh01", {});
    form->AddUpFileTask(path, QString(), QString());
    // The missing account is noticed before anything is announced: no packet follows within 300
    // ms, and the window is not left locked.
    QCOMPARE(FBoxes, QStringList{"服务器没有提供上传帐号，文件无法上传！"});
    TScriptServer::TPacket packet;
    QVERIFY(!FServer.Next(packet, 300));
    QVERIFY(!form->IsLocked());
}

void TestFilesShare::uploadThenEditTheNewRow() {
    TFtpTestServer ftp(QStringLiteral("demo"));
    QVERIFY(ftp.Port() > 0);
    FClient.FtpHost = QStringLiteral("127.0.0.1");
    FClient.FtpPort = ftp.Port();
    FClient.FtpUser = QStringLiteral("kh01");
    // The token is signed with the key the FTP server checks against, names the same user as the
    // login above, and is valid for an hour.
    FClient.FtpPwd =
        signedtoken::Make(TFtpTestServer::UploadKey, QStringLiteral("ftp"), QStringLiteral("kh01"),
                          QDateTime::currentSecsSinceEpoch() + 3600);
    FClient.FtpRootDir = QStringLiteral("/");
    QTemporaryDir local;
    const QString path = local.filePath("计划 v2.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("plan text");
    file.close();
    // The expected saved name is worked out from the content, as the window must do: the MD5
    // digest in hex plus the local extension.
    const QString save =
        QString::fromLatin1(
            QCryptographicHash::hash("plan text", QCryptographicHash::Md5).toHex()) +
        ".txt";

    auto form = OpenWith("kh01", {});
    TfrmAddFile::OpenDlg = [&](QWidget*) { return path; };
    QStringList dialogTexts;
    // The click on the upload button does not return until the modal dialog closes, so the steps
    // are queued beforehand and run inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmAddFile*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialogTexts << dialog->windowTitle() << dialog->LbFile->text() << dialog->BtnOk->text();
        dialog->EdtFile->setText(local.filePath("missing.txt"));
        // The missing file is refused with a message, and the dialog stays open for the next
        // steps.
        QTest::mouseClick(dialog->BtnOk, Qt::LeftButton);
        QTest::mouseClick(dialog->BtnBrowse, Qt::LeftButton);
        dialog->EdtPwd->setText(" pw ");
        dialog->MmoMark->setPlainText(QString(250, u'备'));
        // Of the 250 characters put in, the box keeps 200.
        dialogTexts << QString::number(dialog->MmoMark->toPlainText().size());
        QTest::mouseClick(dialog->BtnOk, Qt::LeftButton);
    });
    QTest::mouseClick(form->BtnUp, Qt::LeftButton);
    QCOMPARE(dialogTexts, (QStringList{"上传共享文件", "本地文件", "上传", "200"}));
    QCOMPARE(FBoxes, QStringList{"本地文件不存在，请重新选择！"});

    const TScriptServer::TPacket add = Expect(pc::ADD_FILE_SHARE);
    const QJsonObject request = wire::ParseObject(add.Inner);
    // Only the name goes to the server, without the local folder; the password arrives without the
    // blanks typed around it.
    QCOMPARE(request.value("filename").toString(), "计划 v2.txt");
    QCOMPARE(request.value("savename").toString(), save);
    QCOMPARE(request.value("pwd").toString(), "pw");
    QCOMPARE(request.value("filesize").toInt(), 9);
    FServer.Send(pc::ADD_FILE_SHARE, "{\"fileid\":42,\"ok\":true}");
    // The end of the upload is reported under the number 42 that the server has just assigned, so
    // it cannot be sent before that answer. By then the file must be complete on the FTP server,
    // which the next check reads.
    QCOMPARE(Expect(pc::FILE_UP_END).Inner, "{\"userid\":\"kh01\",\"fileid\":42}");
    QCOMPARE(ftp.Read("ShareFiles/kh01/" + save), QByteArray("plan text"));
    // The upload is done but not yet confirmed; the window unlocks only on the answer to the end
    // message.
    QVERIFY(form->IsLocked());
    FServer.Send(pc::FILE_UP_END, "{\"fileid\":42}");
    QVERIFY(QTest::qWaitFor([&] { return !form->IsLocked(); }, 5000));
    QCOMPARE(form->StatusText(), "上传文件完成！");
    // The row appears although the server sent no new list: the window builds it from its own item
    // and the number received.
    QCOMPARE(form->Rows().size(), size_t(1));
    QCOMPARE(form->Rows()[0].ID, 42);
    QCOMPARE(form->ListViewFile->item(0, TfrmFileShare::ColName)->text(), "计划 v2.txt");

    // Editing the new row at once uses the server's number and the server's name.
    QVERIFY(Select(*form, "计划 v2.txt"));
    dialogTexts.clear();
    FBoxes.clear();
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmAddFile*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // The dialog is the same class as for uploading, with other texts and no browse button.
        // The password box starts empty although the file has a password, since the row does not
        // hold it.
        dialogTexts << dialog->windowTitle() << dialog->LbFile->text() << dialog->BtnOk->text()
                    << dialog->EdtFile->text() << dialog->EdtPwd->text()
                    << (dialog->BtnBrowse->isVisible() ? "browse" : "no browse")
                    << (dialog->ChkClearPwd->isVisible() ? "clear" : "no clear");
        // Blanks alone do not count as a name; the dialog refuses them and stays open for the
        // second try.
        dialog->EdtFile->setText("  ");
        QTest::mouseClick(dialog->BtnOk, Qt::LeftButton);
        dialog->EdtFile->setText("计划 v3.txt");
        QTest::mouseClick(dialog->BtnOk, Qt::LeftButton);
    });
    QTest::mouseClick(form->BtnEdit, Qt::LeftButton);
    QCOMPARE(dialogTexts, (QStringList{"编辑文件信息", "文件名称", "保存", "计划 v2.txt", "",
                                       "no browse", "clear"}));
    QCOMPARE(FBoxes, QStringList{"文件名称不能为空！"});
    const QJsonObject edit = wire::ParseObject(Expect(pc::EDIT_FILE_SHARE).Inner);
    QCOMPARE(edit.value("fileid").toInt(), 42);
    QCOMPARE(edit.value("filename").toString(), "计划 v3.txt");
    // An empty password box keeps the password.
    QCOMPARE(edit.value("pwd").toString(), "");
    // The box for clearing was not ticked, so the request does not mention it, and the empty
    // password is not a wish to remove protection.
    QVERIFY(!edit.contains("clearpwd"));
    QVERIFY(form->Rows()[0].IsHavePwd && form->Rows()[0].Pwd.isEmpty());
}

VX_GUI_TEST_MAIN(TestFilesShare)
#include "tst_files_share.moc"
