#include "platform/uWebPane.h"

#include "platform/uLoadErrorPage.h"
#include "render/uLocalImageUrl.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <unistd.h>

namespace {

const QString BlankPage = QStringLiteral("about:blank");

bool IsExternalAddress(const QUrl& url) {
    const QString s = url.scheme();
    return s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("ftp") ||
           s == QLatin1String("mailto");
}

void OpenExternally(const QUrl& url) {
    if (IsExternalAddress(url))
        QDesktopServices::openUrl(url);
}

// Serves the installation's images folder and nothing outside it.
class TImageSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* Job) override {
        const QString file = LocalImageFile(Job->requestUrl());
        auto* device = new QFile(file, Job);
        if (file.isEmpty() || !QFileInfo(file).isFile() || !device->open(QIODevice::ReadOnly)) {
            Job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        Job->reply(QMimeDatabase().mimeTypeForFile(file).name().toLatin1(), device);
    }
};

void InstallImageScheme(QWebEngineProfile* profile) {
    const QByteArray scheme(LocalImageScheme);
    if (!profile->urlSchemeHandler(scheme))
        profile->installUrlSchemeHandler(scheme, new TImageSchemeHandler(profile));
}

// The program's own links in message panes: a reserved host that never resolves.
const QLatin1String CommandHost("vxcmd.invalid");

class TPanePage : public QWebEnginePage {
public:
    TPanePage(bool followLinks, TWebPane* pane)
        : QWebEnginePage(pane)
        , FPane(pane)
        , FFollowLinks(followLinks) {}

