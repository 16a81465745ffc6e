// Which received items earn a desktop notification, its text and target, and the tray's unread
// count.

#include "main/uNotifyRules.h"

#include <QtTest>

// Table-driven checks of the rules that turn a received item into a desktop notification or into
// nothing, of the HTML-to-text reduction behind the body, and of the unread counter. The data
// functions supply rows; the matching test functions build the input from a row, call the rule and
// compare its result. An empty expected title stands for no notification, so rows for suppressed
// items leave title and body blank. No window or server is involved: the situation is passed in as
// plain fields.
Q_DECLARE_METATYPE(TNotifyKind)

class TstFormsNotifyRules : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with its table by name: decision_data() fills the rows and decision()
    // then runs once for each. Renaming one without the other breaks the pairing.
    void decision_data();
    void decision();
    void plainText_data();
    void plainText();
    void unreadCount();
};

namespace {

// Separate bits, so a row could combine several. SoundOff is stated negatively so that 0 describes
// the ordinary case: someone else's live item, window not active, sound on.
enum TFlag { Own = 1, History = 2, Active = 4, NoDisturb = 8, SoundOff = 16 };

} // namespace

void TstFormsNotifyRules::decision_data() {
    QTest::addColumn<TNotifyKind>("kind");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("title"); // empty: no notification
    QTest::addColumn<QString>("body");
    const auto pm = TNotifyKind::PrivateMessage;
    const auto notice = TNotifyKind::RoomNotice;
    const auto order = TNotifyKind::Instruction;
    const QString hi = QStringLiteral("<b>你好</b>");
    QTest::newRow("message to a covered window") << pm << 0 << "张三" << hi << "张三 发来消息"
                                                 << "你好";
    // With an empty From the title falls back to FromId, which decision() sets to kh01 for every
    // row.
    QTest::newRow("no nickname: the id") << pm << 0 << "" << hi << "kh01 发来消息"
                                         << "你好";
    QTest::newRow("own echo") << pm << int(Own) << "张三" << hi << ""
                              << "";
    QTest::newRow("window active") << pm << int(Active) << "张三" << hi << ""
                                   << "";
    QTest::newRow("do not disturb") << pm << int(NoDisturb) << "张三" << hi << ""
                                    << "";
    QTest::newRow("sound switched off") << pm << int(SoundOff) << "张三" << hi << ""
                                        << "";
    QTest::newRow("picture only") << pm << 0 << "张三"
                                  << "<img src=\"x.png\">"
                                  << "张三 发来消息"
                                  << "[图片]";
    // The non-breaking space entity has to come out as an ordinary blank, or the body would not
    // equal the expected text.
    QTest::newRow("room notice") << notice << 0 << "黄金"
                                 << "<p>今晚&nbsp;8点</p>"
                                 << "直播间【黄金】公告"
                                 << "今晚 8点";
    QTest::newRow("notice, room watched") << notice << int(Active) << "黄金" << hi << ""
                                          << "";
    QTest::newRow("instruction") << order << 0 << "黄金"
                                 << "买入 Au2412"
                                 << "直播间【黄金】交易指令"
                                 << "买入 Au2412";
    QTest::newRow("instruction replayed") << order << int(History) << "黄金" << hi << ""
                                          << "";
    QTest::newRow("instruction, do not disturb") << order << int(NoDisturb) << "黄金" << hi << ""
                                                 << "";
}

void TstFormsNotifyRules::decision() {
    QFETCH(TNotifyKind, kind);
    QFETCH(int, flags);
    QFETCH(QString, from);
    QFETCH(QString, html);
    QFETCH(QString, title);
    QFETCH(QString, body);
    TNotifyInput in;
    in.Kind = kind;
    in.Own = flags & Own;
    in.History = flags & History;
    in.WindowActive = flags & Active;
    in.NoDisturb = flags & NoDisturb;
    in.SoundOn = !(flags & SoundOff);
    in.From = from;
    in.FromId = QStringLiteral("kh01");
    in.Html = html;
    // The target follows the kind, a talk for private messages and a room otherwise; it must come
    // back unchanged in the notification.
    in.Target =
        kind == TNotifyKind::PrivateMessage ? TalkTarget(QStringLiteral("kh01")) : RoomTarget(7);
    const std::optional<TNotification> n = NotifyDecision(in);
    // Presence is compared before anything is dereferenced; a row that expects silence ends at the
    // return below.
    QCOMPARE(bool(n), !title.isEmpty());
    if (!n)
        return;
    QCOMPARE(n->Title, title);
    QCOMPARE(n->Body, body);
    QCOMPARE(n->Target, in.Target);
}

void TstFormsNotifyRules::plainText_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("text");
    QTest::newRow("tags part words") << "a<br>b<div>c</div>" << 50 << "a b c";
    QTest::newRow("scripts and styles say nothing")
        << "<style>p{}</style>x<script>alert(1)</script>y" << 50 << "x y";
    // Entities are decoded exactly once, so the doubly escaped ampersand keeps one level. Decimal
    // 20320 and hexadecimal 597D cover both numeric forms.
    QTest::newRow("entities") << "&lt;b&gt; &amp;amp; &#20320;&#x597D;" << 50 << "<b> &amp; 你好";
    QTest::newRow("blanks fold") << "  a \n\t b  " << 50 << "a b";
    // The ellipsis counts towards the limit: with length 5, four digits and the ellipsis remain.
    // The next row shows that text of exactly 5 characters is not cut.
    QTest::newRow("cut with an ellipsis") << "0123456789" << 5 << QStringLiteral("0123…");
    QTest::newRow("exact length kept") << "01234" << 5 << "01234";
}

void TstFormsNotifyRules::plainText() {
    QFETCH(QString, html);
    QFETCH(int, length);
    QFETCH(QString, text);
    QCOMPARE(PlainTextOf(html, length), text);
}

void TstFormsNotifyRules::unreadCount() {
    TUnreadCount unread;
    // With nothing unread the tooltip is the bare program name, without a zero count.
    QCOMPARE(unread.ToolTip("Vornex Tessary"), QStringLiteral("Vornex Tessary"));
    unread.Add(TalkTarget("kh01"));
    unread.Add(TalkTarget("kh01"));
    unread.Add(RoomTarget(3));
    unread.Add(RoomTarget(4));
    QCOMPARE(unread.Total(), 4);
    QCOMPARE(unread.ToolTip("Vornex Tessary"), QStringLiteral("Vornex Tessary - 未读消息：4"));
    // Clearing by prefix drops rooms 3 and 4 together, taking the total from 4 to 2; the talk's
    // two messages stay.
    unread.ClearStartingWith(QStringLiteral("room:"));
    QCOMPARE(unread.Total(), 2);
    // One Clear removes both messages counted for this target, not just one of them.
    unread.Clear(TalkTarget("kh01"));
    QCOMPARE(unread.Total(), 0);
}

// Runs without creating an application object, so the code tested here must not depend on an event
// loop or widgets.
QTEST_APPLESS_MAIN(TstFormsNotifyRules)
#include "tst_forms_notify_rules.moc"
