// Expert photos and pages on a real FTP server (pyftpdlib on loopback): names, the size limit,
// the page text and the photo view; the photo update (folder made, page made once, the old photo
// removed when its name changes, the same name overwritten) and the deletion of a record's files,
// with unreachable and read-only servers.

#include "backoffice/uExpertPhoto.h"
#include "files/FtpTestServer.h"

#include <QTcpServer>
#include <QtTest>

namespace {

TFtpAccount Account(int Port) {
    TFtpAccount account;
    account.Host = QStringLiteral("127.0.0.1");
    account.Port = Port;
    account.User = QString::fromLatin1(TFtpTestServer::User);
    account.Password = QString::fromLatin1(TFtpTestServer::Password);
    return account;
}

quint16 ClosedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

const QString Site = QStringLiteral("http://127.0.0.1:8080");

void Put(const TFtpTestServer& Server, const QString& Name, const QByteArray& Data) {
    QDir(Server.Root()).mkpath(QStringLiteral("expert"));
    QFile file(Server.Root() + QStringLiteral("/expert/") + Name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Data);
}

} // namespace

class TstBackofficePhotos : public QObject {
    Q_OBJECT

private slots:
    void names_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        const QString tooBig = QStringLiteral("图片文件大小不能超过 200K！");
        QTest::newRow("at the limit") << "/home/u/照片.jpg" << qint64(204800) << "17.jpg"
                                      << "";
        QTest::newRow("one byte over") << "/home/u/a.png" << qint64(204801) << "17.png" << tooBig;
        QTest::newRow("case kept") << "C:/p/A.JPG" << qint64(1) << "17.JPG"
                                   << "";
        QTest::newRow("last dot") << "/p/a.b.gif" << qint64(0) << "17.gif"
                                  << "";
        QTest::newRow("no extension") << "/p/photo" << qint64(10) << "17"
                                      << "";
    }
    void names() {
        QFETCH(QString, file);
        QFETCH(qint64, size);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QCOMPARE(ExpertPhotoName(17, file), name);
        QCOMPARE(ExpertPhotoSizeMessage(size), message);
    }

    void pageAndView() {
        QCOMPARE(ExpertPageName("zj01"), QStringLiteral("zj01.html"));
        QCOMPARE(ExpertPageHtml(Site, "zj01", "17.jpg"),
                 QStringLiteral("<html><head><a id='roomurl' target=_blank "
                                "href=http://127.0.0.1:8080/hudong.asp?pid=zj01><img id='exp' "
                                "border=0 src=17.jpg width=128 height=128/></a></head></html>"));
        QCOMPARE(ExpertPhotoView(Site, "17.jpg"),
                 QStringLiteral("<img src=http://127.0.0.1:8080/expert/17.jpg width=128 "
                                "height=128 />"));
        QCOMPARE(ExpertPhotoView(Site, ""),
                 QStringLiteral("<img src=http://127.0.0.1:8080/expert/expert.jpg width=128 "
                                "height=128 />"));
        // A stored name cannot break out of the attribute.
        QVERIFY(!ExpertPhotoView(Site, "a b onerror=x>").contains(' ' + QStringLiteral("onerror")));
    }

    // A new photo at the size limit: the folder and the page are made, the photo stored.
    // Then a .png replaces the .jpg (old file gone, page left as made), then the same name again.
    void updatePhoto() {
        TFtpTestServer server;
        QVERIFY(server.Port() > 0);
        const TExpertFiles files(Account(server.Port()));
        const QByteArray jpg(204800, 'j');
        QCOMPARE(files.UpdatePhoto("zj01", "", "17.jpg", jpg, Site), QString());
        QCOMPARE(server.Read("expert/17.jpg"), jpg);
        const QByteArray page = server.Read("expert/zj01.html");
        QCOMPARE(QString::fromUtf8(page), ExpertPageHtml(Site, "zj01", "17.jpg"));

        const QByteArray png("png bytes");
        QCOMPARE(files.UpdatePhoto("zj01", "17.jpg", "17.png", png, Site), QString());
        QVERIFY(!server.Exists("expert/17.jpg"));
        QCOMPARE(server.Read("expert/17.png"), png);
        QCOMPARE(server.Read("expert/zj01.html"), page);

        QCOMPARE(files.UpdatePhoto("zj01", "17.png", "17.png", "new", Site), QString());
        QCOMPARE(server.Read("expert/17.png"), QByteArray("new"));
        QCOMPARE(QDir(server.Root() + "/expert").entryList(QDir::Files),
                 QStringList({"17.png", "zj01.html"}));
    }

    // An old name that is not a file of the folder is left alone; a missing old photo is fine.
    void oldPhotoNames() {
        TFtpTestServer server;
        Put(server, "zj02.html", "kept");
        QFile outside(server.Root() + "/x.jpg");
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.close();
        const TExpertFiles files(Account(server.Port()));
        QCOMPARE(files.UpdatePhoto("zj02", "../x.jpg", "3.gif", "gif", Site), QString());
        QCOMPARE(files.UpdatePhoto("zj02", "9.bmp", "3.gif", "gif", Site), QString());
        QVERIFY(server.Exists("x.jpg"));
        QCOMPARE(server.Read("expert/zj02.html"), QByteArray("kept"));
        QCOMPARE(server.Read("expert/3.gif"), QByteArray("gif"));
    }

    void failures() {
        const TExpertFiles closed(Account(ClosedPort()));
        QVERIFY(!closed.UpdatePhoto("zj01", "", "1.jpg", "x", Site).isEmpty());
        int deleted = 0;
        const auto record = [&deleted](const QVariant&) {
            ++deleted;
            return QString();
        };
        QVERIFY(!closed.Delete({{1, "1.jpg", "zj01"}}, record).isEmpty());
        QCOMPARE(deleted, 0);

        TFtpTestServer server(QStringLiteral("readonly"));
        QVERIFY(QDir(server.Root()).mkpath("expert"));
        const TExpertFiles readOnly(Account(server.Port()));
        QVERIFY(!readOnly.UpdatePhoto("zj01", "", "1.jpg", "x", Site).isEmpty());
        QVERIFY(!server.Exists("expert/1.jpg"));
        // A page name the folder cannot hold is refused before anything is sent.
        TFtpTestServer writable;
        const TExpertFiles files(Account(writable.Port()));
        QVERIFY(!files.UpdatePhoto("a/b", "", "1.jpg", "x", Site).isEmpty());
        QVERIFY(!writable.Exists("expert/1.jpg"));
    }

    // Each record goes with its photo and page; files that are not there are no error. A record
    // that cannot be deleted stops the rest; what was done stays done.
    void deleteFiles() {
        TFtpTestServer server;
        for (const char* name : {"1.jpg", "zj01.html", "2.png", "other.jpg"})
            Put(server, name, "x");
        const TExpertFiles files(Account(server.Port()));
        QVariantList deleted;
        const auto record = [&deleted](const QVariant& No) {
            deleted << No;
            return No.toInt() == 3 ? QStringLiteral("refused") : QString();
        };
        QCOMPARE(files.Delete({{1, "1.jpg", "zj01"}, {2, "2.png", "zj02"}, {4, "", ""}}, record),
                 QString());
        QCOMPARE(deleted, QVariantList({1, 2, 4}));
        QCOMPARE(QDir(server.Root() + "/expert").entryList(QDir::Files), QStringList{"other.jpg"});
        deleted.clear();
        Put(server, "5.jpg", "x");
        QCOMPARE(files.Delete({{3, "other.jpg", "zj03"}, {5, "5.jpg", "zj05"}}, record),
                 QStringLiteral("refused"));
        QCOMPARE(deleted, QVariantList{3});
        QVERIFY(server.Exists("expert/other.jpg"));
        QVERIFY(server.Exists("expert/5.jpg"));
    }
};

QTEST_GUILESS_MAIN(TstBackofficePhotos)
#include "tst_backoffice_photos.moc"