    TWebPane::TNavigationFilter Filter;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        // The program's own links never load; only message panes act on them.
        if (url.host() == CommandHost) {
            if (!FFollowLinks)
                emit FPane->CommandLinkClicked(url.path().mid(1));
            return false;
        }
        if (Filter && isMainFrame)
            return Filter(url);
        if (type == NavigationTypeLinkClicked && !FFollowLinks) {
            OpenExternally(url);
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

private:
    TWebPane* FPane;
    bool FFollowLinks;
};

QString JsString(const QString& s) {
    const QByteArray array = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Failures inside the page are ignored, as the pane promises.
QString Guarded(const QString& body) {
    return QLatin1String("try{") + body + QLatin1String("}catch(e){}");
}

} // namespace

void PrepareWebEngine() {
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QWebEngineUrlScheme scheme(LocalImageScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
}

TWebPane::TWebPane(QWidget* Parent, bool PageScripts)
    : QWebEngineView(Parent) {
    auto* page = new TPanePage(PageScripts, this);
    setPage(page);
    InstallImageScheme(page->profile());
    QWebEngineSettings* s = page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, PageScripts);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // Notice pages are saved in GBK without a charset of their own.
    s->setDefaultTextEncoding(QStringLiteral("GBK"));
    setContextMenuPolicy(Qt::NoContextMenu);
    if (PageScripts)
        ShowLoadErrorsAsOurPage(page);
    connect(page, &QWebEnginePage::newWindowRequested, this,
            [](QWebEngineNewWindowRequest& request) { OpenExternally(request.requestedUrl()); });
    connect(page, &QWebEnginePage::loadStarted, this, [this] { FLoading = true; });
    connect(page, &QWebEnginePage::loadFinished, this, &TWebPane::LoadDone);
    Navigate(BlankPage);
}

void TWebPane::SetNavigationFilter(TNavigationFilter Filter) {
    static_cast<TPanePage*>(page())->Filter = std::move(Filter);
}

void TWebPane::Navigate(const QString& Address) {
    FPending.clear();
    // Clearing a pane that is still becoming blank needs no second load.
    if (Address == BlankPage && FLoading && url().toString() == BlankPage)
        return;
    FLoading = true;
    const QUrl asUrl(Address);
    if (Address == BlankPage || (asUrl.isValid() && asUrl.scheme().size() > 1))
        setUrl(asUrl);
    else
        setUrl(QUrl::fromLocalFile(QFileInfo(Address).absoluteFilePath()));
}

void TWebPane::LoadDone(bool Ok) {
    FLoading = false;
    const QStringList pending = std::exchange(FPending, QStringList());
    for (const QString& script : pending)
        page()->runJavaScript(script, QWebEngineScript::ApplicationWorld);
    emit PageLoaded(Ok);
}

void TWebPane::Run(const QString& Script) {
    const QString guarded = Guarded(Script);
    if (FLoading)
        FPending << guarded;
    else
        page()->runJavaScript(guarded, QWebEngineScript::ApplicationWorld);
}

void TWebPane::AppendHtml(const QString& Html) {
    Run(QLatin1String("document.body.insertAdjacentHTML('beforeend',") + JsString(Html) +
        QLatin1String(")"));
}

void TWebPane::SetBodyScroll(const QString& Value) {
    Run(QLatin1String("var v=") + JsString(Value) +
        QLatin1String(";document.body.setAttribute('scroll',v);"
                      "document.documentElement.style.overflow=(v=='no')?'hidden':''"));
}

void TWebPane::SetBodyBorder(const QString& Value) {
    Run(QLatin1String("document.body.style.border=") + JsString(Value));
}

void TWebPane::SetBodyMargin(const QString& Value) {
    Run(QLatin1String("document.body.style.margin=") + JsString(Value));
}

void TWebPane::SetBodyInnerHtml(const QString& Html) {
    Run(QLatin1String("document.body.innerHTML=") + JsString(Html));
}

void TWebPane::SetBackgroundColor(const QString& Color) {
    Run(QLatin1String("document.bgColor=") + JsString(Color));
}

namespace {

// Sets an attribute of the first element named `Id`, then runs `Then` when there is one.
QString ElementScript(const QString& Id, const QString& Name, const QString& Value,
                      const char* Then) {
    return QLatin1String("var i=") + JsString(Id) +
           QLatin1String(";var e=document.getElementById(i)||document.getElementsByName(i)[0];"
                         "if(e){e.setAttribute(") +
           JsString(Name) + QLatin1Char(',') + JsString(Value) + QLatin1String(");") +
           QLatin1String(Then) + QLatin1String("}");
}

const char* const ScrollToBottomScript = "window.scrollTo(0,document.documentElement.scrollHeight)";

} // namespace

void TWebPane::SetElementSrc(const QString& Id, const QString& Src) {
    SetElementAttribute(Id, QStringLiteral("src"), Src);
}

void TWebPane::SetElementAttribute(const QString& Id, const QString& Name, const QString& Value) {
    Run(ElementScript(Id, Name, Value, ""));
}

void TWebPane::ShowLoadedImage(const QString& Id, const QString& Src) {
    Run(ElementScript(Id, QStringLiteral("src"), Src, ScrollToBottomScript));
}

void TWebPane::SetElementHref(const QString& Id, const QString& Href) {
    Run(QLatin1String("var e=document.getElementById(") + JsString(Id) +
        QLatin1String(");if(e)e.setAttribute('href',") + JsString(Href) + QLatin1String(")"));
}

void TWebPane::ScrollToBottom() {
    Run(QLatin1String(ScrollToBottomScript));
}

void TWebPane::DropOldBlocks(const QString& BlockClass, int Keep, const QString& NoteHtml) {
    Run(QLatin1String("var l=document.body.getElementsByClassName(") + JsString(BlockClass) +
        QLatin1String(");var n=l.length-") + QString::number(Keep) +
        QLatin1String(";if(n>0){for(var i=0;i<n;++i)l[0].remove();"
                      "if(!document.getElementById('vxolder'))"
                      "document.body.insertAdjacentHTML('afterbegin',") +
        JsString(QLatin1String("<div id=\"vxolder\">") + NoteHtml + QLatin1String("</div>")) +
        QLatin1String(");}"));
}
