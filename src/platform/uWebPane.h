#pragma once

// The browser pane over QWebEngineView. A pane starts on "about:blank" and is built by appends;
// every DOM operation runs in call order, and operations made while a page loads wait for it.
//
// Message panes (the default) run no page scripts: the pane's own DOM work runs in an isolated
// script world. They have no context menu, cannot read local files (the images folder is
// reached through "vximg:" addresses), and open clicked links in the user's default browser.
// Web-page panes (PageScripts true) run the page's scripts and follow links inside the pane; a
// page that cannot load shows our Chinese page with a retry link instead.
// In both, a link that asks for a new window opens in the default browser; only http, https,
// ftp and mailto addresses are handed over.

#include "render/uHtmlPane.h"

#include <QStringList>
#include <QWebEngineView>
#include <functional>

// Call before the QApplication exists: registers the images scheme and, when the program runs
// as root (where Chromium refuses its sandbox), starts WebEngine without the sandbox.
void PrepareWebEngine();

class TWebPane : public QWebEngineView, public THtmlPane {
    Q_OBJECT

public:
    explicit TWebPane(QWidget* Parent = nullptr, bool PageScripts = false);

    void Navigate(const QString& Address) override;
    void AppendHtml(const QString& Html) override;
    void SetBodyScroll(const QString& Value) override;
    void SetBodyBorder(const QString& Value) override;
    void SetBodyMargin(const QString& Value) override;
    void SetBodyInnerHtml(const QString& Html) override;
    void SetBackgroundColor(const QString& Color) override;
    void SetElementSrc(const QString& Id, const QString& Src) override;
    // Sets an attribute of the first element whose id (or name) is `Id`, when there is one.
    void SetElementAttribute(const QString& Id, const QString& Name, const QString& Value);
    void ScrollToBottom() override;
    void ShowLoadedImage(const QString& Id, const QString& Src) override;
    void DropOldBlocks(const QString& BlockClass, int Keep, const QString& NoteHtml) override;
    // Sets "href" of the element with that id; nothing when there is none.
    void SetElementHref(const QString& Id, const QString& Href);
    QString HintText() const override { return FHintText; }

    // Asked before every navigation of the pane's page; false cancels it. Without a filter the
    // pane handles links as described above.
    using TNavigationFilter = std::function<bool(const QUrl& Url)>;
    void SetNavigationFilter(TNavigationFilter Filter);
    void SetHintText(const QString& Text) { FHintText = Text; }

    bool IsLoading() const { return FLoading; }

signals:
    void PageLoaded(bool Ok);
    // A message pane's link to one of the program's own addresses
    // ("http://vxcmd.invalid/history" gives "history").
    void CommandLinkClicked(const QString& Command);

private:
    void Run(const QString& Script);
    void LoadDone(bool Ok);

    QString FHintText;
    QStringList FPending;
    bool FLoading = false;
};
