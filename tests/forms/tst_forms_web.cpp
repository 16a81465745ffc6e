// The web-page windows, the registration dialog and the about box, with real browser panes
// loading pages from a scripted web server on loopback.

#include "link/uLoginValues.h"
#include "main/ufrmAbout.h"
#include "main/ufrmIntro.h"
#include "main/ufrmTradeCalc.h"
#include "main/ufrmWebPage.h"
#include "main/ufrmWebPages.h"
#include "main/ufrmWriterInfo.h"
#include "platform/uFirmWebView.h"
#include "shell/fReg.h"
#include "shell/uAppConfig.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"
#include "support/GuiTestMain.h"
#include "support/RunScript.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QtTest>

namespace {

// Serves the page of a path (or a plain page for any other path) and closes the connection.
class TScriptedWebServer : public QObject {
public:
    // Keys are bare paths, since Serve cuts the query off before the lookup. A path that is not
    // listed here still gets a plain page with status 200, so a test need only fill in the pages
    // whose content matters to it.
    QHash<QString, QByteArray> Pages;
    // Takes precedence over Pages: a path in both is answered 404 until it is removed from here.
    QSet<QString> Missing; // answered 404 with the server's own text

    // No port is given to listen, so the system picks a free one. Port() and Address() are
    // therefore usable as soon as the object exists, and addresses have to be built from them
    // rather than written out.
    TScriptedWebServer() {
        FServer.listen(QHostAddress::LocalHost);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the loop
            // takes them until nextPendingConnection returns null.
            while (QTcpSocket* socket = FServer.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
                // The server object owns its sockets and would keep them until it is destroyed
                // itself; this frees each one once its connection ends.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 Port() const { return FServer.serverPort(); }
    QString Address(const QString& Path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(Path);
    }

private:
    void Serve(QTcpSocket* Socket) {
        // A reference to the entry in the hash, created empty on the first read. Later reads of
        // the same socket append to it, because a request may arrive in pieces.
        QByteArray& request = FRequests[Socket];
        request += Socket->readAll();
        // The blank line ends the request header. Until it has arrived nothing is answered and the
        // next readyRead carries on; a body is not waited for.
        if (!request.contains("\r\n\r\n"))
            return;
        // The second word of the request line is the target: "GET /calc?x=1 HTTP/1.1" gives
        // "/calc?x=1", and the section before the question mark gives "/calc".
        const QString path = QString::fromLatin1(request.split(' ').value(1)).section('?', 0, 0);
        const bool missing = Missing.contains(path);
        const QByteArray body =
            missing ? QByteArrayLiteral("Not Found")
                    : Pages.value(path, QByteArrayLiteral("<html><body>plain page</body></html>"));
        const QByteArray status = missing ? "404 Not Found" : "200 OK";
        // Content-Length counts the bytes of the UTF-8 body, not its characters, which matters for
        // the Chinese pages.
        Socket->write("HTTP/1.1 " + status +
                      "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                      "Content-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // Closes only after the pending bytes are written, so the answer just queued is not cut
        // short.
        Socket->disconnectFromHost();
        // Has to come after the last use of request, which refers to the entry removed here.
        FRequests.remove(Socket);
    }

    QTcpServer FServer;
    QHash<QTcpSocket*, QByteArray> FRequests;
};

} // namespace

class TestWebPages : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again for each data row. The fresh folder
    // keeps settings written to the ini by one test out of the next, and it must be in place
    // before a test writes settings or creates a form. The host and department set here are the
    // ones found in the expected addresses, such as DeptId='01'.
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        SetPathInfoBinPath(FDir->path());
        ServerHost = QStringLiteral("127.0.0.1");
        LoginValues().Deptid = QStringLiteral("01");
        FWeb = std::make_unique<TScriptedWebServer>();
    }

    // Runs after the test function has returned, so its local forms and their browser panes are
    // already gone when the server stops. The folder stays until the next init replaces it.
    void cleanup() { FWeb.reset(); }

