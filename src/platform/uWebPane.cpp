#include "platform/uWebPane.h"

#include "platform/uLoadErrorPage.h"
#include "render/uLocalImageUrl.h"
#include "render/uPictureSources.h"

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
#include <algorithm>
#include <unistd.h>
#include <utility>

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

// A picture set into received content obeys the sanitiser's rule: the firm's web roots, or
// the program's own images.
bool IsShownPicture(const QString& Src) {
    return !LocalImageFile(QUrl(Src)).isEmpty() || PictureSources().Allows(Src);
}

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
    // Panes send each batch of appends as a new script that carries its HTML. The script
    // engine keeps compiled scripts in a cache for reuse, so a busy pane's cache only grows;
    // and as message panes run almost no script of their own, the engine collects what their
    // appends leave behind very late (hundreds of MB in a busy room). So no script cache, and
    // panes ask for collections themselves. Flags of the user's own for the engine win.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--js-flags")) {
        flags += " --js-flags=--expose-gc,--no-compilation-cache";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    }
    // Without the GPU the browser hands over finished pictures; drawing them through a software
    // OpenGL costs more than all the rest of a busy pane, so the views draw them directly.
    if (flags.contains("--disable-gpu") && !qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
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
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        FLoading = true;
        DropInFlight();
    });
    connect(page, &QWebEnginePage::loadFinished, this, &TWebPane::LoadDone);
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] { DropInFlight(); });
    FFlushSoon.setSingleShot(true);
    FFlushSoon.setInterval(0);
    connect(&FFlushSoon, &QTimer::timeout, this, &TWebPane::Flush);
    Navigate(BlankPage);
}

void TWebPane::SetNavigationFilter(TNavigationFilter Filter) {
    static_cast<TPanePage*>(page())->Filter = std::move(Filter);
}

void TWebPane::Navigate(const QString& Address) {
    DropInFlight();
    for (const TOp& op : std::exchange(FPending, {}))
        if (op.Done)
            op.Done(QVariant());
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
    // What the load handlers add goes with what waited for the load.
    FFlushSoon.start();
    emit PageLoaded(Ok);
}

void TWebPane::DropInFlight() {
    if (!FInFlight)
        return;
    ++*FGeneration;
    FInFlight = false;
    if (const auto done = std::exchange(FInFlightDone, nullptr))
        done(QVariant());
}

void TWebPane::Queue(TOp Op) {
    // A setter waiting since the last read is replaced: the page sees only the final value.
    if (!Op.Key.isEmpty())
        for (qsizetype i = FPending.size() - 1; i >= 0 && !FPending[i].Done; --i)
            if (FPending[i].Key == Op.Key) {
                FPending.removeAt(i);
                break;
            }
    FPending << std::move(Op);
    if (!FLoading && !FInFlight && !FFlushSoon.isActive())
        FFlushSoon.start();
}

void TWebPane::Flush() {
    if (FLoading || FInFlight || FPending.isEmpty())
        return;
    QString script;
    qint64 lastAppend = 0;
    std::function<void(const QVariant&)> done;
    if (FPending.first().Done) {
        // A read runs alone, so its value is its own.
        TOp op = FPending.takeFirst();
        script = op.Script;
        done = std::move(op.Done);
    } else {
        script = QLatin1String("(function(){");
        while (!FPending.isEmpty() && !FPending.first().Done) {
            const TOp op = FPending.takeFirst();
            script += Guarded(op.Script) + QLatin1Char(';');
            lastAppend = std::max(lastAppend, op.Append);
        }
        if (lastAppend >= FCollectedAt + CollectEvery) {
            FCollectedAt = lastAppend;
            script +=
                QLatin1String("if(typeof gc=='function')gc({type:'major',execution:'async'});");
        }
        script += QLatin1String("})()");
    }
    FInFlight = true;
    FInFlightDone = std::move(done);
    const std::weak_ptr<quint64> generation = FGeneration;
    const quint64 sent = *FGeneration;
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          [this, generation, sent, lastAppend](const QVariant& v) {
                              // The pane may be gone, or its page replaced, by the time the page
                              // answers; and what is told of the answer may close the pane.
                              if (generation.expired() || *generation.lock() != sent)
                                  return;
                              FInFlight = false;
                              const auto answered = std::exchange(FInFlightDone, nullptr);
                              if (lastAppend)
                                  emit AppendsShown(lastAppend);
                              if (answered)
                                  answered(v);
                              if (!generation.expired())
                                  Flush();
                          });
}

