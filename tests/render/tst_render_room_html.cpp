// A received room message's pane and store HTML: made safe, pictures the sender listed wait in
// the pane and point at the image web root in the store, anything else stays as sent.

#include "link/DataUnit.h"
#include "render/uPictureSources.h"
#include "render/uRoomMessageHtml.h"
#include "shell/uPathInfo.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// 32 hex digits, the form a listed file name must have before its extension to be taken as a
// picture.
const QString Md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString WebRoot = QStringLiteral("http://pics/");

// Left open after the source, so it matches whatever attributes follow in the built tag.
QString Tag(const QString& Source) {
    return QStringLiteral("<img id=\"%1\" border=\"0\" src=\"%2\"").arg(Md5, Source);
}

} // namespace

class TstRenderRoomHtml : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(FBin.isValid());
        SetPathInfoBinPath(FBin.path());
        // Makes the test's web root an allowed picture source before a message is built.
        SetPictureSources(TPictureSources({WebRoot}));
    }

    void displayAndStored_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("imgData");
        QTest::addColumn<QStringList>("displayHas");
        QTest::addColumn<QStringList>("storedHas");
        QTest::addColumn<QStringList>("neitherHas");
        const QString code = QStringLiteral("[Img:%1]").arg(Md5);
        const QString listed =
            QStringLiteral("{\"imagelist\":[{\"filename\":\"%1.jpg\"}]}").arg(Md5);
        QTest::newRow("script") << QStringLiteral("<script>x()</script>看多") << QString()
                                << QStringList{"看多"} << QStringList{"看多"}
                                << QStringList{"script"};
        // The markup is put in lower case although the list and code were built otherwise. The
        // expected tag is cut to 20 characters, which is the opening and the first 11 digits of
        // the id, because the pane's source differs from the store's.
        QTest::newRow("listed picture, any case")
            << QStringLiteral("看图") + code.toLower() << listed
            << QStringList{"WaitImg.gif", Tag(QString()).left(20)}
            << QStringList{Tag(WebRoot + Md5 + ".jpg")} << QStringList{"[img:"};
        // Unescaped, the name is x" onload="y.jpg, whose quote would close the src attribute. The
        // entry is left out, so no waiting picture is put in either.
        QTest::newRow("names that are no digest are skipped")
            << QStringLiteral("看图") + code
            << QStringLiteral("{\"imagelist\":[{\"filename\":\"x\\\" onload=\\\"y.jpg\"}]}")
            << QStringList{} << QStringList{} << QStringList{"onload", "WaitImg.gif"};
        // A list that cannot be parsed counts as no list, and the message is still built without a
        // picture.
        QTest::newRow("picture list that is no JSON")
            << QStringLiteral("看图") + code << QStringLiteral("{not json") << QStringList{}
            << QStringList{} << QStringList{"WaitImg.gif", "<img"};
        // The address lies outside the allowed root, so the pane's HTML must not hold it while the
        // store keeps it.
        QTest::newRow("remote picture: stored, not shown")
            << QStringLiteral("<img src=\"http://evil.example/r.png\">") << QString()
            << QStringList{} << QStringList{"http://evil.example/r.png"} << QStringList{};
    }

    void displayAndStored() {
        QFETCH(QString, content);
        QFETCH(QString, imgData);
        QFETCH(QStringList, displayHas);
        QFETCH(QStringList, storedHas);
        QFETCH(QStringList, neitherHas);
        TMessageItem item;
        item.Content = content;
        item.ImgData = imgData;
        const TRoomMessageHtml html = RoomMessageHtml(item, WebRoot);
        for (const QString& part : displayHas)
            QVERIFY2(html.Display.contains(part), qPrintable(html.Display));
        for (const QString& part : storedHas)
            QVERIFY2(html.Stored.contains(part), qPrintable(html.Stored));
        for (const QString& part : neitherHas) {
            // Case is ignored so that a leftover [Img: is caught as well as [img:.
            QVERIFY2(!html.Display.contains(part, Qt::CaseInsensitive), qPrintable(html.Display));
            QVERIFY2(!html.Stored.contains(part, Qt::CaseInsensitive), qPrintable(html.Stored));
        }
        // Checked for each row, though only the remote picture row puts this host in.
        QVERIFY(!html.Display.contains(QLatin1String("evil.example")));
    }

private:
    QTemporaryDir FBin;
};

QTEST_GUILESS_MAIN(TstRenderRoomHtml)
#include "tst_render_room_html.moc"
