#pragma once

// Walking the desktop's top-level windows of other programs and their child windows, and filling
// them by messages, as the trade model's order pre-fill needs. Every call takes and gives window
// handles; 0 is "no window", and any call on 0 does nothing and finds nothing. Calls are
// synchronous and made on the user-interface thread.
//
// The interface is header-only, so code without windows can drive it. CreateWindowWalk gives
// the platform's backend: on Windows the desktop's own windows; elsewhere there is no other
// program's window to walk and it gives nullptr. Tests install a simulated desktop instead.

#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class TWindowWalk {
public:
    using THandle = quintptr;

    virtual ~TWindowWalk() = default;

    // Every top-level window, in the desktop's order (topmost first).
    virtual QList<THandle> TopLevelWindows() = 0;
    // The window's title, at most 254 characters.
    virtual QString Title(THandle Window) = 0;
    // The first direct child of Parent with that window class and, unless Title is a null
    // string, that title.
    virtual THandle FindChild(THandle Parent, const QString& ClassName,
                              const QString& Title = QString()) = 0;
    // The window after this one among its siblings.
    virtual THandle NextSibling(THandle Window) = 0;
    // Replaces the window's text (an edit's or a combo box's text, a window's title).
    virtual void SetText(THandle Window, const QString& Text) = 0;
    // Selects the item of a combo box's list.
    virtual void SetComboIndex(THandle Window, int Index) = 0;
};

std::unique_ptr<TWindowWalk> CreateWindowWalk();

using TWindowWalkFactory = std::function<std::unique_ptr<TWindowWalk>()>;
// Replaces the platform's backend; an empty factory restores it.
void SetWindowWalkFactory(TWindowWalkFactory Factory);
