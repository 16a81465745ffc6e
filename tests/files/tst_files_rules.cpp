// What the file share window shows and sends, and where the server's answers go.

#include "files/uFileShareRouter.h"
#include "files/uFileShareRules.h"
#include "link/uKestAppClient.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Notes the answers a window would receive.
class TAnswers : public TFileShareRouter::TReceiver {
public:
    // Holds one entry per answer in order of arrival, the kind first and then the arguments, so
    // comparing the whole list also catches an answer that is extra, missing or out of order. A
    // bool prints as 1 or 0.
    QStringList Got;
    void DoGetFileList(bool IsOk, const QString& FileList) override {
        Got << QStringLiteral("list %1 %2").arg(IsOk).arg(FileList);
    }
    void DoAddFileShare(bool IsOk, int ID) override {
        Got << QStringLiteral("add %1 %2").arg(IsOk).arg(ID);
    }
    void DoFileUpEnd(int ID) override { Got << QStringLiteral("upend %1").arg(ID); }
    void DoEditFileShare(bool IsOk, const QString& FileInfo) override {
        Got << QStringLiteral("edit %1 %2").arg(IsOk).arg(FileInfo);
    }
    void DoDelFileShare(bool IsOk, int ID) override {
        Got << QStringLiteral("del %1 %2").arg(IsOk).arg(ID);
    }
    void DoShareFileLink(bool IsOk, int ID, const QString& URL, const QString& Error) override {
        // Both texts go in with one arg call, so a percent sequence in the address cannot be taken
        // for the error's place marker. They stand without a separator: "link 0 4 no" is an empty
        // address followed by the error "no".
        Got << QStringLiteral("link %1 %2 %3%4").arg(IsOk).arg(ID).arg(URL, Error);
    }
};

// Returns the full path even when the file could not be opened, so a failed write only shows in
// the test that uses the path. The file closes on return, which puts the bytes on disk before the
// caller reads them.
QString WriteFile(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes) {
    QFile f(Dir.filePath(Name));
    if (f.open(QIODevice::WriteOnly))
        f.write(Bytes);
    return f.fileName();
}

} // namespace

// The rules are checked as plain function calls and the router by calling the client's handlers
// directly, so no server or window is needed. A slot ending in _data fills the table for its
// namesake, which then runs once per row.
class TestFilesRules : public QObject {
    Q_OBJECT

private slots:
    void icons_data();
    void icons();
    void fileList();
    void search_data();
    void search();
    void view_data();
    void view();
    void newShareFile();
    void shareFileUrl_data();
    void shareFileUrl();
    void answersReachTheAsker();
};

void TestFilesRules::icons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("icon");
    // Letter case does not matter, and only the last part of the path counts: "dir.zip/a" has no
    // extension of its own and gets 10 like "noext", not the 0 of a zip.
    const QList<QPair<const char*, int>> rows{
        {"a.rar", 0},        {"a.ZIP", 0},  {"report.doc", 1}, {"a.wps", 1},   {"a.xls", 2},
        {"a.XLSL", 2},       {"a.htm", 3},  {"a.html", 3},     {"a.asp", 3},   {"run.bat", 4},
        {"a.ini", 5},        {"a.inf", 5},  {"setup.exe", 6},  {"a.com", 6},   {"a.txt", 7},
        {"a.dll", 8},        {"a.jpg", 9},  {"a.JPEG", 9},     {"a.bmp", 9},   {"a.gif", 9},
        {"a.png", 9},        {"a.pdf", 10}, {"noext", 10},     {"a.xlsx", 10}, {"dir.zip/a", 10},
        {"C:\\in\\x.txt", 7}};
    // The file name doubles as the row's tag, so a failure names the input that caused it.
    for (const auto& [name, icon] : rows)
        QTest::newRow(name) << QString::fromUtf8(name) << icon;
}

void TestFilesRules::icons() {
    QFETCH(QString, name);
    QFETCH(int, icon);
    QCOMPARE(FileIconIndex(name), icon);
}

