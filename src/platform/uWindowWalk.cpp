/*
 * Finds other programs' windows and fills them through Win32 calls. CreateWindowWalk asks the
 * installed factory first and otherwise builds the Win32 backend, which is compiled on Windows
 * only. Handles cross the interface as plain integers and are cast back to HWND for the system
 * calls.
 */
#include "platform/uWindowWalk.h"

#include <utility>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

TWindowWalkFactory& Factory() {
    static TWindowWalkFactory factory;
    return factory;
}

#ifdef Q_OS_WIN

HWND Hwnd(TWindowWalk::THandle Window) {
    return reinterpret_cast<HWND>(Window);
}

TWindowWalk::THandle Handle(HWND Window) {
    return reinterpret_cast<TWindowWalk::THandle>(Window);
}

// Returning TRUE keeps the enumeration going. List points at a local of TopLevelWindows, which is
// still alive because EnumWindows returns only after the last callback.
BOOL CALLBACK CollectWindow(HWND Window, LPARAM List) {
    reinterpret_cast<QList<TWindowWalk::THandle>*>(List)->append(Handle(Window));
    return TRUE;
}

const wchar_t* Wide(const QString& Text) {
    return reinterpret_cast<const wchar_t*>(Text.utf16());
}

class TWin32WindowWalk final : public TWindowWalk {
public:
    QList<THandle> TopLevelWindows() override {
        QList<THandle> windows;
        EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
        return windows;
    }

    QString Title(THandle Window) override {
        // The 255 include the terminating null, hence titles of at most 254 characters.
        wchar_t buffer[255] = {};
        const int length = Window ? GetWindowTextW(Hwnd(Window), buffer, 255) : 0;
        return QString::fromWCharArray(buffer, length > 0 ? length : 0);
    }

    THandle FindChild(THandle Parent, const QString& ClassName, const QString& Title) override {
        // A null parent would search the top-level windows instead.
        if (!Parent)
            return 0;
        return Handle(FindWindowExW(Hwnd(Parent), nullptr, Wide(ClassName),
                                    Title.isNull() ? nullptr : Wide(Title)));
    }

    THandle NextSibling(THandle Window) override {
        return Window ? Handle(GetWindow(Hwnd(Window), GW_HWNDNEXT)) : 0;
    }

    // SendMessageW returns only after the target has handled the text, so the pointer into Text
    // stays valid; a hung target blocks the caller.
    void SetText(THandle Window, const QString& Text) override {
        if (Window)
            SendMessageW(Hwnd(Window), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(Text)));
    }

    void SetComboIndex(THandle Window, int Index) override {
        if (Window)
            SendMessageW(Hwnd(Window), CB_SETCURSEL, WPARAM(Index), 0);
    }
};

#endif

} // namespace

std::unique_ptr<TWindowWalk> CreateWindowWalk() {
    if (Factory())
        return Factory()();
#ifdef Q_OS_WIN
    return std::make_unique<TWin32WindowWalk>();
#else
    return nullptr;
#endif
}

// Walks already created keep their backend; only later CreateWindowWalk calls see the change.
void SetWindowWalkFactory(TWindowWalkFactory NewFactory) {
    Factory() = std::move(NewFactory);
}
