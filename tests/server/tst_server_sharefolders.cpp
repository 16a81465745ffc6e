// Where shared files lie: one folder per user whatever case was typed at login, on the demo's FTP
// server and through the HTTP publisher alike; deleting the last record of a stored file removes
// the file.

#include "DemoFtp.h"
#include "TestServer.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "net/uHttpPublisher.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace protocol;

namespace {

const QString Name = QStringLiteral("0123456789abcdef0123456789abcdef.txt");

void Write(const QString& file, const QByteArray& data) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

} // namespace

class TestShareFolders : public QObject {
    Q_OBJECT

private slots:
    // Uploads under the id as typed land in the lower-case folder; the publisher serves them
    // under any case, and finds a folder another file server made with upper case too.
    void oneFolderPerUserOnFtpAndHttp() {
        TDemoFtp ftp;
        QVERIFY2(ftp.Started(), qPrintable(ftp.Output()));
        const QDir root(ftp.Root());
        const QString token = TDemoFtp::Token(QStringLiteral("kh01"));
        QVERIFY(FtpStore(ftp.Port(), QStringLiteral("KH01"), token,
                         QStringLiteral("ShareFiles/KH01/a.txt"), "typed upper"));
        QVERIFY(FtpStore(ftp.Port(), QStringLiteral("kh01"), token,
                         QStringLiteral("ShareFiles/kh01/b.txt"), "as stored"));
        QCOMPARE(QDir(root.filePath(QStringLiteral("ShareFiles")))
                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("kh01")});
        Write(root.filePath(QStringLiteral("ShareFiles/ZJ01/c.txt")), "made elsewhere");

        THttpPublisher http(root.path(), QString(), nullptr);
        QString error;
        QVERIFY2(http.Start(QStringLiteral("127.0.0.1"), 0, &error), qPrintable(error));
        const QString base = QStringLiteral("http://127.0.0.1:%1/ShareFiles/").arg(http.Port());
        const QList<QPair<const char*, QByteArray>> served{{"kh01/a.txt", "typed upper"},
                                                           {"KH01/a.txt", "typed upper"},
                                                           {"Kh01/b.txt", "as stored"},
                                                           {"zj01/c.txt", "made elsewhere"},
                                                           {"ZJ01/c.txt", "made elsewhere"}};
        for (const auto& [path, body] : served) {
            const THttpAnswer answer = Http(base + QLatin1String(path));
            QCOMPARE(answer.Status, 200);
            QCOMPARE(answer.Body, body);
        }
        for (const char* path : {"kh02/a.txt", "kh01/c.txt", "KH01/", "KH01", "KH01/A.txt"})
            QCOMPARE(Http(base + QLatin1String(path)).Status, 404);
    }

    // The same content shared twice is one stored file: it goes with the last record, from
    // every folder of the owner, and never outside them.
    void deletingTheLastRecordRemovesTheStoredFile() {
        TTestServer server;
        const QString share = server.Settings().PublishRoot + QStringLiteral("/ShareFiles/");
        for (const char* folder : {"kh01", "KH01", "kh02"})
            Write(share + QLatin1String(folder) + "/" + Name, "content");
        Write(server.Settings().PublishRoot + QStringLiteral("/secret.txt"), "secret");
        const QList<QPair<const char*, QString>> records{
            {"kh01", Name}, {"kh01", Name}, {"kh02", Name}, {"kh01", "../secret.txt"}};
        for (const auto& [user, saveName] : records)
            server.Dump(QStringLiteral("INSERT INTO vx_file_share (UserID, FileName, FileSize, "
                                       "SaveName, IsOk) VALUES ('%1', 'f.txt', 7, '%2', 1)")
                            .arg(QLatin1String(user), saveName));
        TRawClient owner(server.Port());
        QCOMPARE(owner.Login(QStringLiteral("KH01"), TTestServer::Password), 0);
        auto remove = [&](int id) {
            owner.Send(DEL_FILE_SHARE, wire::TJsonWriter().Add("fileid", id).Text());
            const auto answer = owner.Wait(DEL_FILE_SHARE);
            return answer && wire::Bool(*answer, QLatin1String("ok"));
        };
        auto stored = [&](const QString& folder) {
            return QFile::exists(share + folder + "/" + Name);
        };

        QVERIFY(remove(1));
        QVERIFY(stored("kh01") && stored("KH01"));
        QVERIFY(!remove(3)); // another user's
        QVERIFY(remove(2));
        QVERIFY(!stored("kh01") && !stored("KH01"));
        QVERIFY(stored("kh02"));
        QVERIFY(remove(4));
        QVERIFY(QFile::exists(server.Settings().PublishRoot + QStringLiteral("/secret.txt")));
        QCOMPARE(server.Dump(QStringLiteral("SELECT ID FROM vx_file_share")), QStringLiteral("3"));
    }
};

QTEST_GUILESS_MAIN(TestShareFolders)
#include "tst_server_sharefolders.moc"
