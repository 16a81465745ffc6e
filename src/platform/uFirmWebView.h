#pragma once

// A browser view for the firm's own web pages (registration, service guide, expert pages). Unlike
// the message panes these pages run their scripts. A script closing the window is refused unless
// the owner listens to CloseRequested; a link that wants a new window is handed to OnNewWindow
// (by default the user's web browser) instead of opening a window. A page that cannot load shows
// our Chinese page with a retry link. The context menu offers back, forward, reload, copy and
// print (nothing that would save files or open tools); with right-button clicks kept away from
// the page there is no context menu at all.

#include <QUrl>
#include <QWebEngineView>
#include <functional>
#include <memory>

class QPrinter;

class TFirmWebView : public QWebEngineView {
    Q_OBJECT
public:
    explicit TFirmWebView(QWidget* Parent = nullptr);
    ~TFirmWebView() override;

    // Right-button press, release and double-click never reach the page; no context menu.
    void SetSwallowRightButton(bool Value);
    bool SwallowRightButton() const { return FSwallowRightButton; }

    // Runs `Script` on the loaded document in an isolated world (the page's scripts cannot see
    // or replace what it uses).
    void RunDocumentScript(const QString& Script);

    // A link or script asked for a new window showing `Url`.
    std::function<void(const QUrl& Url)> OnNewWindow;

signals:
    // The page asked to close its window.
    void CloseRequested();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    bool event(QEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;

private:
    void PrintPage();

    bool FSwallowRightButton = false;
    std::unique_ptr<QPrinter> FPrinter; // while a print runs
};

// `Url` in the user's web browser (the default for OnNewWindow).
void OpenInUserBrowser(const QUrl& Url);