    // The rows expect the addresses used when the ini is empty. The leading spaces in button
    // captions count, since the captions are compared exactly.
    void startPagesByCaption_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("homeButtons");
        // An empty list expects two things: no home actions, and no toolbar at all.
        const QStringList none;
        QTest::newRow("intro") << "服务指南"
                               << "http://127.0.0.1/vornex/guide.htm" << QStringList{" 服务指南"};
        QTest::newRow("account") << "账户管理"
                                 << "http://127.0.0.1/vornex/account.htm"
                                 << QStringList{" 账户管理"};
        QTest::newRow("quotation")
            << "资讯导航"
            << "http://127.0.0.1:82/Default.aspx?typeId=1" << QStringList{" 资讯"};
        QTest::newRow("research") << "研究导航"
                                  << "http://127.0.0.1:82/Default.aspx?typeId=2"
                                  << QStringList{" 研究"};
        QTest::newRow("knowledge")
            << "知识百科"
            << "http://127.0.0.1/vornex/knowledge.htm" << QStringList{" 百科"};
        QTest::newRow("calc") << "计算工具"
                              << "http://127.0.0.1/vornex/calc.htm" << QStringList{" 工具"};
        QTest::newRow("experts") << "专家档案"
                                 << "http://127.0.0.1:81/ExpList.aspx?DeptId='01'" << none;
        QTest::newRow("writers") << "专家实战经验宝藏"
                                 << "http://127.0.0.1:81/Default.aspx?deptId='01'" << none;
        QTest::newRow("service") << "服务管理"
                                 << "http://127.0.0.1:81/Signin.aspx" << none;
        QTest::newRow("navigation") << "导航管理"
                                    << "http://127.0.0.1:82/Signin.aspx" << none;
        QTest::newRow("messages log")
            << "聊天记录"
            << "http://127.0.0.1:81/" << QStringList{"私密交流记录", " 直播间记录"};
    }

    void startPagesByCaption() {
        QFETCH(QString, caption);
        QFETCH(QString, start);
        QFETCH(QStringList, homeButtons);
        // The form is never shown; only its start address and buttons are read, so the ports 80,
        // 81 and 82 in the rows need no server behind them.
        std::unique_ptr<QWidget> form(CreateWebPageForm(caption));
        auto* page = qobject_cast<TfrmWebPage*>(form.get());
        // Fails both when the factory returned nothing and when it made some other kind of window,
        // as qobject_cast gives null in either case.
        QVERIFY(page);
        QCOMPARE(page->StartPage().toString(), start);
        QStringList captions;
        for (QAction* home : page->HomeActions)
            captions << home->text();
        QCOMPARE(captions, homeButtons);
        QCOMPARE(page->ToolBar != nullptr, !homeButtons.isEmpty());
    }

    void unknownCaptionMakesNoWindow() {
        QVERIFY(!CreateWebPageForm(QStringLiteral("专家直播间")));
        // Equals the number of rows in startPagesByCaption_data and in contextMenuByPage_data (5
        // without a menu, 6 with one). A new caption needs a row in both as well as a new count
        // here.
        QCOMPARE(WebPageCaptions().size(), 11);
    }

    // Each setting is wrong or untidy in its own way. The trailing slash of WebSite is dropped,
    // and HomePage has it again; a page that is not a web address gives way to the default path
    // under WebSite; a port that is not a number falls back to 82, and 70000, above the limit of
    // 65535, to 81; RegisterPath without a slash gets one.
    void siteSettingsAndGarbageFallBack() {
        TIniFile ini(PathInfo().ConfigFile());
        ini.WriteString("Site", "WebSite", "https://www.example.net/");
        ini.WriteString("Site", "KnowledgePage", "javascript:alert(1)");
        ini.WriteString("Site", "InfoSitePort", "not a port");
        ini.WriteInteger("Site", "ExpertSitePort", 70000);
        ini.WriteString("Site", "RegisterPath", "Reg.aspx");
        const TAppConfig config;
        QCOMPARE(config.WebSite, QStringLiteral("https://www.example.net"));
        QCOMPARE(config.HomePage, QStringLiteral("https://www.example.net/"));
        QCOMPARE(config.KnowledgePage,
                 QStringLiteral("https://www.example.net/vornex/knowledge.htm"));
        QCOMPARE(config.InfoSitePort, 82);
        QCOMPARE(config.RegisterAddress(), QStringLiteral("http://127.0.0.1:81/Reg.aspx"));
        QCOMPARE(config.Updater, FDir->filePath(QStringLiteral("Update.exe")));
    }

