// One room's state: the user list and the private recipient kept together, what the sends build,
// and the bounded message pane.

#include "render/uClientFuns.h"
#include "render/uHtmlPane.h"
#include "rooms/uChatRoomState.h"
#include "rooms/uPaneFeed.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The caller owns the result and hands it straight to AddUserItem as a temporary.
std::unique_ptr<TMeInfo> Person(const QString& Id, int Type) {
    auto u = std::make_unique<TMeInfo>();
    u->UserId = Id;
    u->UserType = Type;
    u->NickName = Id + QStringLiteral("名");
    return u;
}

// Stands in for a real pane by recording calls instead of rendering. AppendHtml stores one list
// entry per block, and SetBodyInnerHtml empties the list whatever text it is given.
class TCountingPane : public THtmlPane {
public:
    void Navigate(const QString& Address) override { Navigations << Address; }
    void AppendHtml(const QString& Html) override { Blocks << Html; }
    void SetBodyScroll(const QString&) override {}
    void SetBodyBorder(const QString&) override {}
    void SetBodyMargin(const QString&) override {}
    void SetBodyInnerHtml(const QString&) override { Blocks.clear(); }
    void SetBackgroundColor(const QString&) override {}
    void SetElementSrc(const QString&, const QString&) override {}
    void ScrollToBottom() override {}
    QString HintText() const override { return QString(); }
    // Needs at least one block, since first() is not valid on an empty list. Blocks leave from the
    // front, the oldest end, until Keep remain, and Note holds just the latest note. A failed
    // QVERIFY returns from this method alone, so the list would stay untrimmed and the test would
    // go on.
    void DropOldBlocks(const QString& BlockClass, int Keep, const QString& NoteHtml) override {
        QVERIFY(Blocks.first().contains(BlockClass));
        while (Blocks.size() > Keep)
            Blocks.removeFirst();
        Note = NoteHtml;
    }

    QStringList Blocks;
    QStringList Navigations;
    QString Note;
};

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order they are
// declared.
class TstRoomsState : public QObject {
    Q_OBJECT
private slots:
    void customerListsStaffOnly();
    void recipientFollowsTheList();
    void rebuildingDropsTheOldRecipients();
    void creatorState();
    void messagesAndInstructions();
    void paneKeepsTheNewestBlocks();
};

// Five entries come in and two get a row: kh02 is another customer, gw02 is not in the assistant
// list, and "ZJ01" repeats zj01 in another case.
void TstRoomsState::customerListsStaffOnly() {
    TMeInfo me;
    me.UserId = QStringLiteral("kh01");
    me.UserType = 1;
    TChatRoomState s(me);
    // The tester is attached before the list is filled, so it checks the model's signals and
    // indexes during the changes below.
    QAbstractItemModelTester tester(&s.Users());
    s.SetAssistantList(QStringLiteral("gw01|"));
    QSignalSpy counts(&s, &TChatRoomState::UserCountChanged);
    s.SetUserInfoList(QStringLiteral(
        "{\"userlist\":[{\"userid\":\"kh02\",\"usertype\":1,\"sex\":0,\"username\":\"李四\"},"
        "{\"userid\":\"zj01\",\"usertype\":2,\"sex\":1,\"username\":\"王专家\"},"
        "{\"userid\":\"gw01\",\"usertype\":4,\"username\":\"老周\"},"
        "{\"userid\":\"gw02\",\"usertype\":4,\"username\":\"老吴\"},"
        "{\"userid\":\"ZJ01\",\"usertype\":2,\"username\":\"again\"}]}"));
    QCOMPARE(s.OnlineUserCount(), 2);
    QCOMPARE(s.Users().index(0).data().toString(), QStringLiteral("王专家[zj01]"));
    QCOMPARE(s.Users().index(0).data(TRoomUserModel::RecipientTextRole).toString(),
             QStringLiteral("[专家]王专家"));
    QCOMPARE(s.Users().index(1).data(TRoomUserModel::RecipientTextRole).toString(),
             QStringLiteral("[助理]老周"));
    QCOMPARE(counts.count(), 0); // a customer's count is never shown
    // Lookup ignores case, so "GW01" finds gw01. An id without a match comes back unchanged, which
    // gives callers something to show.
    QCOMPARE(s.FindNickName(QStringLiteral("GW01")), QStringLiteral("老周"));
    QCOMPARE(s.FindNickName(QStringLiteral("nobody")), QStringLiteral("nobody"));
}

