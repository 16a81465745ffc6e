/*
 * Appends messages to a pane as wrapped blocks and keeps their number bounded. FCount mirrors the
 * blocks in the page, so anything that empties the pane elsewhere must call Reset.
 */
#include "rooms/uPaneFeed.h"

#include "render/uClientFuns.h"
#include "render/uHtmlPane.h"

const QString TPaneFeed::BlockClass = QStringLiteral("vxblock");

QString TPaneFeed::OlderNoteHtml() {
    return QStringLiteral("<div style=\"padding:4px 10px;font-size:12px;color:#666666;"
                          "background:#F4F4F4\">更早的消息已移出本窗口，完整内容请查看"
                          "<a href=\"http://vxcmd.invalid/history\">历史记录</a></div>");
}

TPaneFeed::TPaneFeed(THtmlPane* Pane, int Limit)
    : FPane(Pane)
    , FLimit(Limit > 0 ? Limit : DefaultLimit) {}

void TPaneFeed::Append(const QString& Html) {
    if (!FPane || Html.trimmed().isEmpty())
        return;
    // The wrapper's class is what DropOldBlocks later finds the blocks by.
    WriteHtmlToWeb(FPane,
                   QLatin1String("<div class=\"") + BlockClass + QLatin1String("\">") + Html +
                       QLatin1String("</div>"),
                   true, true);
    // Older blocks go a tenth at a time: every removal at the top lays the whole page out again.
    if (++FCount > FLimit) {
        // With a limit of 2000, block 2001 cuts the page to 1800, and the next cut comes 201
        // blocks later. Below 10 the tenth is 0, so each further block drops one.
        FCount = FLimit - FLimit / 10;
        FPane->DropOldBlocks(BlockClass, FCount, OlderNoteHtml());
    }
}

void TPaneFeed::Clear() {
    FCount = 0;
    if (!FPane)
        return;
    FPane->Navigate(QStringLiteral("about:blank"));
    FPane->SetBodyInnerHtml(QStringLiteral("<HTML></HTML>"));
}
