#include "platform/uFirmWebView.h"

#include "platform/uProcess.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>

namespace {

// Stands in for the new window a page asked for: takes the first address it is sent to and goes.
class TNewWindowCatcher : public QWebEnginePage {
public:
    TNewWindowCatcher(QWebEngineProfile* Profile, TFirmWebView* View)
        : QWebEnginePage(Profile, View)
        , FView(View) {}

protected:
    bool acceptNavigationRequest(const QUrl& Url, NavigationType, bool) override {
        if (!FTaken && Url.isValid() && !Url.isEmpty()) {
            FTaken = true;
            if (FView->OnNewWindow)
                FView->OnNewWindow(Url);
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
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    setPage(page);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(page, &QWebEnginePage::windowCloseRequested, this, &TFirmWebView::CloseRequested);
    OnNewWindow = OpenInUserBrowser;
}

void TFirmWebView::RunDocumentScript(const QString& Script) {
    page()->runJavaScript(Script, QWebEngineScript::ApplicationWorld);
}

bool TFirmWebView::event(QEvent* Event) {
    // The page is drawn by child widgets created as it loads; they are watched as they come.
    if (Event->type() == QEvent::ChildAdded || Event->type() == QEvent::ChildPolished) {
        if (QObject* child = static_cast<QChildEvent*>(Event)->child();
            child && child->isWidgetType())
            child->installEventFilter(this);
    }
    return QWebEngineView::event(Event);
}

bool TFirmWebView::eventFilter(QObject* Watched, QEvent* Event) {
    if (FSwallowRightButton && IsRightButtonEvent(Event))
        return true;
    return QWebEngineView::eventFilter(Watched, Event);
}

void OpenInUserBrowser(const QUrl& Url) {
    OpenWebAddress(Url.toString());
}
