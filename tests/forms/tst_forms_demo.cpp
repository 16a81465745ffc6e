// The demo web site as ./vx run serves it: vornex-chatd publishing demo/ on its addresses, and
// every web tab, the registration dialog, the notice strip and the expert photo pages showing a
// page of the demo, never an error page.

#include "main/ufrmWebPage.h"
#include "main/ufrmWebPages.h"
#include "platform/uFirmWebView.h"
#include "platform/uWebPane.h"
#include "shell/fReg.h"
#include "shell/uAppConfig.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"
#include "support/GuiTestMain.h"
#include "support/ListeningProcess.h"
#include "support/RunScript.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QtTest>

namespace {

// The page's title once it has loaded and stayed loaded (a failed load gives way to our error
// page, which has its own title). Signal spies wait in a real event loop: the browser needs many
// turns of it for one page.
QString LoadedTitle(QWebEnginePage* Page) {
    const auto loaded = [Page] {
        return !Page->isLoading() && !Page->url().isEmpty() && !Page->title().isEmpty() &&
               Page->title() != Page->url().toString(QUrl::RemoveScheme).mid(2);
    };
    QSignalSpy finished(Page, &QWebEnginePage::loadFinished);
    QElapsedTimer clock;
    clock.start();
    // The state is polled anew on each turn. The spy's wait serves to run the event loop and to
    // wake early, so a signal missed between two turns costs 200 ms at most.
    while (clock.elapsed() < 15000) {
        if (!loaded()) {
            finished.wait(200);
            continue;
        }
        // A failed load looks finished for a moment before the error page starts to load. The
        // title is therefore taken after 150 ms without a new loadStarted; otherwise the loop
        // begins again.
        QSignalSpy again(Page, &QWebEnginePage::loadStarted);
        if (!again.wait(150))
            return Page->title();
    }
    // The text matches no expected title, so the caller's QCOMPARE fails and prints the address
    // that did not load.
    return QStringLiteral("<not loaded: %1>").arg(Page->url().toString());
}

} // namespace

