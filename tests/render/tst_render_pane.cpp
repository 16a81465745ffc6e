#include "platform/uWebPane.h"
#include "render/uClientFuns.h"
#include "render/uLocalImageUrl.h"
#include "shell/uPathInfo.h"
#include "support/GuiTestMain.h"
#include "support/PaneScript.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineScript>
#include <QtTest>

namespace {

// Runs `script` in the pane's isolated world and waits for its value.
QVariant Eval(TWebPane& pane, const QString& script) {
    return EvaluateInPane(pane, script);
}

} // namespace

class TestRenderPane : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(FBin.isValid());
        SetPathInfoBinPath(FBin.path());
        QImage image(5, 7, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(PathInfo().ImagesPath() + "real.png"));
    }

    void appendsWaitForTheLoadAndKeepTheirOrder() {
        TWebPane pane;
        pane.resize(300, 200);
        pane.show();
        QSignalSpy loaded(&pane, &TWebPane::PageLoaded);
        WriteHtmlToWeb(&pane, "<div id=\"a\">one</div>", true, true);
        WriteHtmlToWeb(&pane, "<div id=\"b\">two</div>", true, false);
        WriteHtmlToWeb(&pane, "  ", true, true);
        QVERIFY(loaded.wait(20000));
        QTRY_COMPARE(Eval(pane, "document.body.innerText").toString(), QStringLiteral("one\ntwo"));
        QCOMPARE(Eval(pane, "document.body.style.margin").toString(), QStringLiteral("0px"));
        QCOMPARE(Eval(pane, "document.body.getAttribute('scroll')").toString(),
                 QStringLiteral("no"));

        pane.Navigate("about:blank");
        WriteHtmlToWeb(&pane, "<p>fresh</p>", false, true);
        QTRY_COMPARE(Eval(pane, "document.body.innerText").toString(), QStringLiteral("fresh"));
    }

    void setSrcById() {
        TWebPane pane;
        pane.resize(300, 200);
        pane.show();
        WriteHtmlToWeb(&pane, ImgTagHtml("abc", "vximg:/missing.png"), true, true);
        pane.SetElementSrc("abc", LocalImageUrl(PathInfo().ImagesPath() + "real.png"));
        pane.SetElementSrc("nothere", "vximg:/real.png");
        QTRY_COMPARE_WITH_TIMEOUT(
            Eval(pane, "var e=document.getElementById('abc');e&&e.complete?e.naturalWidth:-1")
                .toInt(),
            5, 20000);
    }

    void scrollsToTheBottom() {
        TWebPane pane;
        pane.resize(300, 200);
        pane.show();
        for (int i = 0; i < 60; ++i)
            WriteHtmlToWeb(&pane, QStringLiteral("<div>line %1</div>").arg(i), true, true);
        QTRY_VERIFY_WITH_TIMEOUT(Eval(pane, "window.scrollY>0&&window.scrollY+window.innerHeight>="
                                            "document.documentElement.scrollHeight-1")
                                     .toBool(),
                                 20000);
    }

    void pageScriptsDoNotRun() {
        TWebPane pane;
        pane.resize(300, 200);
        pane.show();
        WriteHtmlToWeb(&pane,
                       "<img src=\"vximg:/none\" onerror=\"document.title='ran'\">"
                       "<script>document.title='ran'</script><div id=\"end\">x</div>",
                       true, true);
        QTRY_VERIFY_WITH_TIMEOUT(Eval(pane, "!!document.getElementById('end')").toBool(), 20000);
        QTest::qWait(300);
        QVERIFY(Eval(pane, "document.title").toString() != QStringLiteral("ran"));
        QCOMPARE(pane.contextMenuPolicy(), Qt::NoContextMenu);
    }

private:
    QTemporaryDir FBin;
};

VX_GUI_TEST_MAIN(TestRenderPane)

#include "tst_render_pane.moc"
