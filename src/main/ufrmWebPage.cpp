/*
 * Builds a page window from its options and drives the browser inside it. The constructor connects
 * the browser's signals: load signals reach the progress panel through ShowProgress and
 * PageLoadFinished, and URL changes refresh the history buttons. No page is requested until the
 * first show event calls LoadStartPage. The static helpers only build addresses and touch no
 * window.
 */
#include "main/ufrmWebPage.h"

#include "link/uLoginValues.h"
#include "platform/uFirmWebView.h"
#include "shell/uAppConfig.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEngineHistory>

TfrmWebPage::TfrmWebPage(const TWebPageOptions& Options, QWidget* Parent)
    : QWidget(Parent)
    , FOptions(Options) {
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    WebBrowser = new TFirmWebView(this);
    WebBrowser->SetSwallowRightButton(Options.SwallowRightButton);

    // Without captions ToolBar and all four act pointers stay null, so code that uses them must
    // test first.
    if (!Options.HomeCaptions.isEmpty()) {
        ToolBar = new QToolBar(this);
        ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        for (const QString& caption : Options.HomeCaptions) {
            QAction* home = ToolBar->addAction(caption);
            connect(home, &QAction::triggered, this, &TfrmWebPage::LoadStartPage);
            HomeActions << home;
        }
        if (!Options.HomeOnly) {
            actBack =
                ToolBar->addAction(QStringLiteral(" 返回"), WebBrowser, &QWebEngineView::back);
            actForward =
                ToolBar->addAction(QStringLiteral(" 前进"), WebBrowser, &QWebEngineView::forward);
            actRefresh =
                ToolBar->addAction(QStringLiteral(" 刷新"), WebBrowser, &QWebEngineView::reload);
            actStop =
                ToolBar->addAction(QStringLiteral(" 停止"), WebBrowser, &QWebEngineView::stop);
            UpdateHistoryButtons();
            connect(WebBrowser, &QWebEngineView::urlChanged, this,
                    &TfrmWebPage::UpdateHistoryButtons);
        }
        FLayout->addWidget(ToolBar);
    }

    plLoading = new QWidget(this);
    auto* loadingLayout = new QHBoxLayout(plLoading);
    loadingLayout->setContentsMargins(6, 2, 6, 2);
    loadingLayout->addWidget(new QLabel(QStringLiteral("Loading..."), plLoading));
    pbLoading = new QProgressBar(plLoading);
    pbLoading->setRange(0, 100);
    loadingLayout->addWidget(pbLoading, 1);
    plLoading->hide();
    FLayout->addWidget(plLoading);
    FLayout->addWidget(WebBrowser, 1);

    connect(WebBrowser, &QWebEngineView::loadStarted, this, [this] { ShowProgress(0); });
    connect(WebBrowser, &QWebEngineView::loadProgress, this, &TfrmWebPage::ShowProgress);
    // PageLoadFinished is virtual, so an override such as TfrmWriterInfo's is the one that runs
    // here.
    connect(WebBrowser, &QWebEngineView::loadFinished, this, &TfrmWebPage::PageLoadFinished);
}

QUrl TfrmWebPage::HostPage(int Port, const QString& Path, const QString& Query) {
    QUrl url(TAppConfig::HostAddress(Port, Path));
    // Setting an empty but non-null query would leave a bare "?" at the end of the address.
    if (!Query.isEmpty())
        url.setQuery(Query);
    return url;
}

QUrl TfrmWebPage::WebSitePage(const QString& Path, int Port) {
    QUrl url(TAppConfig().WebSite + Path);
    // Port 0 keeps whatever port WebSite itself names.
    if (Port > 0)
        url.setPort(Port);
    return url;
}

QString TfrmWebPage::QuotedDeptQuery(const QString& Name) {
    // Only the value is encoded, so a quote inside it becomes %27 and cannot end it early. Name
    // "id" with Deptid "a b" gives id='a%20b'.
    return Name + QStringLiteral("='") +
           QString::fromLatin1(QUrl::toPercentEncoding(LoginValues().Deptid)) + QLatin1Char('\'');
}

void TfrmWebPage::LoadStartPage() {
    WebBrowser->setUrl(FOptions.StartPage);
}

void TfrmWebPage::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    // Show events come again when the window is hidden and shown anew; the flag keeps the page the
    // user has reached.
    if (FStarted)
        return;
    FStarted = true;
    LoadStartPage();
}

void TfrmWebPage::PageLoadFinished(bool) {
    // A failed load may stop short of 100 percent, so the panel is hidden here whatever the
    // result.
    plLoading->hide();
    UpdateHistoryButtons();
}

void TfrmWebPage::UpdateHistoryButtons() {
    // Back and forward are created together, so one test covers both; they are missing with
    // HomeOnly or without a tool bar.
    if (!actBack)
        return;
    actBack->setEnabled(WebBrowser->history()->canGoBack());
    actForward->setEnabled(WebBrowser->history()->canGoForward());
}

void TfrmWebPage::ShowProgress(int Percent) {
    pbLoading->setValue(Percent);
    plLoading->setVisible(Percent < 100);
}