void TWebPane::Run(const QString& Script, const QString& Key) {
    Queue({Script, Key, 0, nullptr});
}

void TWebPane::Evaluate(const QString& Script, std::function<void(const QVariant&)> Done) {
    if (!Done)
        Done = [](const QVariant&) {};
    Queue({Script, QString(), 0, std::move(Done)});
}

void TWebPane::AppendHtml(const QString& Html) {
    // Blocks go into groups of GroupSize whose layout is contained: a new block then lays out
    // its group and the short list of groups, not every block before it.
    Queue({QLatin1String("var b=document.body,c=b.lastElementChild;"
                         "if(!c||c.className!='vxgroup'||c.childNodes.length>=") +
               QString::number(GroupSize) +
               QLatin1String("){c=document.createElement('div');c.className='vxgroup';"
                             "c.style.contain='layout';b.appendChild(c);}"
                             "c.insertAdjacentHTML('beforeend',") +
               JsString(Html) + QLatin1String(")"),
           QString(), ++FAppendCount, nullptr});
}

void TWebPane::SetBodyScroll(const QString& Value) {
    Run(QLatin1String("var v=") + JsString(Value) +
            QLatin1String(";document.body.setAttribute('scroll',v);"
                          "document.documentElement.style.overflow=(v=='no')?'hidden':''"),
        QStringLiteral("scroll"));
}

void TWebPane::SetBodyBorder(const QString& Value) {
    Run(QLatin1String("document.body.style.border=") + JsString(Value), QStringLiteral("border"));
}

void TWebPane::SetBodyMargin(const QString& Value) {
    Run(QLatin1String("document.body.style.margin=") + JsString(Value), QStringLiteral("margin"));
}

void TWebPane::SetBodyInnerHtml(const QString& Html) {
    Run(QLatin1String("document.body.innerHTML=") + JsString(Html));
}

void TWebPane::SetBackgroundColor(const QString& Color) {
    Run(QLatin1String("document.bgColor=") + JsString(Color), QStringLiteral("bgcolor"));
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
    if (IsShownPicture(Src))
        SetElementAttribute(Id, QStringLiteral("src"), Src);
}

void TWebPane::SetElementAttribute(const QString& Id, const QString& Name, const QString& Value) {
    Run(ElementScript(Id, Name, Value, ""));
}

void TWebPane::ShowLoadedImage(const QString& Id, const QString& Src) {
    if (IsShownPicture(Src))
        Run(ElementScript(Id, QStringLiteral("src"), Src, ScrollToBottomScript));
}

void TWebPane::SetElementHref(const QString& Id, const QString& Href) {
    Run(QLatin1String("var e=document.getElementById(") + JsString(Id) +
        QLatin1String(");if(e)e.setAttribute('href',") + JsString(Href) + QLatin1String(")"));
}

void TWebPane::ScrollToBottom() {
    Run(QLatin1String(ScrollToBottomScript), QStringLiteral("bottom"));
}

void TWebPane::DropOldBlocks(const QString& BlockClass, int Keep, const QString& NoteHtml) {
    Run(QLatin1String("var b=document.body,l=b.getElementsByClassName(") + JsString(BlockClass) +
        QLatin1String(");var n=l.length-") + QString::number(Keep) +
        QLatin1String(";if(n>0){for(var i=0;i<n;++i)l[0].remove();"
                      "for(var c=b.firstElementChild;c;){var x=c.nextElementSibling;"
                      "if(c.className=='vxgroup'&&!c.hasChildNodes())c.remove();c=x;}"
                      "if(!document.getElementById('vxolder'))"
                      "b.insertAdjacentHTML('afterbegin',") +
        JsString(QLatin1String("<div id=\"vxolder\">") + NoteHtml + QLatin1String("</div>")) +
        QLatin1String(");}"));
}
