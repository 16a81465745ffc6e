/*
 * Checks the program's path provider, its log writer and the user type names. The provider is
 * shared state: init points it at a fresh temporary folder before each test function and data row,
 * and WriteLog is then expected to write to the file PathInfo().LogFile() names. Tests may
 * therefore redirect the shared path without restoring it.
 */
#include "shell/KestLogUnit.h"
#include "shell/uGbk.h"
#include "shell/uPathInfo.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestPaths : public QObject {
    Q_OBJECT

private slots:
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        // Passed without a trailing slash; the paths expected below still have exactly one after
        // the root.
        SetPathInfoBinPath(FDir->path());
    }

    void binFolderDefaultsToProgramFolder() {
        // Uses a TPathInfo of its own, since init has already redirected the shared one.
        QCOMPARE(TPathInfo().BinPath(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    }

    void foldersAreCreatedFilesAreNot() {
        const TPathInfo& p = PathInfo();
        const QString root = FDir->path() + QLatin1Char('/');
        QCOMPARE(p.CutScreenPath(), root + QLatin1String("images/CutScreen/"));
        QVERIFY(QDir(root + QLatin1String("images/CutScreen")).exists());
        QCOMPARE(p.RecordDataFile(), root + QLatin1String("Data/Data.mdb"));
        QCOMPARE(p.GetManImageFile(false), root + QLatin1String("images/Man_.Png"));
        QCOMPARE(p.ConfigFile(), p.VXOptionFile());

        // Asking for the file creates the user's folder but not the file itself. The id is folded
        // to lower case, so KH01 and kh01 share Users/kh01.
        const QString config = p.GetUserConfigFile(QStringLiteral("kh01"));
        QCOMPARE(config, root + QLatin1String("Users/kh01/user.db"));
        QVERIFY(QDir(root + QLatin1String("Users/kh01")).exists());
        QVERIFY(!QFile::exists(config));
        QCOMPARE(p.GetUserPath(QStringLiteral("KH01")), root + QLatin1String("Users/kh01/"));
    }

    void unusableUserIdsStayInside_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("parent") << QStringLiteral("..");
        QTest::newRow("dot") << QStringLiteral(".");
        // Joined unchecked to Users/, this id would lead to "escape" directly under the root,
        // which is why the test looks for that folder too.
        QTest::newRow("slash") << QStringLiteral("../escape");
        QTest::newRow("backslash") << QStringLiteral("..\\escape");
        QTest::newRow("nested") << QStringLiteral("a/b");
        QTest::newRow("control") << QStringLiteral("a\nb");
        QTest::newRow("empty") << QString();
    }

    void unusableUserIdsStayInside() {
        QFETCH(QString, id);
        const TPathInfo& p = PathInfo();
        QVERIFY(p.GetUserPath(id).isEmpty());
        QVERIFY(p.GetUserConfigFile(id).isEmpty());
        QVERIFY(p.GetUserRecordDataFile(id).isEmpty());
        // Not even the parent Users folder may appear, so an id has to be rejected before anything
        // is created.
        QVERIFY(!QDir(FDir->path() + QLatin1String("/Users")).exists());
        QVERIFY(!QDir(FDir->path() + QLatin1String("/escape")).exists());
    }

    void logEntriesAreTwoGbkLinesEach() {
        WriteLog(QStringLiteral("ResolveProtocolData"), QStringLiteral("坏包"));
        WriteLog(QStringLiteral("TDataManage"), QStringLiteral("two\r\nlines"));
        QFile file(PathInfo().LogFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Searches the raw bytes, because the decoded text below would not show on its own which
        // encoding is on disk.
        QVERIFY(bytes.contains(gbk::Encode(QStringLiteral("[ResolveProtocolData]:坏包\r\n"))));
        const QStringList lines = gbk::Decode(bytes).split(QLatin1String("\r\n"));
        // The count is 2 lines for the first entry, 3 for the second, and 1 empty string after the
        // final CR LF.
        QCOMPARE(lines.size(), 6); // two entries, the second message has a line break, final CR LF
        // A stamp line is date and time followed directly by exactly 30 hyphens.
        const QRegularExpression stamp(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d-{30}$"));
        QVERIFY(stamp.match(lines[0]).hasMatch());
        QCOMPARE(lines[1], QStringLiteral("[ResolveProtocolData]:坏包"));
        QVERIFY(stamp.match(lines[2]).hasMatch());
        QCOMPARE(lines[3], QStringLiteral("[TDataManage]:two"));
        QCOMPARE(lines[4], QStringLiteral("lines"));
    }

    void unwritableLogIsSwallowed() {
        // The log's folder does not exist here, and WriteLog must neither fail the caller nor
        // leave a file behind.
        SetPathInfoBinPath(FDir->path() + QLatin1String("/missing/folder"));
        WriteLog(QStringLiteral("x"), QStringLiteral("lost"));
        QVERIFY(!QFile::exists(PathInfo().LogFile()));
    }

    void userTypeNames_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("customer") << 1 << QStringLiteral("客户");
        QTest::newRow("expert") << 2 << QStringLiteral("专家");
        QTest::newRow("service") << 3 << QStringLiteral("Vornex客服");
        QTest::newRow("adviser") << 4 << QStringLiteral("财富顾问");
        QTest::newRow("admin") << 99 << QStringLiteral("超级管理员");
        QTest::newRow("unknown keeps text") << 5 << QStringLiteral("unchanged");
    }

    void userTypeNames() {
        QFETCH(int, code);
        QFETCH(QString, name);
        // Starts with a marker text, so that code 5 shows an unknown type leaves the caller's
        // string alone instead of clearing it.
        QString text = QStringLiteral("unchanged");
        GetUserTypeName(code, text);
        QCOMPARE(text, name);
    }

private:
    std::unique_ptr<QTemporaryDir> FDir;
};

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_shell_paths.moc"