// The tests share one server and one settings file, both prepared in initTestCase: copy the site,
// start the server, read the ports it was given, write its address into the pages and then into
// the client's settings. The forms are created after that, in the tests themselves.
class TstFormsDemo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(FDir.isValid());
        SetPathInfoBinPath(FDir.path());
        ServerHost = QStringLiteral("127.0.0.1");
        // Laid out as the demo script lays it out.
        const QString demo = QStringLiteral(VX_DEMO_DIR);
        const QString site = FDir.filePath(QStringLiteral("site"));
        QVERIFY(QDir().mkpath(site));
        // QFile::copy takes single files, so whole folders go through cp, whose exit code must be
        // 0. The style sheet lies outside the three folders and is copied into each, because each
        // is published as a root of its own.
        for (const char* folder : {"www", "expertsite", "infosite"}) {
            QCOMPARE(
                QProcess::execute(QStringLiteral("cp"),
                                  {QStringLiteral("-R"), demo + QLatin1Char('/') + folder, site}),
                0);
            QFile::copy(demo + QStringLiteral("/site.css"),
                        site + QLatin1Char('/') + folder + QStringLiteral("/site.css"));
        }
        QFile ini(FDir.filePath(QStringLiteral("chatd.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Port 0 lets the system pick a free port, so parallel runs do not collide. The real
        // numbers are read from the server's output below.
        ini.write("[Http]\r\nRoot=site/www\r\n"
                  "Sites=site/expertsite@127.0.0.1:0;site/infosite@127.0.0.1:0\r\n");
        ini.close();
        QVERIFY2(
            FServer.Start(qEnvironmentVariable("VX_BIN_DIR") + QStringLiteral("/vornex-chatd"),
                          {QStringLiteral("--config"), ini.fileName(), QStringLiteral("--init-db"),
                           QStringLiteral("--db"), FDir.filePath(QStringLiteral("chat.db")),
                           QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                           QStringLiteral("--http"), QStringLiteral("127.0.0.1:0")}),
            qPrintable(FServer.Output()));
        const QString web = FServer.Line(QStringLiteral("http "));
        QMap<QString, int> ports;
        for (const QString& line : FServer.Output().split(u'\n'))
            if (line.startsWith(QLatin1String("site ")))
                ports[line.section(u' ', 1, 1).section(u'/', -1)] =
                    line.trimmed().section(u':', -1).toInt();
        QVERIFY(!web.isEmpty() && ports.size() == 2);
        FWebSite = QStringLiteral("http://") + web;
        // The address is known only once the server runs, so the placeholder is filled in
        // afterwards, in the copies under site/ and not in the demo sources. Working on bytes
        // keeps the pages' encoding as it is.
        QDirIterator pages(site, {QStringLiteral("*.html"), QStringLiteral("*.aspx")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (pages.hasNext()) {
            QFile page(pages.next());
            QVERIFY(page.open(QIODevice::ReadOnly));
            const QByteArray text = page.readAll().replace("@WEBSITE@", FWebSite.toUtf8());
            page.close();
            QVERIFY(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
            page.write(text);
        }
        // Must be written before a form is created, as the tests expect the forms to open pages on
        // these ports.
        TIniFile settings(PathInfo().ConfigFile());
        settings.WriteString(QStringLiteral("Site"), QStringLiteral("WebSite"), FWebSite);
        settings.WriteInteger(QStringLiteral("Site"), QStringLiteral("ExpertSitePort"),
                              ports.value(QStringLiteral("expertsite")));
        settings.WriteInteger(QStringLiteral("Site"), QStringLiteral("InfoSitePort"),
                              ports.value(QStringLiteral("infosite")));
    }

    void cleanupTestCase() { FServer.Stop(); }

    void everyWebTabShowsItsDemoPage_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        const QMap<QString, QString> titles{
            {QStringLiteral("资讯导航"), QStringLiteral("资讯导航")},
            {QStringLiteral("研究导航"), QStringLiteral("研究导航")},
            {QStringLiteral("专家实战经验宝藏"), QStringLiteral("专家实战经验宝藏")},
        };
        // One row for each caption the program offers, so a new tab is tested without a change
        // here. A caption missing from the map is expected to be its page's title.
        for (const QString& caption : WebPageCaptions())
            QTest::newRow(qPrintable(caption)) << caption << titles.value(caption, caption);
    }
    void everyWebTabShowsItsDemoPage() {
        QFETCH(QString, caption);
        QFETCH(QString, title);
        std::unique_ptr<QWidget> form(CreateWebPageForm(caption));
        // static_cast does no check at run time: each caption in WebPageCaptions() has to produce
        // a TfrmWebPage.
        auto* page = static_cast<TfrmWebPage*>(form.get());
        form->resize(800, 600);
        form->show();
        QCOMPARE(LoadedTitle(page->WebBrowser->page()), title);
    }

    void registrationNoticeStripAndExpertPages() {
        TfrmReg reg;
        reg.show();
        QCOMPARE(LoadedTitle(reg.WebBrowser1->page()), QStringLiteral("注册新用户"));

        TWebPane strip(nullptr, true);
        strip.Navigate(FWebSite + QStringLiteral("/vornex/notice.htm"));
        strip.resize(600, 24);
        strip.show();
        QCOMPARE(LoadedTitle(strip.page()), QStringLiteral("系统公告"));

        // The expert photo page: the photo, linked to the expert's room.
        TFirmWebView expert;
        expert.setUrl(QUrl(FWebSite + QStringLiteral("/expert/zj01.html")));
        expert.show();
        QVERIFY(QTest::qWaitFor([&] { return !expert.page()->isLoading(); }, 15000));
        // The script gives -1 while the picture is missing or still loading, and a picture that
        // failed to decode has a natural width of 0. Retrying until 128 thus proves that the real
        // photo arrived, which the end of the page load alone does not.
        QTRY_COMPARE_WITH_TIMEOUT(
            RunScript(expert.page(), QStringLiteral("var i=document.getElementById('exp');"
                                                    "i&&i.complete?i.naturalWidth:-1"))
                .toInt(),
            128, 15000);
        // The href property is the resolved, absolute address even if the page holds a relative
        // link, so it can be compared with the full address and opened directly.
        const QString room =
            RunScript(expert.page(), QStringLiteral("document.getElementById('roomurl').href"))
                .toString();
        QCOMPARE(room, FWebSite + QStringLiteral("/hudong.asp?pid=zj01"));
        expert.setUrl(QUrl(room));
        QCOMPARE(LoadedTitle(expert.page()), QStringLiteral("专家互动区"));
    }

private:
    // Declared before FServer and so destroyed after it: the site, the configuration and the
    // database outlive the server that uses them.
    QTemporaryDir FDir;
    TListeningProcess FServer;
    QString FWebSite;
};

VX_GUI_TEST_MAIN(TstFormsDemo)
#include "tst_forms_demo.moc"
