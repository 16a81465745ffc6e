#pragma once

// One message pane of a room, bounded: a room runs all day, so the pane's document keeps the
// newest `Limit` blocks and drops older ones, which stay in the local store; once something was
// dropped, the pane's top says so with a link to the history viewer
// ("http://vxcmd.invalid/history").

#include <QString>

class THtmlPane;

class TPaneFeed {
public:
    static constexpr int DefaultLimit = 2000;
    static const QString BlockClass;
    static QString OlderNoteHtml();

    explicit TPaneFeed(THtmlPane* Pane, int Limit = DefaultLimit);

    THtmlPane* Pane() const { return FPane; }
    int Count() const { return FCount; }
    int Limit() const { return FLimit; }

    // Appends one block and scrolls to it; blank HTML adds nothing.
    void Append(const QString& Html);
    // The pane starts again on an empty page.
    void Clear();
    // The pane was emptied from outside (a new page).
    void Reset() { FCount = 0; }

private:
    THtmlPane* FPane;
    int FLimit;
    int FCount = 0;
};
