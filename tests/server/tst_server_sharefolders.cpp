// Where shared files lie: "ShareFiles/" + the owner's folder; deleting the last record of a stored
// file removes the file.

#include "TestServer.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"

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
