#pragma once

// A browser view for the firm's own web pages (registration, service guide, expert pages). Unlike
// the message panes these pages run their scripts. A script closing the window is refused unless
// the owner listens to CloseRequested; a link that wants a new window is handed to OnNewWindow
// (by default the user's web browser) instead of opening a window; no context menu; right-button
// clicks can be kept away from the page.

#include <QUrl>
#include <QWebEngineView>
#include <functional>

class TFirmWebView : public QWebEngineView {
    Q_OBJECT
public:
    explicit TFirmWebView(QWidget* Parent = nullptr);

    // Right-button press, release and double-click never reach the page.
    void SetSwallowRightButton(bool Value) { FSwallowRightButton = Value; }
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

private:
    bool FSwallowRightButton = false;
};

// `Url` in the user's web browser (the default for OnNewWindow).
void OpenInUserBrowser(const QUrl& Url);
