/*
 * Finds the terminal's order page by walking from a matching top-level window through class names,
 * captions and sibling order, then writes the order's values into the controls found there. Any
 * change in that layout has to be followed in the two helpers below.
 */
#include "tools/uOrderPrefill.h"

namespace {

using THandle = TWindowWalk::THandle;

QString L(const char* Text) {
    return QString::fromUtf8(Text);
}

// The ordinary order page: the main tabs beside the first panel, then "委托F3", its tabs, and
// "普通委托" in them.
THandle OrderPage(TWindowWalk& Walk, THandle Window) {
    const THandle panel = Walk.FindChild(Window, L("TPanel"));
    const THandle tabs = Walk.FindChild(Walk.NextSibling(panel), L("TPageControl"));
    const THandle entrust = Walk.FindChild(tabs, L("TTabSheet"), L("委托F3"));
    const THandle entrustTabs = Walk.FindChild(entrust, L("TPageControl"));
    return Walk.FindChild(entrustTabs, L("TTabSheet"), L("普通委托"));
}

void FillOrderPage(TWindowWalk& Walk, THandle Page, const TOrderPrefill& Order) {
    Walk.SetText(Walk.FindChild(Page, L("TComboBox")), Order.GoodsCode + Order.Heyue);
    const THandle confirm = Walk.FindChild(Page, L("TBitBtn"), L("确认"));
    // From here the controls are reached by position: price is the second sibling after the
    // confirm button, followed by lots and two combo boxes.
    const THandle price = Walk.NextSibling(Walk.NextSibling(confirm));
    Walk.SetText(price, Order.Price);
    const THandle lots = Walk.NextSibling(price);
    Walk.SetText(lots, Order.Lots);
    const THandle first = Walk.NextSibling(lots);
    Walk.SetComboIndex(first, 0);
    Walk.SetComboIndex(Walk.NextSibling(first), Order.IsLong ? 0 : 1);
}

} // namespace

int PrefillOrder(TWindowWalk& Walk, const TOrderPrefill& Order,
                 const std::function<void(const QString& Text)>& Prompt) {
    // Every title contains the empty string, so without this check all top-level windows would be
    // filled.
    if (Order.AppNo.isEmpty())
        return 0;
    int matched = 0;
    for (const THandle window : Walk.TopLevelWindows()) {
        if (!Walk.Title(window).contains(Order.AppNo))
            continue;
        FillOrderPage(Walk, OrderPage(Walk, window), Order);
        // The count stands left of the && so that it rises even without a Prompt. It depends on
        // the title alone, not on what was filled.
        if (matched++ == 0 && Prompt)
            Prompt(PrefillPromptText(Order.AppNo));
    }
    return matched;
}

QString PrefillPromptText(const QString& AppNo) {
    return u'[' + AppNo + QStringLiteral("]账号下单准备中，请激活该账号点击确认后正式下单！");
}

QString PrefillMissText(const QString& AppNo) {
    if (AppNo.isEmpty())
        return QStringLiteral("请先填写交易账号！");
    return QStringLiteral("没有找到交易账号[") + AppNo + QStringLiteral("]的交易终端窗口！");
}

QString NoTerminalText() {
    return QStringLiteral("没有找到交易终端：本机不能向交易终端预填委托单。");
}
