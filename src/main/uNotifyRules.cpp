/*
 * Decides whether a received item becomes a desktop notification, composes its title and body, and
 * counts unread items per window. NotifyDecision filters first, then has PlainTextOf reduce the
 * HTML. It does not touch the counts; the caller keeps those through TUnreadCount. The "talk:" and
 * "room:" prefixes keep a peer and a room with the same id apart and let ClearStartingWith clear
 * one group.
 */
#include "main/uNotifyRules.h"

#include <QRegularExpression>

QString TalkTarget(const QString& PeerId) {
    return QStringLiteral("talk:") + PeerId;
}

QString RoomTarget(int RoomID) {
    return QStringLiteral("room:") + QString::number(RoomID);
}

// The order of the steps matters. Tags go before entities are decoded, so a typed "&lt;b&gt;" ends
// as the visible text "<b>" instead of being removed as a tag. Blanks are folded last because the
// removed markup leaves spaces behind.
QString PlainTextOf(const QString& Html, int Length) {
    // Script and style elements go together with their content; the plain tag pattern would leave
    // their code in the text. The back-reference makes the closing tag match the opening one.
    static const QRegularExpression hidden(QStringLiteral("<(script|style)\\b[^>]*>.*?</\\1\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9a-fA-F]+);"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString text = Html;
    text.replace(hidden, QStringLiteral(" "));
    // An <img> says nothing in text; a tag between words must still part them.
    text.replace(tag, QStringLiteral(" "));
    QString decoded;
    qsizetype at = 0;
    for (auto it = numeric.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        decoded += text.mid(at, m.capturedStart() - at);
        bool ok = false;
        // Decimal without the x, hexadecimal with it: "&#65;" and "&#x41;" both give "A".
        const uint code = m.captured(2).toUInt(&ok, m.captured(1).isEmpty() ? 10 : 16);
        if (ok && code > 0 && code <= 0x10FFFF)
            decoded += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        // Moves on even when the number was rejected, so a reference to zero or to a value above
        // 0x10FFFF disappears from the text.
        at = m.capturedEnd();
    }
    decoded += text.mid(at);
    // "&amp;" comes last so that "&amp;lt;" ends as "&lt;"; decoded earlier, it would turn into
    // "<" in a second step.
    for (const auto& [entity, ch] : {std::pair{"&nbsp;", " "},
                                     {"&lt;", "<"},
                                     {"&gt;", ">"},
                                     {"&quot;", "\""},
                                     {"&#39;", "'"},
                                     {"&amp;", "&"}})
        decoded.replace(QLatin1String(entity), QLatin1String(ch), Qt::CaseInsensitive);
    decoded = decoded.replace(blanks, QStringLiteral(" ")).trimmed();
    // The ellipsis takes one of the Length places: 130 characters with a Length of 120 become 119
    // and the ellipsis.
    if (decoded.size() > Length)
        decoded = decoded.left(Length - 1) + QChar(0x2026);
    return decoded;
}

std::optional<TNotification> NotifyDecision(const TNotifyInput& In) {
    if (In.Own || In.History || In.WindowActive || In.NoDisturb || !In.SoundOn ||
        In.Target.isEmpty())
        return std::nullopt;
    TNotification n;
    n.Target = In.Target;
    n.Body = PlainTextOf(In.Html, NotifyBodyLength);
    const QString from = In.From.trimmed().isEmpty() ? In.FromId : In.From;
    switch (In.Kind) {
    case TNotifyKind::PrivateMessage:
        n.Title = from + QStringLiteral(" 发来消息");
        break;
    case TNotifyKind::RoomNotice:
        n.Title = QStringLiteral("直播间【") + from + QStringLiteral("】公告");
        break;
    case TNotifyKind::Instruction:
        n.Title = QStringLiteral("直播间【") + from + QStringLiteral("】交易指令");
        break;
    }
    // Content made only of tags, such as a single picture, leaves no text, so a placeholder stands
    // in for it.
    if (n.Body.isEmpty())
        n.Body = In.Kind == TNotifyKind::PrivateMessage ? QStringLiteral("[图片]")
                                                        : QStringLiteral("[新内容]");
    return n;
}

void TUnreadCount::ClearStartingWith(const QString& Prefix) {
    // erase() already returns the next entry, so the iterator is advanced only past entries that
    // stay. An empty prefix matches every key and clears all counts.
    for (auto it = FCounts.begin(); it != FCounts.end();)
        it = it.key().startsWith(Prefix) ? FCounts.erase(it) : std::next(it);
}

int TUnreadCount::Total() const {
    int total = 0;
    for (int n : FCounts)
        total += n;
    return total;
}

QString TUnreadCount::ToolTip(const QString& Title) const {
    const int total = Total();
    return total ? Title + QStringLiteral(" - 未读消息：") + QString::number(total) : Title;
}
