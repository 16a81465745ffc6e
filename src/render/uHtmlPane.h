#pragma once

// What the message helpers need from a browser pane. A pane holds one document; appends go to
// the end of its body in call order, also while a page is still loading (they wait for it).
// Every operation is fire-and-forget: a failure inside the page is ignored.

#include <QString>

class THtmlPane {
public:
    virtual ~THtmlPane() = default;

    // A URL, a local file path or "about:blank" (which also clears the pane).
    virtual void Navigate(const QString& Address) = 0;
    virtual void AppendHtml(const QString& Html) = 0;
    virtual void SetBodyScroll(const QString& Value) = 0;
    virtual void SetBodyBorder(const QString& Value) = 0;
    virtual void SetBodyMargin(const QString& Value) = 0;
    virtual void SetBodyInnerHtml(const QString& Html) = 0;
    virtual void SetBackgroundColor(const QString& Color) = 0;
    // Sets "src" of the first element whose id (or name) is `Id`; nothing when there is none.
    virtual void SetElementSrc(const QString& Id, const QString& Src) = 0;
    virtual void ScrollToBottom() = 0;
    // An uploaded picture has arrived: sets "src" of the element named `Id` (as SetElementSrc)
    // and, only when the pane has one, scrolls it to the bottom.
    virtual void ShowLoadedImage(const QString& Id, const QString& Src) {
        SetElementSrc(Id, Src);
        ScrollToBottom();
    }
    // Removes the oldest elements of class `BlockClass` until `Keep` remain and, once something
    // was removed, puts `NoteHtml` at the top of the body (once). Panes that keep everything
    // may leave it out.
    virtual void DropOldBlocks(const QString& /*BlockClass*/, int /*Keep*/,
                               const QString& /*NoteHtml*/) {}
    // Free text naming the pane's role ("webzhilin" for the instruction pane).
    virtual QString HintText() const = 0;
};
