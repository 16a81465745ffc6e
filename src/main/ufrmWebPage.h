#pragma once

// Common shape of the windows that show one of the firm's web pages in a tab of the main window:
// a browser, an optional tool bar (home buttons, back, forward, reload, stop), and a "Loading..."
// panel with the load progress. The start page is loaded the first time the window is shown.

#include <QStringList>
#include <QUrl>
#include <QWidget>

class QAction;
class QLabel;
class QProgressBar;
class QToolBar;
class QVBoxLayout;
class TFirmWebView;

struct TWebPageOptions {
    QUrl StartPage;
    // Captions of the buttons that load the start page; none means no tool bar at all.
    QStringList HomeCaptions;
    bool SwallowRightButton = false;
    // Only the home buttons, without back, forward, reload and stop.
    bool HomeOnly = false;
};

class TfrmWebPage : public QWidget {
    Q_OBJECT
public:
    explicit TfrmWebPage(const TWebPageOptions& Options, QWidget* Parent = nullptr);

    QUrl StartPage() const { return FOptions.StartPage; }
    void LoadStartPage();

    TFirmWebView* WebBrowser;
    QToolBar* ToolBar = nullptr;
    QList<QAction*> HomeActions;
    QAction* actBack = nullptr;
    QAction* actForward = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actStop = nullptr;
    QWidget* plLoading;
    QProgressBar* pbLoading;

    // "(H)" pages: the chat server's host on `Port`; "(W)" pages: the firm's web site.
    static QUrl HostPage(int Port, const QString& Path, const QString& Query = QString());
    static QUrl WebSitePage(const QString& Path, int Port = 0);
    // The query member "Name='DeptId'" of the expert pages.
    static QString QuotedDeptQuery(const QString& Name);

protected:
    void showEvent(QShowEvent* Event) override;
    // The layout the window's own parts go into (below the tool bar, around the browser).
    QVBoxLayout* PageLayout() const { return FLayout; }
    virtual void PageLoadFinished(bool Ok);

private:
    void UpdateHistoryButtons();
    void ShowProgress(int Percent);

    TWebPageOptions FOptions;
    QVBoxLayout* FLayout;
    bool FStarted = false;
};