// Recipient 0 means "所有用户" and row n of the list is recipient n + 1, so choosing row 2 gives
// recipient 3.
void TstRoomsState::recipientFollowsTheList() {
    TMeInfo me;
    me.UserId = QStringLiteral("zj01");
    me.UserType = 2;
    TChatRoomState s(me);
    QSignalSpy counts(&s, &TChatRoomState::UserCountChanged);
    for (const char* id : {"a", "b", "c"})
        s.AddUserItem(Person(QString::fromLatin1(id), 1));
    QCOMPARE(counts.last().first().toString(), QStringLiteral("在线用户(3)"));
    s.SelectRow(2);
    QCOMPARE(s.Recipient(), 3);
    QCOMPARE(s.GetSelectedUserID(), QStringLiteral("c"));
    // "A" removes user "a", because ids match without regard to case. User c moves from row 2 to
    // row 1, and the recipient number has to follow from 3 to 2.
    s.DeleteUserItem(QStringLiteral("A")); // an earlier row goes: the same user stays chosen
    QCOMPARE(s.Recipient(), 2);
    QCOMPARE(s.GetSelectedUserID(), QStringLiteral("c"));
    QCOMPARE(counts.last().first().toString(), QStringLiteral("在线用户(2)"));
    s.DeleteUserItem(QStringLiteral("c")); // the recipient goes: back to "所有用户"
    QCOMPARE(s.Recipient(), 0);
    QCOMPARE(s.GetSelectedUserID(), QString());
    // Just b is left, so recipient 1 is row 0. A number past the end, such as 9, or row -1 falls
    // back to 0.
    s.SelectRecipient(1);
    QCOMPARE(s.SelectedRow(), 0);
    s.SelectRecipient(9);
    QCOMPARE(s.Recipient(), 0);
    s.SelectRow(-1);
    QCOMPARE(s.Recipient(), 0);
}

void TstRoomsState::rebuildingDropsTheOldRecipients() {
    TMeInfo me;
    me.UserId = QStringLiteral("zj01");
    me.UserType = 2;
    TChatRoomState s(me);
    s.AddUserItem(Person("a", 1));
    s.AddUserItem(Person("b", 1));
    s.SelectRow(1);
    // The spy starts after SelectRow, so the one signal it counts is the reset from b to 0 caused
    // by the new list.
    QSignalSpy recipient(&s, &TChatRoomState::RecipientChanged);
    s.SetUserInfoList(QStringLiteral("{\"userlist\":[{\"userid\":\"c\",\"usertype\":1}]}"));
    QCOMPARE(s.Recipient(), 0);
    QCOMPARE(recipient.count(), 1);
    QCOMPARE(s.OnlineUserCount(), 1);
    QCOMPARE(s.UserInfoList().contains("\"c\""), true);
    // An empty text is accepted and leaves no users.
    s.SetUserInfoList(QString());
    QCOMPARE(s.OnlineUserCount(), 0);
}

void TstRoomsState::creatorState() {
    TMeInfo me;
    me.UserId = QStringLiteral("kh01");
    me.UserType = 1;
    TChatRoomState s(me);
    s.CreateUser = QStringLiteral("zj01");
    s.NickName = QStringLiteral("王专家");
    QSignalSpy line(&s, &TChatRoomState::StateLineChanged);
    // The id differs from CreateUser in case and still counts as the creator. The state line takes
    // its name from the room's NickName, not from the added user's "ZJ01名".
    s.AddUserItem(Person("ZJ01", 2));
    QVERIFY(s.IsCreateUserOnline());
    QCOMPARE(line.last().first().toString(), QStringLiteral("【王专家】 专家状态：在线   "));
    s.DeleteUserItem(QStringLiteral("zj01"));
    QVERIFY(!s.IsCreateUserOnline());
    QVERIFY(s.IsMusicReady);
    QCOMPARE(line.last().first().toString(), QStringLiteral("【王专家】 专家状态：离线   "));
}