void TestFilesRules::fileList() {
    const QString text = QStringLiteral(
        "[{\"id\":7,\"userid\":\"zj01\",\"filename\":\"报告.pdf\",\"filesize\":12345678901,"
        "\"savename\":\"0123456789abcdef0123456789abcdef.pdf\",\"date\":\"2024-05-06 07:08:09\","
        "\"haspwd\":true,\"mark\":\"周报\",\"isok\":true},3,"
        "{\"id\":8,\"filename\":\"b.txt\",\"pwd\":\"x\"}]");
    // The bare 3 between the two objects is dropped without spoiling its neighbours, so three
    // array elements give two items.
    const std::vector<TFileItem> items = ParseFileList(text);
    QCOMPARE(items.size(), size_t(2));
    const TFileItem& a = items[0];
    QCOMPARE(a.ID, 7);
    QCOMPARE(a.UserId, "zj01");
    // The size is beyond 2147483647, so this fails if it passes through a 32-bit integer on the
    // way.
    QCOMPARE(a.FileSize, 12345678901LL);
    QCOMPARE(a.SaveName, "0123456789abcdef0123456789abcdef.pdf");
    QVERIFY(a.IsOk);
    QCOMPARE(FileRowTexts(a),
             (QStringList{"报告.pdf", "12345678901", "是", "2024-05-06 07:08:09", "周报"}));
    // Whether a file is protected is the server's "haspwd"; a password the list carried is
    // neither kept nor taken for protection.
    QCOMPARE(FileRowTexts(items[1]), (QStringList{"b.txt", "0", "否", "", ""}));
    // Fields missing from an entry fall back to defaults: no "isok" reads as false, and above no
    // "filesize" shows as "0".
    QVERIFY(!items[1].IsOk);
    QVERIFY(a.Pwd.isEmpty() && items[1].Pwd.isEmpty());
    // A prompt needs a protected file and a window on somebody else's files. The second argument
    // decides, compared with the third regardless of case: the entry's own user is zj01 in both
    // calls on this item, yet "KH01" against "kh01" asks nothing.
    QVERIFY(AsksFilePassword(a, "zj01", "kh01"));
    QVERIFY(!AsksFilePassword(a, "KH01", "kh01"));
    QVERIFY(!AsksFilePassword(items[1], "zj01", "kh01"));
    // Broken text, an object instead of an array and an array without objects all give an empty
    // result, so the list alone does not tell a bad answer from a user without files.
    for (const char* bad : {"", "{}", "not json", "[1,2]", "{\"id\":1}"})
        QVERIFY2(ParseFileList(QString::fromUtf8(bad)).empty(), bad);

    // The file's number is called "fileid" here but "id" in the list, so the two parsers cannot
    // share that key.
    const auto info =
        ParseFileInfo("{\"fileid\":7,\"filename\":\"n.txt\",\"haspwd\":true,\"mark\":\"m\"}");
    QVERIFY(info);
    QCOMPARE(info->FileId, 7);
    QVERIFY(info->HasPwd);
    QCOMPARE(info->FileName, "n.txt");
    QCOMPARE(info->Mark, "m");
    QVERIFY(!ParseFileInfo("{}"));
    QVERIFY(!ParseFileInfo("[]"));
}

void TestFilesRules::search_data() {
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("other case") << "PDF" << QStringList{"report.pdf"};
    QTest::newRow("chinese") << "周报" << QStringList{"周报.doc"};
    // Hits keep the order of the list. "周报.doc" sits between the two in the text and has no r, so
    // it drops out.
    QTest::newRow("several, in order") << "r" << QStringList{"report.pdf", "readme.txt"};
    QTest::newRow("nothing") << "xls" << QStringList{};
}

