#pragma once

// The browser pane over QWebEngineView. A pane starts on "about:blank" and is built by appends;
// every DOM operation runs in call order, and operations made while a page loads wait for it.
// Operations are gathered and sent to the page together, one script at a time per pane: the
// next goes when the page has answered the previous one, so a busy pane takes many appends in
// one script instead of falling behind. Of repeated setters (body styles, scrolling to the end)
// only the last before the page sees them runs. Appended HTML goes into groups of blocks whose
// layout is contained, so an append lays out its group, not the whole document.
//
// Message panes (the default) run no page scripts: the pane's own DOM work runs in an isolated
// script world. They have no context menu, cannot read local files (the images folder is
// reached through "vximg:" addresses), and open clicked links in the user's default browser.
// Web-page panes (PageScripts true) run the page's scripts and follow links inside the pane; a
// page that cannot load shows our Chinese page with a retry link instead.
// In both, a link that asks for a new window opens in the default browser; only http, https,
// ftp and mailto addresses are handed over.

#include "render/uHtmlPane.h"

#include <QList>
#include <QTimer>
#include <QWebEngineView>
#include <functional>
#include <memory>

// Call before the QApplication exists: registers the images scheme, sets the page's script
// engine up for panes (no script cache, full collections on request), lets views draw the
// browser's pictures without OpenGL when its GPU use is off ("--disable-gpu") and, when the
// program runs as root (where Chromium refuses its sandbox), starts WebEngine without the
// sandbox.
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

    // Runs `Script` in the pane's script world after every operation called before it and gives
    // its value to `Done`; an invalid value when the page went away first.
    void Evaluate(const QString& Script, std::function<void(const QVariant&)> Done);
    // Number of AppendHtml calls so far; AppendsShown reports them by this count.
    qint64 AppendCount() const { return FAppendCount; }

signals:
    void PageLoaded(bool Ok);
    // The page answered the script that held appends up to `LastAppend` (see AppendCount):
    // their HTML is in the document.
    void AppendsShown(qint64 LastAppend);
    // A message pane's link to one of the program's own addresses
    // ("http://vxcmd.invalid/history" gives "history").
    void CommandLinkClicked(const QString& Command);

private:
    struct TOp {
        QString Script;
        // Setters with the same key replace each other while they wait.
        QString Key;
        qint64 Append = 0;
        std::function<void(const QVariant&)> Done;
    };

    void Run(const QString& Script, const QString& Key = QString());
    void Queue(TOp Op);
    void Flush();
    // The page will not answer the script on its way (a new document or a lost renderer).
    void DropInFlight();
    void LoadDone(bool Ok);

    static constexpr int GroupSize = 50;
    // Appends between two full collections of the page's garbage.
    static constexpr int CollectEvery = 400;

    QString FHintText;
    QList<TOp> FPending;
    QTimer FFlushSoon;
    bool FLoading = false;
    bool FInFlight = false;
    std::function<void(const QVariant&)> FInFlightDone;
    // Counts the documents and lost answers; answers check it (and that the pane still lives).
    std::shared_ptr<quint64> FGeneration = std::make_shared<quint64>(0);
    qint64 FAppendCount = 0;
    qint64 FCollectedAt = 0;
};
