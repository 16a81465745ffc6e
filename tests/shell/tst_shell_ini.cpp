/*
 * Checks TIniFile against real files in a temporary folder: lookups, edits, number parsing, and
 * damaged or unwritable files. QtTest calls init before each test function and data row, so no
 * case sees another's file. Cases that need content lay down raw bytes with Put, open a TIniFile
 * on the same path, then compare what it reads back or the bytes Get finds on disk.
 */
#include "shell/uGbk.h"
#include "shell/uIniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestIni : public QObject {
    Q_OBJECT

private slots:
    // Names the file without creating it, which is what lets the "missing" row further down run
    // against a path where nothing exists.
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        FFile = FDir->filePath(QStringLiteral("VXOption.ini"));
    }

    void namesIgnoreCaseAndValuesAreGbk() {
        // Raw bytes rather than a QString, so the test fixes the encoding itself: d6 d0 ce c4 is
        // 中文 in GBK. The spaces around the first "=" must not end up in the key or the value.
        Put("; installation\r\n[Server]\r\nHost = 10.0.0.5\r\nPort=9000\r\n\r\n[TradeParam]\r\n"
            "User=\xd6\xd0\xce\xc4\r\n");
        TIniFile ini(FFile);
        QCOMPARE(ini.ReadString(QStringLiteral("server"), QStringLiteral("HOST"), {}),
                 QStringLiteral("10.0.0.5"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("SERVER"), QStringLiteral("port"), 8821), 9000);
        QCOMPARE(ini.ReadString(QStringLiteral("tradeparam"), QStringLiteral("user"), {}),
                 QStringLiteral("中文"));
        // User exists only under TradeParam, so asking Server for it must give the default: a
        // lookup stays within its section.
        QCOMPARE(
            ini.ReadString(QStringLiteral("Server"), QStringLiteral("User"), QStringLiteral("d")),
            QStringLiteral("d"));
    }

    void writesKeepEverythingElse() {
        Put("; comment\r\n[Server]\r\nHost=1.2.3.4\r\n\r\n[ImFont]\r\nsize=9\r\n");
        TIniFile ini(FFile);
        ini.WriteString(QStringLiteral("IMFONT"), QStringLiteral("Name"), QStringLiteral("宋体"));
        ini.WriteString(QStringLiteral("server"), QStringLiteral("HOST"),
                        QStringLiteral("5.6.7.8"));
        ini.WriteBool(QStringLiteral("Public"), QStringLiteral("Sound"), true);
        ini.WriteInteger(QStringLiteral("Public"), QStringLiteral("Count"), -12);
        // Get reads the disk while ini is still alive, so writes must arrive without waiting for
        // the destructor. A changed key keeps its place and the file's spelling (Host, not HOST),
        // a new key goes after the last one of its section, before the blank line, and a new
        // section follows at the end. True is stored as 1.
        QCOMPARE(Get(), gbk::Encode(QStringLiteral("; comment\r\n[Server]\r\nHost=5.6.7.8\r\n\r\n"
                                                   "[ImFont]\r\nsize=9\r\nName=宋体\r\n\r\n"
                                                   "[Public]\r\nSound=1\r\nCount=-12\r\n")));
        QCOMPARE(ini.ReadSection(QStringLiteral("imfont")),
                 QStringList({QStringLiteral("size"), QStringLiteral("Name")}));
        ini.DeleteKey(QStringLiteral("imfont"), QStringLiteral("SIZE"));
        ini.EraseSection(QStringLiteral("server"));
        QCOMPARE(ini.ReadSections(),
                 QStringList({QStringLiteral("ImFont"), QStringLiteral("Public")}));
    }

    void integersAndBooleansReadLikeThePlatform_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("integer");
        QTest::addColumn<bool>("boolean");
        // Expected values assume the defaults passed below, -5 and true. "$1F" is 1*16+15 = 31,
        // and 99999999999 exceeds the int maximum of 2147483647, so it falls back to -5.
        QTest::newRow("one") << "1" << 1 << true;
        QTest::newRow("zero") << "0" << 0 << false;
        QTest::newRow("other number") << "7" << 7 << true;
        QTest::newRow("hex dollar") << "$1F" << 31 << true;
        QTest::newRow("hex 0x") << "0x10" << 16 << true;
        QTest::newRow("word gives default") << "true" << -5 << true;
        QTest::newRow("trailing junk gives default") << "12abc" << -5 << true;
        QTest::newRow("empty gives default") << "" << -5 << true;
        QTest::newRow("overflow gives default") << "99999999999" << -5 << true;
    }

    void integersAndBooleansReadLikeThePlatform() {
        QFETCH(QString, value);
        QFETCH(int, integer);
        QFETCH(bool, boolean);
        Put(QByteArray("[S]\r\nk=") + value.toLatin1() + "\r\n");
        TIniFile ini(FFile);
        QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("k"), -5), integer);
        QCOMPARE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("k"), true), boolean);
    }

    void badFilesGiveDefaults_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray() << true;
        // The explicit length is needed because the data starts with a NUL, where a plain C string
        // would end. The 15 bytes are the 14 written ones plus the literal's terminator.
        QTest::newRow("garbage") << QByteArray("\x00\xff\xfe[\x81\r\n=\x00=\n[]]", 15) << true;
    }

    void badFilesGiveDefaults() {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        // Both "missing" and "empty" have empty content; only this flag tells them apart.
        if (exists)
            Put(content);
        TIniFile ini(FFile);
        QCOMPARE(ini.ReadString(QStringLiteral("Server"), QStringLiteral("Host"),
                                QStringLiteral("127.0.0.1")),
                 QStringLiteral("127.0.0.1"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("Server"), QStringLiteral("Port"), 8821), 8821);
        // A bad file must still accept a write and give the value back, creating the file if it
        // was missing.
        ini.WriteString(QStringLiteral("Server"), QStringLiteral("Host"),
                        QStringLiteral("1.1.1.1"));
        QCOMPARE(ini.ReadString(QStringLiteral("Server"), QStringLiteral("Host"), {}),
                 QStringLiteral("1.1.1.1"));
    }

    void unwritableFileLosesTheWriteOnly() {
        TIniFile ini(FDir->filePath(QStringLiteral("no/such/folder/user.db")));
        ini.WriteString(QStringLiteral("Public"), QStringLiteral("k"), QStringLiteral("v"));
        // The default comes back even from the same object, so a failed write is not kept in
        // memory either.
        QCOMPARE(ini.ReadString(QStringLiteral("Public"), QStringLiteral("k"), QStringLiteral("d")),
                 QStringLiteral("d"));
        // Braces are needed: with parentheses this line would declare a function.
        TIniFile none{QString()};
        none.WriteBool(QStringLiteral("Public"), QStringLiteral("k"), true);
        QCOMPARE(none.ReadBool(QStringLiteral("Public"), QStringLiteral("k"), false), false);
    }

private:
    // Replaces the whole file. A failed QVERIFY returns from this helper only, not from the
    // calling test. The QFile closes on return, so the bytes are on disk before a TIniFile opens
    // them.
    void Put(const QByteArray& bytes) {
        QFile f(FFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray Get() {
        QFile f(FFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<QTemporaryDir> FDir;
    QString FFile;
};

QTEST_GUILESS_MAIN(TestIni)
#include "tst_shell_ini.moc"