void TestFilesRules::search() {
    QFETCH(QString, keyword);
    QFETCH(QStringList, found);
    const QString text = QStringLiteral("[{\"id\":1,\"filename\":\"report.pdf\"},"
                                        "{\"id\":2,\"filename\":\"周报.doc\"},"
                                        "{\"id\":3,\"filename\":\"readme.txt\"}]");
    QStringList names;
    // The search takes the list as raw text and parses it on each call, so it needs no items kept
    // from an earlier parse.
    for (const TFileItem& item : SearchFileList(text, keyword))
        names << item.FileName;
    QCOMPARE(names, found);
}

void TestFilesRules::view_data() {
    QTest::addColumn<QString>("toUser");
    QTest::addColumn<int>("ownType");
    QTest::addColumn<bool>("contact");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("canChange");
    // The user differs from "kh01" only in case and still counts as the own user; an own type of 1
    // may change files here but not in the next row.
    QTest::newRow("own files") << "KH01" << 1 << false << "我的共享文件" << true;
    QTest::newRow("customer sees a contact's")
        << "zj01" << 1 << true << "王专家[zj01] 的共享文件" << false;
    QTest::newRow("adviser sees a contact's")
        << "zj01" << 4 << true << "王专家[zj01] 的共享文件" << false;
    // For a contact's files the own type decides: 3 and 99 may change them, 1 and 4 may not.
    QTest::newRow("service staff") << "zj01" << 3 << true << "王专家[zj01] 的共享文件" << true;
    QTest::newRow("administrator") << "zj01" << 99 << true << "王专家[zj01] 的共享文件" << true;
    QTest::newRow("someone not in the list")
        << "zj09" << 1 << false << "[zj09] 的共享文件" << false;
}

void TestFilesRules::view() {
    QFETCH(QString, toUser);
    QFETCH(int, ownType);
    QFETCH(bool, contact);
    QFETCH(QString, caption);
    QFETCH(bool, canChange);
    TMeInfo expert;
    expert.UserId = "zj01";
    expert.NickName = "王专家";
    // A null contact stands for a user who is not in the list; the caption then has the bracketed
    // id without a nickname.
    const TFileShareView view =
        FileShareViewFor(toUser, "kh01", ownType, contact ? &expert : nullptr);
    QCOMPARE(view.Caption, caption);
    QCOMPARE(view.CanChange, canChange);
}

void TestFilesRules::newShareFile() {
    QTemporaryDir dir;
    const QString a = WriteFile(dir, "a.txt", "same bytes");
    const QString b = WriteFile(dir, "other name.txt", "same bytes");
    const QString c = WriteFile(dir, "c.TXT", "same bytes");
    // The time is passed in, so the expected date text is fixed and does not depend on the clock.
    const QDateTime now(QDate(2024, 1, 2), QTime(15, 4, 5));
    const auto item = NewShareFile(a, "pw", "mark", "kh01", now);
    QVERIFY(item);
    // The item keeps the whole local path it was given, not just the last part.
    QCOMPARE(item->FileName, a);
    QCOMPARE(item->FileSize, 10);
    const QByteArray md5 = QCryptographicHash::hash("same bytes", QCryptographicHash::Md5);
    QCOMPARE(item->SaveName, QString::fromLatin1(md5.toHex()) + ".txt");
    QCOMPARE(item->Date, "2024-01-02 15:04:05");
    QCOMPARE(item->UserId, "kh01");
    QVERIFY(!item->IsOk);
    // The saved name depends on the content and the extension, not on the local name.
    QCOMPARE(NewShareFile(b, "", "", "kh01", now)->SaveName, item->SaveName);
    // The digest is the same, but the extension keeps its case, so ".TXT" and ".txt" give two
    // saved names.
    QVERIFY(NewShareFile(c, "", "", "kh01", now)->SaveName != item->SaveName);
    QVERIFY(!NewShareFile(dir.filePath("missing.txt"), "", "", "kh01", now));
}

