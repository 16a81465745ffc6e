// Uploads with the user's own rights: the login answer's FTP account is the user's id and a token
// for that user alone, and the demo's FTP server lets such an account write only its pictures and
// its own shared-file folder; the staff account writes only the experts' folder.

#include "DemoFtp.h"
#include "TestServer.h"
#include "link/uWireJson.h"
#include "shell/uIniFile.h"
#include "uChatServer.h"
#include "uServerApp.h"
#include "uSignedToken.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// Drives a live demo FTP server with real logins and judges the outcome by the files under its
// root, not just by the reply. One server and one root serve the whole run: the firm's files are
// laid once before the first test, table rows run in order, and what a row stores stays for the
// rows after it. Tests that change or try to change files end by rereading the firm's files, so a
// refusal that still did damage shows up. The last two tests put a chat server in front, log in
// there and look at the FTP account in the answer.
const QByteArray FirmPage = "<p>the firm's notice</p>";
// Differs from FirmPage, so reading a firm file back tells whether an upload has replaced it.
const QByteArray Picture = "picture bytes";

// Gives 32 lower-case hex digits, the form in which the tests name files in images.
QString Md5(const QByteArray& data) {
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// A file that cannot be opened reads as "(missing)" rather than as empty bytes, so it compares
// unequal to every content the tests write and a lost file cannot pass for an empty one.
QByteArray Read(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Makes the parent folders first, since QFile does not create them. A failed open is silent here
// and comes out later, when CheckFirmFiles reads "(missing)".
void Write(const QString& file, const QByteArray& data) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

// What run-demo.sh lays on the FTP root besides the uploads.
void LayFirmFiles(const QString& root) {
    Write(root + QStringLiteral("/vornex/notice.htm"), FirmPage);
    Write(root + QStringLiteral("/index.html"), FirmPage);
    Write(root + QStringLiteral("/expert/zj01.html"), FirmPage);
    // The tests store as kh01, so this file stands for another user's property. No folder is laid
    // for kh03, because CheckFirmFiles demands that it stays absent.
    Write(root + QStringLiteral("/ShareFiles/kh02/plan.txt"), FirmPage);
    // Named by the MD5 of its own bytes, as an uploaded picture has to be, so sending other bytes
    // to this name is a mismatch as well as an overwrite.
    Write(root + QStringLiteral("/images/") + Md5(FirmPage) + QStringLiteral(".png"), FirmPage);
}

// The chat server as vornex-chatd --demo starts it, with the upload key when one is given.
struct TDemoChatd {
    // Writes the settings file first, because Start reads its path from the options. A failed
    // start does not throw: it leaves Started false and the reason in Error, so a test must check
    // Started before it asks for the port.
    TDemoChatd(const QString& ftpRoot, int ftpPort, const QByteArray& uploadKey) {
        TIniFile ini(FDir.filePath(QStringLiteral("chatd.ini")));
        ini.WriteInteger(QStringLiteral("Server"), QStringLiteral("PasswordIterations"), 1000);
        ini.WriteInteger(QStringLiteral("Service"), QStringLiteral("FtpPort"), ftpPort);
        // loginAnswerCarriesTheUsersOwnAccount counts on these two hours when it tests that the
        // token runs out.
        ini.WriteInteger(QStringLiteral("Service"), QStringLiteral("UploadTokenHours"), 2);
        // With an empty key the entry is left out of the file altogether, which is the case
        // noUploadKeyNoAccount needs.
        if (!uploadKey.isEmpty())
            ini.WriteString(QStringLiteral("Service"), QStringLiteral("UploadKey"),
                            QString::fromLatin1(uploadKey));
        ini.WriteString(QStringLiteral("Http"), QStringLiteral("Root"), ftpRoot);
        TServerOptions o;
        o.ConfigFile = FDir.filePath(QStringLiteral("chatd.ini"));
        o.InitDb = true;
        o.Demo = true;
        o.DemoPassword = TTestServer::Password;
        // Port 0 lets the system pick a free port, so the real one is known only from Port() after
        // the start.
        o.Listen = QStringLiteral("127.0.0.1:0");
        o.DbFile = FDir.filePath(QStringLiteral("chat.db"));
        Started = FApp.Start(o, &Error);
    }
    quint16 Port() { return FApp.Server().Port(); }

    // Declared before FApp on purpose of order: members are destroyed in reverse, so the server is
    // gone before the folder with its database and settings is removed.
    QTemporaryDir FDir;
    TServerApp FApp;
    bool Started = false;
    QString Error;
};

} // namespace

class TestUploads : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the other tests and skips them all if it fails, so no test has to
    // check again that the FTP server is up.
    void initTestCase() {
        QVERIFY2(FFtp.Started(), qPrintable(FFtp.Output()));
        LayFirmFiles(FFtp.Root());
    }

    // Each row uploads the bytes of Picture as kh01; storedAs is the path below the root where
    // they must then be found.
    void tokenAccountStoresOnlyInItsFolders_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("storedAs"); // empty: refused
        const QString picture = Md5(Picture) + QStringLiteral(".png");
        QTest::newRow("own folder") << "ShareFiles/kh01/a.txt"
                                    << "ShareFiles/kh01/a.txt";
        // The folder is matched without regard to case but written in the id's own spelling:
        // KH01/b.txt has to land in kh01/b.txt.
        QTest::newRow("own folder, typed upper") << "ShareFiles/KH01/b.txt"
                                                 << "ShareFiles/kh01/b.txt";
        QTest::newRow("picture named by its bytes") << "images/" + picture << "images/" + picture;
        // Relies on the row before it having stored the file: sending the same bytes to the same
        // name again must succeed.
        QTest::newRow("the same picture again") << "images/" + picture << "images/" + picture;
        // The name is the MD5 plus an extension that may be in capitals and is kept as typed. The
        // bytes are plain text, so the rule looks at the hash and the extension, not at the image
        // format.
        QTest::newRow("picture, upper-case extension") << "images/" + Md5(Picture) + ".JPG"
                                                       << "images/" + Md5(Picture) + ".JPG";
        // This file already exists with the firm's bytes. Picture hashes to another name, so the
        // upload must fail and leave the old bytes in place.
        QTest::newRow("another picture's name") << "images/" + Md5(FirmPage) + ".png" << QString();
        QTest::newRow("picture named by other bytes")
            << "images/" + Md5("other") + ".png" << QString();
        // The hash is right here, so the refusal has to come from the extension.
        QTest::newRow("page under a picture's name")
            << "images/" + Md5(Picture) + ".html" << QString();
        QTest::newRow("picture in a sub-folder") << "images/x/" + picture << QString();
        QTest::newRow("the firm's page") << "vornex/notice.htm" << QString();
        QTest::newRow("the firm's index") << "index.html" << QString();
        QTest::newRow("root") << "notice.htm" << QString();
        QTest::newRow("new folder at the root") << "x/notice.htm" << QString();
        QTest::newRow("the experts' pages") << "expert/zj01.html" << QString();
        QTest::newRow("another user's folder") << "ShareFiles/kh02/plan.txt" << QString();
        QTest::newRow("another user's new folder") << "ShareFiles/kh03/plan.txt" << QString();
        QTest::newRow("the folders' folder") << "ShareFiles/plan.txt" << QString();
        // Starts inside the own folder but resolves to kh02's plan.txt, so a check of the path's
        // beginning alone would let it through.
        QTest::newRow("out of the own folder") << "ShareFiles/kh01/../kh02/plan.txt" << QString();
    }

    void tokenAccountStoresOnlyInItsFolders() {
        QFETCH(QString, path);
        QFETCH(QString, storedAs);
        const QDir root(FFtp.Root());
        QCOMPARE(
            FtpStore(FFtp.Port(), QStringLiteral("kh01"), TDemoFtp::Token("kh01"), path, Picture),
            !storedAs.isEmpty());
        // For a refused row it is enough that the target does not hold Picture: the file may be
        // absent, read as "(missing)", or still have its earlier content.
        if (!storedAs.isEmpty())
            QCOMPARE(Read(root.filePath(storedAs)), Picture);
        else
            QVERIFY(Read(root.filePath(path)) != Picture);
        // No name containing ".part" may stay behind in images, whether the upload was accepted or
        // refused. QDir::Hidden makes the listing include names that begin with a dot.
        QCOMPARE(
            QDir(root.filePath("images")).entryList(QDir::Files | QDir::Hidden).filter(".part"),
            QStringList());
        CheckFirmFiles();
    }

    // Besides storing: nothing outside the own folder is deleted, renamed, made or removed.
    void tokenAccountChangesOnlyItsOwnFolder_data() {
        // A row is one list of commands sent under kh01's login, and done is the result expected
        // for the list as a whole.
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<bool>("done");
        const QString picture = "/images/" + Md5(FirmPage) + ".png";
        QTest::newRow("delete the firm's page") << QStringList{"DELE /vornex/notice.htm"} << false;
        QTest::newRow("delete a picture") << QStringList{"DELE " + picture} << false;
        QTest::newRow("rename a picture")
            << QStringList{"RNFR " + picture, "RNTO /images/x.png"} << false;
        QTest::newRow("move the firm's page into the own folder")
            << QStringList{"RNFR /vornex/notice.htm", "RNTO /ShareFiles/kh01/n.htm"} << false;
        // The first two commands stay in the own folder, where the last row shows they are
        // allowed, so the refusal is meant for RNTO: a rename must be checked at its target as
        // well as its source.
        QTest::newRow("move an own file over the firm's page")
            << QStringList{"MKD /ShareFiles/kh01/m", "RNFR /ShareFiles/kh01/m",
                           "RNTO /vornex/notice.htm"}
            << false;
        QTest::newRow("remove the firm's folder") << QStringList{"RMD /vornex"} << false;
        QTest::newRow("folder in images") << QStringList{"MKD /images/x"} << false;
        QTest::newRow("another user's file")
            << QStringList{"DELE /ShareFiles/kh02/plan.txt"} << false;
        // Made under KH01 and renamed under kh01, so both spellings must lead to one folder. The
        // closing RMD leaves nothing behind for later tests.
        QTest::newRow("folders of the own folder")
            << QStringList{"MKD /ShareFiles/KH01/sub", "RNFR /ShareFiles/kh01/sub",
                           "RNTO /ShareFiles/kh01/sub2", "RMD /ShareFiles/kh01/sub2"}
            << true;
    }

    void tokenAccountChangesOnlyItsOwnFolder() {
        QFETCH(QStringList, commands);
        QFETCH(bool, done);
        QCOMPARE(
            FtpCommands(FFtp.Port(), QStringLiteral("kh01"), TDemoFtp::Token("kh01"), commands),
            done);
        CheckFirmFiles();
    }

    void staffAccountWritesOnlyTheExpertsFolder_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("stored");
        // Uses new names in expert, since CheckFirmFiles still expects zj01.html to hold the
        // firm's bytes.
        QTest::newRow("expert photo") << "expert/zj02.jpg" << true;
        QTest::newRow("expert page") << "expert/zj02.html" << true;
        QTest::newRow("the firm's page") << "vornex/notice.htm" << false;
        QTest::newRow("a picture") << "images/" + Md5(Picture) + ".png" << false;
        QTest::newRow("a user's folder") << "ShareFiles/kh02/plan.txt" << false;
    }

    void staffAccountWritesOnlyTheExpertsFolder() {
        QFETCH(QString, path);
        QFETCH(bool, stored);
        QCOMPARE(FtpStore(FFtp.Port(), TDemoFtp::StaffUser, TDemoFtp::StaffPassword, path, "staff"),
                 stored);
        if (stored)
            QCOMPARE(Read(QDir(FFtp.Root()).filePath(path)), QByteArray("staff"));
        CheckFirmFiles();
    }

    void loginsThatAreRefused_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // A token is its expiry in seconds, a dot and the mac. The rows below take a good one
        // apart at that dot and change one part at a time.
        const QString good = TDemoFtp::Token("kh01");
        QTest::newRow("forged") << "kh01" << good.section('.', 0, 0) + ".AAAAAAAAAAAAAAAAAAAAAA";
        QTest::newRow("expired") << "kh01" << TDemoFtp::Token("kh01", now - 5);
        // Moves the expiry ahead but keeps the old mac, so the login fails only if the mac covers
        // the expiry.
        QTest::newRow("later expiry, same mac")
            << "kh01" << QString::number(now + 99999) + "." + good.section('.', 1);
        QTest::newRow("another user's") << "kh01" << TDemoFtp::Token("kh02");
        QTest::newRow("another key") << "kh01" << TDemoFtp::Token("kh01", 0, "other key");
        // Key, user and lifetime are all good; only the purpose differs from the "ftp" that login
        // tokens are made for.
        QTest::newRow("another purpose")
            << "kh01" << signedtoken::Make(TDemoFtp::UploadKey, "download", "kh01", now + 3600);
        // Correctly signed for the staff name, yet refused: that account is entered by its
        // password, not by a token.
        QTest::newRow("the staff account by token")
            << TDemoFtp::StaffUser << TDemoFtp::Token(TDemoFtp::StaffUser);
        QTest::newRow("the staff password for a user") << "kh01" << TDemoFtp::StaffPassword;
    }

    void loginsThatAreRefused() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        // The target lies in kh01's own folder, where a good login may write, so for the kh01 rows
        // a refusal must come from the login and not from the path.
        QVERIFY(!FtpStore(FFtp.Port(), user, password, "ShareFiles/kh01/x.txt", "x"));
        QVERIFY(!QFileInfo::exists(QDir(FFtp.Root()).filePath("ShareFiles/kh01/x.txt")));
    }

    // The login answer carries the user's own id and a token that the file server takes for
    // that user alone, never the demo's password.
    void loginAnswerCarriesTheUsersOwnAccount() {
        // Gets the same root, port and key as the running FTP server, so a token signed by the
        // chat server can be tried out there.
        TDemoChatd chatd(FFtp.Root(), FFtp.Port(), TDemoFtp::UploadKey);
        QVERIFY2(chatd.Started, qPrintable(chatd.Error));
        TRawClient client(chatd.Port());
        QCOMPARE(client.Login(QStringLiteral("KH01"), TTestServer::Password), 0);
        const QString user = wire::Str(client.LoginAnswer, QLatin1String("ftpuser"));
        const QString token = wire::Str(client.LoginAnswer, QLatin1String("ftppwd"));
        // The login was typed as KH01; the answer must carry the id in its stored spelling.
        QCOMPARE(user, QStringLiteral("kh01"));
        QVERIFY(token != TTestServer::Password);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QVERIFY(signedtoken::Check(TDemoFtp::UploadKey, "ftp", "kh01", token, now));
        // The clock was read after the login, so the token ends at the latest 2 * 3600 = 7200
        // seconds after now. At 7260 seconds it must be refused.
        QVERIFY(
            !signedtoken::Check(TDemoFtp::UploadKey, "ftp", "kh01", token, now + 2 * 3600 + 60));

        QVERIFY(FtpStore(FFtp.Port(), user, token, "ShareFiles/kh01/answer.txt", "mine"));
        QCOMPARE(Read(FFtp.Root() + "/ShareFiles/kh01/answer.txt"), QByteArray("mine"));
        QVERIFY(!FtpStore(FFtp.Port(), user, token, "vornex/notice.htm", "theirs"));
        // With an empty command list nothing but the login itself can fail, so false means that
        // the token was not taken for this user.
        QVERIFY(!FtpCommands(FFtp.Port(), QStringLiteral("kh02"), token, {}));
        QVERIFY(!FtpCommands(FFtp.Port(), TDemoFtp::StaffUser, token, {}));
        CheckFirmFiles();
    }

    // Without an upload key there is no FTP account to hand out, not even in the demo.
    void noUploadKeyNoAccount() {
        TDemoChatd chatd(FFtp.Root(), FFtp.Port(), QByteArray());
        QVERIFY2(chatd.Started, qPrintable(chatd.Error));
        TRawClient client(chatd.Port());
        // The login must still succeed with 0; only the two FTP fields read as empty.
        QCOMPARE(client.Login(QStringLiteral("admin"), TTestServer::Password), 0);
        QCOMPARE(wire::Str(client.LoginAnswer, QLatin1String("ftpuser")), QString());
        QCOMPARE(wire::Str(client.LoginAnswer, QLatin1String("ftppwd")), QString());
    }

private:
    // A failing QCOMPARE returns from this helper alone and not from the test that called it, so
    // the call stands last in its callers.
    void CheckFirmFiles() {
        const QDir root(FFtp.Root());
        for (const char* file :
             {"vornex/notice.htm", "index.html", "expert/zj01.html", "ShareFiles/kh02/plan.txt"})
            QCOMPARE(Read(root.filePath(QLatin1String(file))), FirmPage);
        QCOMPARE(Read(root.filePath("images/" + Md5(FirmPage) + ".png")), FirmPage);
        QVERIFY(!root.exists(QStringLiteral("ShareFiles/kh03")));
    }

    // Created with the test object, before initTestCase, and shared by all the tests, so files
    // stored by one remain visible to the next.
    TDemoFtp FFtp;
};

QTEST_GUILESS_MAIN(TestUploads)
#include "tst_server_uploads.moc"