void TstRoomsState::messagesAndInstructions() {
    TMeInfo me;
    me.UserId = QStringLiteral("zj01");
    me.UserType = 2;
    me.IBTeach = true;
    TChatRoomState s(me);
    s.RoomID = 5;
    s.Roomdeptid = QStringLiteral("01");
    s.AddUserItem(Person("kh01", 1));
    s.AddUserItem(Person("ZJ01", 2));
    TFont font;
    font.Color = 255;
    TMessageItem m;
    // Text made of spaces and line breaks alone counts as empty.
    QCOMPARE(s.BuildMessage(QStringLiteral("  \n "), font, "同步历程", "综合", {}, m),
             TChatRoomState::TSendCheck::Empty);
    QCOMPARE(s.BuildMessage(QStringLiteral(" a<b\nhttp://x.cn c "), font, "同步历程", "综合",
                            QStringLiteral("{\"imagelist\":[]}"), m),
             TChatRoomState::TSendCheck::Ok);
    QCOMPARE(m.Content, EncodeMesText(QStringLiteral("a<b\r\nhttp://x.cn c"), true));
    // With "同步历程" the goods type "综合" is not carried over; with "专家观点" below, both values reach
    // the message.
    QVERIFY(m.Kuaixun.isEmpty() && m.GoodsType.isEmpty() && !m.IsAlone);
    QCOMPARE(m.RoomID, 5);
    QCOMPARE(m.Deptid, QStringLiteral("01"));
    QVERIFY(m.FromUserIBTeach);
    QCOMPARE(StrToFont(m.FontString).Color, 255);
    // Row 0 is kh01. Choosing a row makes the message private, and ToUser and TouserType come from
    // that row.
    s.SelectRow(0);
    QCOMPARE(s.BuildMessage(QStringLiteral("hi"), font, "专家观点", "金属", {}, m),
             TChatRoomState::TSendCheck::Ok);
    QVERIFY(m.IsAlone);
    QCOMPARE(m.ToUser, QStringLiteral("kh01"));
    QCOMPARE(m.TouserType, 1);
    QCOMPARE(m.Kuaixun, QStringLiteral("专家观点"));
    QCOMPARE(m.GoodsType, QStringLiteral("金属"));
    // Row 1 is "ZJ01", the sender's own id in another case, so the self check must ignore case
    // too.
    s.SelectRow(1);
    QCOMPARE(s.BuildMessage(QStringLiteral("hi"), font, "同步历程", "", {}, m),
             TChatRoomState::TSendCheck::ToSelf);

    TOrderItem o;
    QVERIFY(!s.BuildOrder(QStringLiteral("  "), font, "x", o));
    // The ends are trimmed but the inner space survives as a non-breaking one. The hidden string
    // is passed through as it is.
    QVERIFY(s.BuildOrder(QStringLiteral(" 买入 RB "), font, QStringLiteral("k=v"), o));
    QCOMPARE(o.Content, QStringLiteral("买入&nbsp;RB"));
    QCOMPARE(o.HideString, QStringLiteral("k=v"));
    QCOMPARE(o.RoomID, 5);
    QVERIFY(TChatRoomState::BuildNotice(QStringLiteral(" "), font).isEmpty());
    QCOMPARE(TChatRoomState::BuildNotice(QStringLiteral("今晚"), font),
             BuildNoticeHtml(QStringLiteral("今晚"), font));
}

void TstRoomsState::paneKeepsTheNewestBlocks() {
    TCountingPane pane;
    TPaneFeed feed(&pane, 3);
    feed.Append(QStringLiteral("  "));
    QCOMPARE(feed.Count(), 0);
    // With a limit of 3, five appends leave m3, m4 and m5: m1 and m2 have gone from the front. The
    // blank append before the loop added nothing to the count.
    for (int i = 1; i <= 5; ++i)
        feed.Append(QStringLiteral("m%1").arg(i));
    QCOMPARE(pane.Blocks.size(), 3);
    QVERIFY(pane.Blocks.first().contains("m3"));
    QVERIFY(pane.Blocks.last().contains("m5"));
    QCOMPARE(feed.Count(), 3);
    QVERIFY(pane.Note.contains(QStringLiteral("http://vxcmd.invalid/history")));
    // Clearing sets the count back to zero and also sends the pane to an empty page.
    feed.Clear();
    QCOMPARE(feed.Count(), 0);
    QCOMPARE(pane.Navigations.last(), QStringLiteral("about:blank"));
    // A feed built without a limit gets 2000.
    QCOMPARE(TPaneFeed(&pane).Limit(), 2000);
}

// No widgets are used here, so a core application without a GUI is enough. The moc include after
// it is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstRoomsState)
#include "tst_rooms_state.moc"
