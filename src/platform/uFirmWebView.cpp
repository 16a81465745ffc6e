/*
 * Provides a web view that sends new windows elsewhere, trims the context menu, prints one job at
 * a time and can swallow the right mouse button. A page asking for a window gets a
 * TNewWindowCatcher, which passes the first address to OnNewWindow and loads nothing itself. Right
 * clicks are stopped in two places, the context menu handler and an event filter on the child
 * widgets, both governed by FSwallowRightButton.
 */
#include "platform/uFirmWebView.h"

#include "platform/uLoadErrorPage.h"
#include "platform/uMessageBox.h"
#include "platform/uProcess.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>

namespace {

// Stands in for the new window a page asked for: takes the first address it is sent to and goes.
class TNewWindowCatcher : public QWebEnginePage {
public:
    // The view is also the parent, so a catcher that is never sent to an address is freed along
    // with the view.
    TNewWindowCatcher(QWebEngineProfile* Profile, TFirmWebView* View)
        : QWebEnginePage(Profile, View)
        , FView(View) {}

protected:
    // Refuses each navigation, so the catcher stays blank. FTaken lets one address through even if
    // more requests arrive before the deletion happens.
    bool acceptNavigationRequest(const QUrl& Url, NavigationType, bool) override {
        if (!FTaken && Url.isValid() && !Url.isEmpty()) {
            FTaken = true;
            if (FView->OnNewWindow)
                FView->OnNewWindow(Url);
            // The web engine is still inside this call, so the object may only be deleted later,
            // from the event loop.
            deleteLater();
        }
        return false;
    }

private:
    TFirmWebView* FView;
    bool FTaken = false;
};

// The firm's page with its scripts; console output and new windows do not reach the user.
class TFirmWebPage : public QWebEnginePage {
public:
    explicit TFirmWebPage(TFirmWebView* View)
        : QWebEnginePage(View)
        , FView(View) {}

protected:
    QWebEnginePage* createWindow(WebWindowType) override {
        return new TNewWindowCatcher(profile(), FView);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}

private:
    TFirmWebView* FView;
};

bool IsRightButtonEvent(const QEvent* Event) {
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return static_cast<const QMouseEvent*>(Event)->button() == Qt::RightButton;
    default:
        return false;
    }
}

} // namespace

TFirmWebView::TFirmWebView(QWidget* Parent)
    : QWebEngineView(Parent) {
    auto* page = new TFirmWebPage(this);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    // Pages loaded from local content may not read other local files.
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    setPage(page);
    ShowLoadErrorsAsOurPage(page);
    connect(page, &QWebEnginePage::windowCloseRequested, this, &TFirmWebView::CloseRequested);
    // print returns before the job is done and goes on using the printer, so FPrinter is released
    // only here. Resetting it also lets PrintPage start the next job.
    connect(this, &QWebEngineView::printFinished, this, [this](bool Ok) {
        FPrinter.reset();
        if (!Ok)
            ShowMessageBox(this, QStringLiteral("打印失败！"), QStringLiteral("提示"),
                           TMsgIcon::Error);
    });
    // This is the default; an owner may assign another handler, and an empty one drops the
    // address.
    OnNewWindow = OpenInUserBrowser;
}

TFirmWebView::~TFirmWebView() = default;

void TFirmWebView::SetSwallowRightButton(bool Value) {
    FSwallowRightButton = Value;
    setContextMenuPolicy(Value ? Qt::NoContextMenu : Qt::DefaultContextMenu);
}

void TFirmWebView::contextMenuEvent(QContextMenuEvent* Event) {
    if (FSwallowRightButton)
        return;
    QMenu* menu = createStandardContextMenu();
    if (!menu)
        return; // no request from the page to answer
    // Items that would save files nobody asked where, or open the browser's tools.
    for (const QWebEnginePage::WebAction dropped :
         {QWebEnginePage::SavePage, QWebEnginePage::ViewSource, QWebEnginePage::InspectElement,
          QWebEnginePage::DownloadLinkToDisk, QWebEnginePage::DownloadImageToDisk,
          QWebEnginePage::DownloadMediaToDisk})
        menu->removeAction(pageAction(dropped));
    menu->addSeparator();
    menu->addAction(QStringLiteral("打印..."), this, &TFirmWebView::PrintPage);
    // popup returns at once, so the menu has to free itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(Event->globalPos());
}

void TFirmWebView::PrintPage() {
    if (FPrinter)
        return; // one print at a time
    // The printer stays local until the dialog is accepted; a cancelled dialog therefore leaves
    // FPrinter empty and does not block the next attempt.
    auto printer = std::make_unique<QPrinter>();
    QPrintDialog dialog(printer.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    FPrinter = std::move(printer);
    print(FPrinter.get());
}

// The script runs in its own world: it shares the document with the page's scripts but not their
// variables. The result is not reported back.
void TFirmWebView::RunDocumentScript(const QString& Script) {
    page()->runJavaScript(Script, QWebEngineScript::ApplicationWorld);
}

// Child widgets receive the mouse events first, so watching the view alone would miss them. A
// child may be seen both when added and when polished; installing the same filter again leaves
// just one in place.
bool TFirmWebView::event(QEvent* Event) {
    // The page is drawn by child widgets created as it loads; they are watched as they come.
    if (Event->type() == QEvent::ChildAdded || Event->type() == QEvent::ChildPolished) {
        if (QObject* child = static_cast<QChildEvent*>(Event)->child();
            child && child->isWidgetType())
            child->installEventFilter(this);
    }
    return QWebEngineView::event(Event);
}

// Returning true ends the event here, so the page never sees the press, release or double click of
// the right button.
bool TFirmWebView::eventFilter(QObject* Watched, QEvent* Event) {
    if (FSwallowRightButton && IsRightButtonEvent(Event))
        return true;
    return QWebEngineView::eventFilter(Watched, Event);
}

void OpenInUserBrowser(const QUrl& Url) {
    OpenWebAddress(Url.toString());
}