    void calculatorOpensNewWindowLinksInItsPane() {
        FWeb->Pages["/calc"] =
            "<html><body><a id='a' href='/target' target='_blank'>go</a></body></html>";
        // Written before the form is created, so that its start page is the scripted one.
        TIniFile(PathInfo().ConfigFile()).WriteString("Site", "CalcPage", FWeb->Address("/calc"));
        TfrmTradeCalc form;
        QCOMPARE(form.ToolBar->actions().size(), 1); // only the home button
        QSignalSpy loaded(form.WebBrowser, &QWebEngineView::loadFinished);
        form.resize(600, 400);
        form.show();
        QVERIFY(loaded.wait(10000));
        QVERIFY(!form.plLoading->isVisible());
        // click() yields undefined; the trailing 1 gives the script a definite value to return.
        RunScript(form.WebBrowser->page(), "document.getElementById('a').click(); 1");
        // The link asks for a new window, so the form's own pane arriving at /target shows that
        // the request was turned back into it. That path is not in Pages and gets the plain page.
        QTRY_COMPARE_WITH_TIMEOUT(form.WebBrowser->url().path(), QStringLiteral("/target"), 10000);
        form.HomeActions[0]->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(form.WebBrowser->url().path(), QStringLiteral("/calc"), 10000);
    }

    void pageScriptCannotCloseItsWindow() {
        FWeb->Pages["/vornex/guide.htm"] = "<html><body>guide</body></html>";
        // Address("") is only scheme, host and port, so the intro page's usual path
        // /vornex/guide.htm is looked up on the scripted server.
        TIniFile(PathInfo().ConfigFile()).WriteString("Site", "WebSite", FWeb->Address(""));
        TfrmIntro form;
        QSignalSpy loaded(form.WebBrowser, &QWebEngineView::loadFinished);
        // Proves that the script's request really reached the page. Without it the visibility
        // check below could pass simply because the script had not run yet.
        QSignalSpy closeAsked(form.WebBrowser->page(), &QWebEnginePage::windowCloseRequested);
        form.show();
        QVERIFY(loaded.wait(10000));
        form.WebBrowser->page()->runJavaScript(QStringLiteral("window.close();"));
        QVERIFY(closeAsked.wait(10000));
        // Gives a close that was merely queued the time to take effect before the window is
        // checked.
        QTest::qWait(50);
        QVERIFY(form.isVisible());
        QCOMPARE(form.WebBrowser->url().path(), QStringLiteral("/vornex/guide.htm"));
        // The home button comes back to the start page from anywhere.
        form.WebBrowser->setUrl(QUrl(FWeb->Address("/elsewhere")));
        QTRY_COMPARE_WITH_TIMEOUT(form.WebBrowser->url().path(), QStringLiteral("/elsewhere"),
                                  10000);
        // Waited for on its own, as the action may be enabled a little later than the address
        // changes.
        QTRY_VERIFY(form.actBack->isEnabled());
        form.HomeActions[0]->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(form.WebBrowser->url().path(),
                                  QStringLiteral("/vornex/guide.htm"), 10000);
    }

    void writerInfoSplashGivesWayToFooter() {
        // Only the port is redirected: the host is already loopback from init, and the server
        // answers whatever path the form asks for with its plain page.
        TIniFile(PathInfo().ConfigFile()).WriteInteger("Site", "ExpertSitePort", FWeb->Port());
        TfrmWriterInfo form;
        QSignalSpy loaded(form.WebBrowser, &QWebEngineView::loadFinished);
        form.show();
        // Has to be checked before the wait below, which lets the load finish and the footer take
        // the splash's place.
        QVERIFY(form.plSplash->isVisible());
        QVERIFY(!form.lblFooter->isVisible());
        QVERIFY(loaded.wait(10000));
        QVERIFY(!form.plSplash->isVisible());
        QVERIFY(form.lblFooter->isVisible());
        QCOMPARE(form.lblFooter->text(), QStringLiteral("以上观点仅供参考  "));
    }

