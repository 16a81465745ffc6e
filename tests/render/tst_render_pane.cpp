/*
 * Feeds a real TWebPane with HTML from the render helpers and reads the resulting page back by
 * script. The pane works asynchronously and keeps its operations in order, so a script sent after
 * an append sees that append. Loading, pictures and scrolling settle later, so the tests retry
 * those checks for up to 20 seconds. Local HTTP servers count which pictures are really fetched.
 * initTestCase sets the shared bin path and saves real.png, 5 pixels wide like the served picture,
 * and that width is how a test knows that a picture has loaded.
 */
#include "platform/uWebPane.h"
#include "render/uClientFuns.h"
#include "render/uLocalImageUrl.h"
#include "render/uPictureSources.h"
#include "shell/uPathInfo.h"
#include "support/GuiTestMain.h"
#include "support/PaneScript.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Runs `script` in the pane's isolated world after the operations before it and waits for its
// value.
QVariant Eval(TWebPane& pane, const QString& script) {
    return EvaluateInPane(pane, script);
}

// On a timeout the macro records the failure and returns from this helper only; the calling test
// carries on.
void WaitLoaded(TWebPane& pane) {
    QTRY_VERIFY_WITH_TIMEOUT(!pane.IsLoading(), 20000);
}

// The sides differ and the width of 5 is what the tests look for as naturalWidth. The buffer
// writes into png and must be open before the image is saved.
QByteArray RedPng() {
    QImage image(5, 7, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Answers every request with a small picture and remembers every connection and path.
class TPictureServer : public QObject {
public:
    // Counted when a connection is accepted, before a request is read, so a connection that never
    // asks for anything shows as well.
    int Connections = 0;
    QStringList Paths;

    TPictureServer() {
        // No port is given, so the system picks a free one and Address reads it back. This lets
        // two servers run side by side.
        FServer.listen(QHostAddress::LocalHost);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            // Takes every connection that is waiting, as more than one may have arrived by the
            // time this runs.
            while (QTcpSocket* socket = FServer.nextPendingConnection()) {
                ++Connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
                // Deletion waits for the event loop, so handlers still running on the socket can
                // finish.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool IsListening() const { return FServer.isListening(); }
    QString Address(const QString& Path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(Path);
    }

private:
    void Serve(QTcpSocket* Socket) {
        // A request may arrive in pieces, so its text is gathered per socket until the blank line
        // that ends the header. This is a reference into the hash and must not be used after the
        // entry is removed below.
        QByteArray& request = FRequests[Socket];
        request += Socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // The second word of the request line: GET /images/ok.png HTTP/1.1 gives /images/ok.png.
        Paths += QString::fromLatin1(request.split(' ').value(1));
        const QByteArray png = RedPng();
        Socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n"
                      "Content-Length: " +
                      QByteArray::number(png.size()) + "\r\n\r\n" + png);
        // Closes only after the written answer has been sent.
        Socket->disconnectFromHost();
        FRequests.remove(Socket);
    }

    QTcpServer FServer;
    QHash<QTcpSocket*, QByteArray> FRequests;
};

} // namespace

class TestRenderPane : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(FBin.isValid());
        SetPathInfoBinPath(FBin.path());
        QImage image(5, 7, QImage::Format_RGB32);
        image.fill(Qt::red);
        // Saving does not create folders, so the images folder has to exist by now.
        QVERIFY(image.save(PathInfo().ImagesPath() + "real.png"));
    }

    void appendsWaitForTheLoadAndKeepTheirOrder() {
        TWebPane pane;
        pane.resize(300, 200);
        pane.show();
        // Watches from before the event loop runs, so the signal of the first load cannot be
        // missed.
        QSignalSpy loaded(&pane, &TWebPane::PageLoaded);
        WriteHtmlToWeb(&pane, "<div id=\"a\">one</div>", true, true);
        WriteHtmlToWeb(&pane, "<div id=\"b\">two</div>", true, false);
        WriteHtmlToWeb(&pane, "  ", true, true);
        QVERIFY(loaded.wait(20000));
        QTRY_COMPARE(Eval(pane, "document.body.innerText").toString(), QStringLiteral("one\ntwo"));
        QCOMPARE(Eval(pane, "document.body.style.margin").toString(), QStringLiteral("0px"));
        // Set by the second write, the one with keepBar off; the blank write after it changes
        // nothing.
        QCOMPARE(Eval(pane, "document.body.getAttribute('scroll')").toString(),
                 QStringLiteral("no"));

        pane.Navigate("about:blank");
        // Written right behind the navigation, so it belongs to the new page, and the two older
        // blocks must be gone.
        WriteHtmlToWeb(&pane, "<p>fresh</p>", false, true);
        QTRY_COMPARE(Eval(pane, "document.body.innerText").toString(), QStringLiteral("fresh"));
    }

    void operationsKeepTheirOrderAndSettersTheirLastValue() {
        TWebPane pane;
        pane.resize(300, 200);
        pane.show();
        WaitLoaded(pane);
        QSignalSpy shown(&pane, &TWebPane::AppendsShown);
        pane.AppendHtml("<div id=\"a\">one</div>");
        pane.SetBodyMargin("5px");
        QVariant first;
        // Placed between the setters on purpose. It has to see 5px and one block, so the later
        // margins may replace each other but must not overtake this read.
        pane.Evaluate("document.body.style.margin+'|'+document.body.innerText",
                      [&](const QVariant& v) { first = v; });
        pane.SetBodyMargin("0px");
        pane.AppendHtml("<div>two</div>");
        pane.SetBodyMargin("7px");
        QCOMPARE(Eval(pane, "document.body.style.margin+'|'+document.body.innerText").toString(),
                 QStringLiteral("7px|one\ntwo"));
        // The answer is there by now, because the Eval above was queued later and has been
        // answered.
        QCOMPARE(first.toString(), QStringLiteral("5px|one"));
        QVERIFY(!shown.isEmpty());
        // The signal carries the number of appends shown so far, which has to catch up with the
        // number made.
        QCOMPARE(shown.last().at(0).toLongLong(), pane.AppendCount());
        // The engine is set up for panes: they can ask for collections.
        QCOMPARE(Eval(pane, "typeof gc").toString(), QStringLiteral("function"));
    }

    void blocksGoIntoContainedGroupsThatDropWithThem() {
        TWebPane pane;
        pane.resize(300, 200);
        pane.show();
        for (int i = 0; i < 120; ++i)
            pane.AppendHtml(QStringLiteral("<div class=\"b\">%1</div>").arg(i));
        // Describes each child of the body as class, number of child nodes and contain value, such
        // as vxgroup:50:layout.
        const QString groups =
            "Array.from(document.body.children).map(function(c){return c.className+':'+"
            "c.childNodes.length+':'+c.style.contain}).join(',')";
        // A group takes 50 blocks before the next one is started, so 120 blocks make 50, 50 and
        // 20.
        QCOMPARE(Eval(pane, groups).toString(),
                 QStringLiteral("vxgroup:50:layout,vxgroup:50:layout,vxgroup:20:layout"));
        pane.DropOldBlocks("b", 30, "<a>older</a>");
        // Repeated to show that a second call with nothing left to drop adds no second link.
        pane.DropOldBlocks("b", 30, "<a>older</a>");
        // Keeping 30 of 120 drops 90: the first group goes whole and the second loses 40, which
        // leaves 10 and 20. The link in front has no class and a single text node.
        QCOMPARE(Eval(pane, groups).toString(),
                 QStringLiteral(":1:,vxgroup:10:layout,vxgroup:20:layout"));
        QCOMPARE(Eval(pane, "document.body.innerText.split('\\n').slice(0,2).join(',')").toString(),
                 QStringLiteral("older,90"));
        // The last group has room, so the block joins it as the 21st instead of opening a new
        // group.
        pane.AppendHtml("<div class=\"b\">120</div>");
        QCOMPARE(Eval(pane, "document.body.lastElementChild.childNodes.length").toInt(), 21);
    }

    void aNewPageTakesOverFromTheOld() {
        const QString page = FBin.filePath("page.html");
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><body><p>page</p></body></html>");
        file.close();
        TWebPane pane;
        pane.resize(300, 200);
        pane.show();
        WaitLoaded(pane);
        pane.AppendHtml("<p>old</p>");
        // A valid value to begin with, so that the invalid one which a dropped read is answered
        // with can be told from no answer at all.
        QVariant waited = QStringLiteral("unanswered");
        // The append leaves with the next pass of the event loop; the new page comes before the
        // old one answers, and what waits behind it is for the old page.
        QCoreApplication::processEvents();
        pane.Evaluate("'read'", [&](const QVariant& v) { waited = v; });
        pane.Navigate(page);
        // No event loop runs between the two calls, so Navigate itself must answer the waiting
        // read.
        QVERIFY(!waited.isValid());
        pane.AppendHtml("<p>new</p>");
        // innerText puts an empty line between paragraphs. The old paragraph must not appear in
        // the new page.
        QTRY_COMPARE_WITH_TIMEOUT(Eval(pane, "document.body.innerText").toString(),
                                  QStringLiteral("page\n\nnew"), 20000);
    }

    void setSrcById() {
        TWebPane pane;
        pane.resize(300, 200);
        pane.show();
        WriteHtmlToWeb(&pane, ImgTagHtml("abc", "vximg:/missing.png"), true, true);
        pane.SetElementSrc("abc", LocalImageUrl(PathInfo().ImagesPath() + "real.png"));
        // An id that is not in the page must be passed over without disturbing the picture set
        // before.
        pane.SetElementSrc("nothere", "vximg:/real.png");
        // Gives -1 until the element exists and has finished loading, then the width of 5 from
        // real.png.
        QTRY_COMPARE_WITH_TIMEOUT(
            Eval(pane, "var e=document.getElementById('abc');e&&e.complete?e.naturalWidth:-1")
                .toInt(),
            5, 20000);
    }

    // A received picture from elsewhere than the image root is never fetched: neither in the
    // message nor when a waiting picture is given its address.
    void receivedPicturesReachOnlyTheImageRoot() {
        TPictureServer root, other;
        QVERIFY(root.IsListening() && other.IsListening());
        // Only addresses under /images/ on the first server are allowed; the setting is shared by
        // the whole process.
        SetPictureSources(TPictureSources({root.Address("/images/")}));
        // Tries the other server twice, by an img tag and by a style background, next to one
        // picture that may be fetched.
        const QString content = "<img src=\"" + other.Address("/read-receipt.png") +
                                "\"><div style=\"background:url(" + other.Address("/bg.png") +
                                ")\">x</div><img id=\"z\" src=\"" + root.Address("/images/ok.png") +
                                "\">";
        TWebPane pane;
        pane.resize(300, 200);
        pane.show();
        WriteHtmlToWeb(
            &pane,
            BuildMessageHtml(1, false, "n", "t", RenderReceivedContent(content), QString()) +
                ImgTagHtml("w1", "vximg:/missing.png") + ImgTagHtml("w2", "vximg:/missing.png"),
            true, true);
        pane.ShowLoadedImage("w1", other.Address("/images/late.png"));
        pane.ShowLoadedImage("w2", root.Address("/images/late.png"));
        const QString loaded =
            "Array.from(document.images).filter(function(i){return i.complete&&i.naturalWidth==5})"
            ".length";
        // The two are z from the message and w2, which got its address later; w1 was refused.
        QTRY_COMPARE_WITH_TIMEOUT(Eval(pane, loaded).toInt(), 2, 20000);
        // Leaves time for a late request to come in. A count of zero taken at once would prove
        // little.
        QTest::qWait(500);
        QCOMPARE(other.Connections, 0);
        // The order in which requests arrive is not fixed.
        root.Paths.sort();
        QCOMPARE(root.Paths, QStringList({"/images/late.png", "/images/ok.png"}));
        // Put back so that the tests after this one do not inherit the allowed root.
        SetPictureSources(TPictureSources());
    }

    void scrollsToTheBottom() {
        TWebPane pane;
        pane.resize(300, 200);
        pane.show();
        for (int i = 0; i < 60; ++i)
            WriteHtmlToWeb(&pane, QStringLiteral("<div>line %1</div>").arg(i), true, true);
        // The first condition rules out a page too short to scroll. The 1 pixel of slack allows
        // for a fractional scroll position.
        QTRY_VERIFY_WITH_TIMEOUT(Eval(pane, "window.scrollY>0&&window.scrollY+window.innerHeight>="
                                            "document.documentElement.scrollHeight-1")
                                     .toBool(),
                                 20000);
    }

    void pageScriptsDoNotRun() {
        TWebPane pane;
        pane.resize(300, 200);
        pane.show();
        // Tries both an error handler on a picture that cannot load and a script element. The last
        // block shows when the whole text has arrived.
        WriteHtmlToWeb(&pane,
                       "<img src=\"vximg:/none\" onerror=\"document.title='ran'\">"
                       "<script>document.title='ran'</script><div id=\"end\">x</div>",
                       true, true);
        QTRY_VERIFY_WITH_TIMEOUT(Eval(pane, "!!document.getElementById('end')").toBool(), 20000);
        // A picture's error event comes later than its element, so the handler gets time to run
        // before the title is read.
        QTest::qWait(300);
        QVERIFY(Eval(pane, "document.title").toString() != QStringLiteral("ran"));
        QCOMPARE(pane.contextMenuPolicy(), Qt::NoContextMenu);
    }

private:
    QTemporaryDir FBin;
};

VX_GUI_TEST_MAIN(TestRenderPane)

#include "tst_render_pane.moc"