void TestFilesRules::shareFileUrl_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("url");
    const QString md5 = "0123456789abcdef0123456789abcdef";
    QTest::newRow("plain") << "zj01" << md5 + ".pdf"
                           << "http://w/ShareFiles/zj01/" + md5 + ".pdf";
    QTest::newRow("no extension") << "zj01" << md5 << "http://w/ShareFiles/zj01/" + md5;
    // Each Chinese character is three bytes in UTF-8 and becomes three escapes, and the blank
    // becomes %20.
    QTest::newRow("owner percent-encoded")
        << "张三 1" << md5 << "http://w/ShareFiles/%E5%BC%A0%E4%B8%89%201/" + md5;
    // An empty address means refusal. Encoding would not help here, since dots are left as they
    // are and ".." would still name the parent folder.
    QTest::newRow("owner leaves the folder") << ".." << md5 << "";
    QTest::newRow("owner with a separator") << "a/b" << md5 << "";
    QTest::newRow("saved name with a path") << "zj01"
                                            << "../../x"
                                            << "";
    QTest::newRow("saved name not a digest") << "zj01"
                                             << "report.pdf"
                                             << "";
}

void TestFilesRules::shareFileUrl() {
    QFETCH(QString, user);
    QFETCH(QString, save);
    QFETCH(QString, url);
    // The root already ends in a slash; the owner and the saved name follow it as two path parts.
    QCOMPARE(ShareFileUrl("http://w/ShareFiles/", user, save), url);
}

void TestFilesRules::answersReachTheAsker() {
    TKestAppClient client;
    TFileShareRouter& router = TFileShareRouter::Of(client);
    // The router belongs to the client: asking again must give the same object, or two windows
    // would not see each other's requests.
    QCOMPARE(&TFileShareRouter::Of(client), &router);
    TAnswers older, newer;
    router.Attach(&older);
    router.Attach(&newer);

    // The older window asked: the list is its, although the newer one was opened later.
    router.Expect(&older, 10031);
    client.OnGetFileList(&client, true, "[]");
    // Nobody asked: the most recent window.
    client.OnGetFileList(&client, false, "");
    // By file id where the answer carries one, whatever the order of asking.
    router.Expect(&older, 10029, 5);
    router.Expect(&newer, 10029, 7);
    client.OnDelFileShare(&client, true, 7);
    client.OnDelFileShare(&client, false, 5);
    router.Expect(&older, 10028, 9);
    // This answer has no separate id argument, so the router has to read 9 out of the JSON text.
    client.OnEditFileShare(&client, true, "{\"fileid\":9}");
    // The server assigns the number of a new file, so the asker cannot name it yet and the request
    // is matched by its code alone.
    router.Expect(&older, 10027);
    client.OnAddFileShare(&client, true, 11);
    router.Expect(&older, 10030, 11);
    client.OnFileUpEnd(&client, 11);
    router.Expect(&older, 10038, 3);
    router.Expect(&newer, 10038, 4);
    client.OnShareFileLink(&client, false, 4, "", "no");
    client.OnShareFileLink(&client, true, 3, "http://u", "");
    QCOMPARE(older.Got, (QStringList{"list 1 []", "del 0 5", "edit 1 {\"fileid\":9}", "add 1 11",
                                     "upend 11", "link 1 3 http://u"}));
    QCOMPARE(newer.Got, (QStringList{"list 0 ", "del 1 7", "link 0 4 no"}));

    // A window that closes loses its open requests; the last one takes the handlers along.
    router.Expect(&older, 10031);
    router.Detach(&older);
    client.OnGetFileList(&client, true, "[1]");
    QCOMPARE(newer.Got.last(), "list 1 [1]");
    router.Detach(&newer);
    QVERIFY(!client.OnGetFileList);
    QVERIFY(!client.OnAddFileShare);
    QVERIFY(!client.OnFileUpEnd);
    QVERIFY(!client.OnEditFileShare);
    QVERIFY(!client.OnDelFileShare);
    QVERIFY(!client.OnShareFileLink);
}

QTEST_GUILESS_MAIN(TestFilesRules)
#include "tst_files_rules.moc"