    void registrationFillsDepartmentAndClosesWithThePage() {
        FWeb->Pages["/Reg.aspx"] =
            "<html><body style='margin:8px'><input id='deptid'></body></html>";
        TIniFile ini(PathInfo().ConfigFile());
        ini.WriteInteger("Site", "ExpertSitePort", FWeb->Port());
        // Holds both kinds of quote, a closing script tag, a backslash and a newline: characters
        // that would end or break a script string if the value were pasted into it unescaped.
        const QString tmpid = QStringLiteral("D\"01'</script>\\\n");
        ini.WriteString("TradeParam", "Tmpid", tmpid);
        TfrmReg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("VornexTrade 注册新用户"));
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.PageLoaded(), 10000);
        // Compared with what the ini gives back rather than with tmpid, because the newline may
        // not survive being stored. The page starts with a margin of 8px, so the 0px checked next
        // can only come from the dialog.
        QTRY_COMPARE_WITH_TIMEOUT(
            RunScript(dialog.WebBrowser1->page(), "document.getElementById('deptid').value")
                .toString(),
            ini.ReadString("TradeParam", "Tmpid", {}), 10000);
        QCOMPARE(RunScript(dialog.WebBrowser1->page(), "document.body.style.margin").toString(),
                 QStringLiteral("0px"));
        QCOMPARE(RunScript(dialog.WebBrowser1->page(), "document.body.getAttribute('scroll')")
                     .toString(),
                 QStringLiteral("no"));
        // The opposite of pageScriptCannotCloseItsWindow: here the page's own window.close() is
        // meant to close the dialog.
        dialog.WebBrowser1->page()->runJavaScript(QStringLiteral("window.close();"));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 10000);
    }

    // Instead of the browser's English error or the server's bare text: our page, and a link
    // that tries again.
    void pageThatCannotLoadShowsOurs_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("connection refused") << true;
        QTest::newRow("not found") << false;
    }
    void pageThatCannotLoadShowsOurs() {
        QFETCH(bool, refused);
        // Borrows a free port from the system and gives it up again, which leaves an address where
        // nothing listens. The address must be built before close(), after which serverPort()
        // returns 0.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const QString address =
            refused
                ? QStringLiteral("http://127.0.0.1:%1/vornex/guide.htm").arg(closed.serverPort())
                : FWeb->Address("/vornex/guide.htm");
        closed.close();
        // Serves the "not found" row; in the refused row the request never reaches this server.
        FWeb->Missing << "/vornex/guide.htm";
        TIniFile(PathInfo().ConfigFile())
            .WriteString("Site", "WebSite", address.left(address.indexOf("/vornex")));
        TfrmIntro form;
        form.show();
        QWebEnginePage* page = form.WebBrowser->page();
        // Polls the title instead of waiting for loadFinished, which could already fire for the
        // failed load before our page has replaced it.
        QTRY_COMPARE_WITH_TIMEOUT(RunScript(page, "document.title").toString(),
                                  QStringLiteral("页面暂时无法打开"), 10000);
        const QString text = RunScript(page, "document.body.innerText").toString();
        QVERIFY2(text.contains(address) && text.contains(QStringLiteral("重试")), qPrintable(text));
        QVERIFY(!text.contains(QLatin1String("Not Found")));
        QCOMPARE(RunScript(page, "document.getElementById('retry').href").toString(), address);
        // Nothing will ever answer on the released port, so only the 404 row can go on to a
        // successful retry.
        if (refused)
            return;
        // Once the page is there, the retry link shows it.
        FWeb->Missing.clear();
        FWeb->Pages["/vornex/guide.htm"] = "<html><head><title>guide</title></head></html>";
        RunScript(page, "document.getElementById('retry').click(); 1");
        QTRY_COMPARE_WITH_TIMEOUT(RunScript(page, "document.title").toString(),
                                  QStringLiteral("guide"), 10000);
    }

    // The pages named to keep right-clicks away have no menu; the others keep one.
    void contextMenuByPage_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("menu");
        for (const char* none :
             {"服务指南", "专家档案", "专家实战经验宝藏", "服务管理", "导航管理"})
            QTest::newRow(none) << QString::fromUtf8(none) << false;
        for (const char* kept :
             {"账户管理", "资讯导航", "研究导航", "知识百科", "计算工具", "聊天记录"})
            QTest::newRow(kept) << QString::fromUtf8(kept) << true;
    }
    void contextMenuByPage() {
        QFETCH(QString, caption);
        QFETCH(bool, menu);
        std::unique_ptr<QWidget> form(CreateWebPageForm(caption));
        auto* page = qobject_cast<TfrmWebPage*>(form.get());
        QVERIFY(page);
        // The two settings have to agree: a page with a menu keeps the default policy and lets the
        // right button through, a page without one does neither.
        QCOMPARE(page->WebBrowser->contextMenuPolicy() == Qt::DefaultContextMenu, menu);
        QCOMPARE(page->WebBrowser->SwallowRightButton(), !menu);
    }

    void contextMenuOffersNavigationCopyAndPrint() {
        FWeb->Pages["/vornex/account.htm"] = "<html><body style='height:400px'>账户</body></html>";
        TIniFile(PathInfo().ConfigFile()).WriteString("Site", "WebSite", FWeb->Address(""));
        std::unique_ptr<QWidget> form(CreateWebPageForm(QStringLiteral("账户管理")));
        auto* page = static_cast<TfrmWebPage*>(form.get());
        QSignalSpy loaded(page->WebBrowser, &QWebEngineView::loadFinished);
        form->resize(600, 400);
        form->show();
        QVERIFY(loaded.wait(10000));
        QMenu* menu = nullptr;
        // Each poll runs the whole lambda, so the click is repeated until a menu shows; the pane
        // may not react to input right after loading. The click goes to the focus proxy, the inner
        // widget that receives the view's input, and the 200 ms are there because the menu opens
        // only after the page process has answered.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QTest::mouseClick(page->WebBrowser->focusProxy(), Qt::RightButton, {},
                                  QPoint(50, 50));
                QTest::qWait(200);
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                        menu = m;
                return menu != nullptr;
            }(),
            10000);
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << a->text();
        const QWebEngineView* view = page->WebBrowser;
        // The view hands out the same action object each time, so membership is tested by identity
        // and does not depend on the captions, which serve only as the failure message.
        QVERIFY2(menu->actions().contains(view->pageAction(QWebEnginePage::Back)),
                 qPrintable(texts.join('|')));
        QVERIFY(menu->actions().contains(view->pageAction(QWebEnginePage::Reload)));
        QVERIFY(texts.contains(QStringLiteral("打印...")));
        for (const auto dropped :
             {QWebEnginePage::SavePage, QWebEnginePage::ViewSource, QWebEnginePage::InspectElement})
            QVERIFY(!menu->actions().contains(view->pageAction(dropped)));
        menu->close();
    }

    void aboutBoxShowsTitleAndVersion() {
        // A global that init does not reset; it has to be set before the box is created for the
        // version label to show it.
        ClientVersion = QStringLiteral("1.2.9");
        TfrmAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("关于  VornexTrade "));
        QCOMPARE(about.lblTitle->text(), QStringLiteral("Vornex Tessary"));
        QCOMPARE(about.lblVersion->text(), QStringLiteral("版本：Beta V1.2.9"));
        QCOMPARE(about.lblEdition->text(), QStringLiteral("内部测试版"));
        about.show();
        QTest::mouseClick(about.btnOk, Qt::LeftButton);
        // A dialog's result starts as Rejected, so Accepted can only come from the button.
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

private:
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TScriptedWebServer> FWeb;
};

VX_GUI_TEST_MAIN(TestWebPages)
#include "tst_forms_web.moc"
