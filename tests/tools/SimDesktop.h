#pragma once

// A desktop played by the tests: top-level windows with trees of child windows, each with a
// class, a title or text and a combo selection, behind the window-walk interface. Handles are
// 1-based indexes into the window table; 0 is no window, as on the real desktop.

#include "platform/uWindowWalk.h"

#include <QList>
#include <QString>
#include <QStringList>

class TSimDesktop : public TWindowWalk {
public:
    struct TWindow {
        QString ClassName;
        QString Text;
        int ComboIndex = -1;
        THandle Parent = 0;
        QList<THandle> Children;
    };

    // Adds a window under Parent (0: a top-level window); returns its handle.
    THandle Add(THandle Parent, const QString& ClassName, const QString& Text = QString()) {
        FWindows.append({ClassName, Text, -1, Parent, {}});
        const THandle handle = THandle(FWindows.size());
        (Parent ? At(Parent).Children : FTop).append(handle);
        return handle;
    }
    const TWindow& Window(THandle Handle) const { return FWindows[int(Handle) - 1]; }
    // Every window's text and combo selection, for comparing before and after.
    QStringList State() const {
        QStringList state;
        for (const TWindow& w : FWindows)
            state << w.Text + u'|' + QString::number(w.ComboIndex);
        return state;
    }

    QList<THandle> TopLevelWindows() override { return FTop; }
    QString Title(THandle Window) override {
        return Window ? At(Window).Text.left(254) : QString();
    }
    THandle FindChild(THandle Parent, const QString& ClassName, const QString& Title) override {
        if (!Parent)
            return 0;
        for (THandle child : At(Parent).Children)
            if (At(child).ClassName == ClassName && (Title.isNull() || At(child).Text == Title))
                return child;
        return 0;
    }
    THandle NextSibling(THandle Window) override {
        if (!Window)
            return 0;
        const QList<THandle>& siblings = At(Window).Parent ? At(At(Window).Parent).Children : FTop;
        const qsizetype i = siblings.indexOf(Window);
        return i + 1 < siblings.size() ? siblings[i + 1] : 0;
    }
    void SetText(THandle Window, const QString& Text) override {
        if (Window)
            At(Window).Text = Text;
    }
    void SetComboIndex(THandle Window, int Index) override {
        if (Window)
            At(Window).ComboIndex = Index;
    }

private:
    TWindow& At(THandle Handle) { return FWindows[int(Handle) - 1]; }

    QList<TWindow> FWindows;
    QList<THandle> FTop;
};

// Backends made by the platform's factory that all walk the one simulated desktop.
inline TWindowWalkFactory SimDesktopFactory(TSimDesktop& Desktop) {
    class TProxy : public TWindowWalk {
    public:
        explicit TProxy(TSimDesktop& D)
            : FD(D) {}
        QList<THandle> TopLevelWindows() override { return FD.TopLevelWindows(); }
        QString Title(THandle W) override { return FD.Title(W); }
        THandle FindChild(THandle P, const QString& C, const QString& T) override {
            return FD.FindChild(P, C, T);
        }
        THandle NextSibling(THandle W) override { return FD.NextSibling(W); }
        void SetText(THandle W, const QString& T) override { FD.SetText(W, T); }
        void SetComboIndex(THandle W, int I) override { FD.SetComboIndex(W, I); }

    private:
        TSimDesktop& FD;
    };
    return [&Desktop] { return std::make_unique<TProxy>(Desktop); };
}

// The handles of one simulated trading terminal's ordinary order page.
struct TSimTerminal {
    TWindowWalk::THandle Main = 0;
    TWindowWalk::THandle Goods = 0;
    TWindowWalk::THandle Price = 0;
    TWindowWalk::THandle Lots = 0;
    TWindowWalk::THandle OpenClose = 0;
    TWindowWalk::THandle Direction = 0;
};

// A terminal window titled Title with the tab structure the pre-fill expects: a panel, the main
// tabs beside it, "委托F3" among them, and "普通委托" in its own tabs. Without WithOrderTab the
// "委托F3" tab is missing.
inline TSimTerminal AddSimTerminal(TSimDesktop& Desktop, const QString& Title,
                                   bool WithOrderTab = true) {
    TSimTerminal t;
    t.Main = Desktop.Add(0, QStringLiteral("TfrmTerminal"), Title);
    Desktop.Add(t.Main, QStringLiteral("TStatusBar"));
    Desktop.Add(t.Main, QStringLiteral("TPanel"));
    const auto body = Desktop.Add(t.Main, QStringLiteral("TPanel"));
    const auto tabs = Desktop.Add(body, QStringLiteral("TPageControl"));
    Desktop.Add(tabs, QStringLiteral("TTabSheet"), QStringLiteral("行情F1"));
    if (!WithOrderTab)
        return t;
    const auto entrust = Desktop.Add(tabs, QStringLiteral("TTabSheet"), QStringLiteral("委托F3"));
    const auto pages = Desktop.Add(entrust, QStringLiteral("TPageControl"));
    Desktop.Add(pages, QStringLiteral("TTabSheet"), QStringLiteral("撤单"));
    const auto page = Desktop.Add(pages, QStringLiteral("TTabSheet"), QStringLiteral("普通委托"));
    Desktop.Add(page, QStringLiteral("TLabel"), QStringLiteral("合约"));
    t.Goods = Desktop.Add(page, QStringLiteral("TComboBox"));
    Desktop.Add(page, QStringLiteral("TComboBox"));
    Desktop.Add(page, QStringLiteral("TBitBtn"), QStringLiteral("确认"));
    Desktop.Add(page, QStringLiteral("TEdit"), QStringLiteral("可用"));
    t.Price = Desktop.Add(page, QStringLiteral("TEdit"));
    t.Lots = Desktop.Add(page, QStringLiteral("TEdit"));
    t.OpenClose = Desktop.Add(page, QStringLiteral("TComboBox"));
    t.Direction = Desktop.Add(page, QStringLiteral("TComboBox"));
    return t;
}
