// The room rules by user type: entering, the role layouts, the list's look, the user menu and the
// names of room lines.

#include "link/DataUnit.h"
#include "rooms/uRoomListModel.h"
#include "rooms/uRoomRules.h"

#include <QAbstractItemModelTester>
#include <QtTest>

// Checks the room rules as plain calls on user and room records, without a window or a server. The
// slots ending in _data fill tables, and the slot of the same name runs once for each row,
// building its records from the fetched columns and comparing the rule's answer. The other slots
// build their cases in place, and the last one drives the room list model through additions, edits
// and removals. No slot leaves state for another, so each can run alone. TEnterRule is declared as
// a metatype because it travels in a table column.
Q_DECLARE_METATYPE(TEnterRule)

namespace {

// Sets just the fields that nearly every rule reads; the rest keep TMeInfo's defaults. A test that
// depends on EnumModule or HasWeiboToken must set it on the returned record itself.
TMeInfo User(const QString& Id, int Type, bool IBTeach = false) {
    TMeInfo u;
    u.UserId = Id;
    u.UserType = Type;
    u.IBTeach = IBTeach;
    return u;
}

} // namespace

class TstRoomsRules : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a table with its test purely by the _data suffix. Rename one without the other
    // and the test runs without its rows, so QFETCH finds no data.
    void enterRule_data();
    void enterRule();
    void roleLayout_data();
    void roleLayout();
    void creationControls();
    void listedUsersAndLabels();
    void userMenu();
    void messageNames();
    void tabCaptionAndRowColor_data();
    void tabCaptionAndRowColor();
    void listModel();
};

// The user entering is "me" in every row, so creator "me" is the user's own room and "zj01"
// someone else's. Column names and types must match the QFETCH lines in enterRule().
void TstRoomsRules::enterRule_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("ibTeach");
    QTest::addColumn<QString>("creator");
    QTest::addColumn<bool>("needPwd");
    QTest::addColumn<QString>("backList");
    QTest::addColumn<TEnterRule>("rule");
    const auto ask = TEnterRule::AskPassword;
    const auto free = TEnterRule::WithoutPassword;
    QTest::newRow("customer open room") << 1 << false << "zj01" << false << "" << free;
    QTest::newRow("customer locked room") << 1 << false << "zj01" << true << "" << ask;
    // IBTeach lifts the password for types 1 and 4, but not for type 2, as a later row shows.
    QTest::newRow("VIP customer locked room") << 1 << true << "zj01" << true << "" << free;
    QTest::newRow("adviser locked room") << 4 << false << "zj01" << true << "" << ask;
    QTest::newRow("VIP adviser locked room") << 4 << true << "zj01" << true << "" << free;
    QTest::newRow("expert own locked room") << 2 << false << "me" << true << "" << free;
    QTest::newRow("expert other locked room") << 2 << false << "zj01" << true << "" << ask;
    QTest::newRow("VIP flag does not exempt an expert") << 2 << true << "zj01" << true << "" << ask;
    // "ME" does not count as the creator "me" here, so the password is still asked. The role
    // layout and the blacklist do ignore case, so the comparisons must not be merged into one.
    QTest::newRow("creator compare is exact") << 2 << false << "ME" << true << "" << ask;
    QTest::newRow("expert other open room") << 2 << false << "zj01" << false << "" << free;
    QTest::newRow("service locked room") << 3 << false << "zj01" << true << "" << free;
    QTest::newRow("administrator locked room") << 99 << false << "zj01" << true << "" << free;
    // The room is open, yet type 5 gets Nothing: a type without a rule of its own is not let in by
    // default.
    QTest::newRow("unknown type") << 5 << false << "zj01" << false << "" << TEnterRule::Nothing;
    // The list is separated by bars and may also begin with one: "|x|ME|" holds x and ME, and ME
    // matches the user "me".
    QTest::newRow("blacklisted any case")
        << 1 << false << "zj01" << false << "|x|ME|" << TEnterRule::Blacklisted;
    // Being blacklisted outranks the user type: type 99 passes a locked room without a password,
    // but not this open one.
    QTest::newRow("blacklisted administrator")
        << 99 << false << "zj01" << false << "me|" << TEnterRule::Blacklisted;
}

void TstRoomsRules::enterRule() {
    QFETCH(int, type);
    QFETCH(bool, ibTeach);
    QFETCH(QString, creator);
    QFETCH(bool, needPwd);
    QFETCH(QString, backList);
    QFETCH(TEnterRule, rule);
    TRoomItem room;
    room.CreateUser = creator;
    room.NeedPwd = needPwd;
    room.BackList = backList;
    QCOMPARE(EnterRule(User("me", type, ibTeach), room), rule);
}

// The user is again "me". Whether the creator or the assistants column names that user decides the
// layout as much as the type does: an expert is a reader in another's room, but not when "|me|"
// lists them as assistant.
void TstRoomsRules::roleLayout_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("creator");
    QTest::addColumn<QString>("assistants");
    QTest::addColumn<bool>("reader");
    QTest::addColumn<bool>("historyPage");
    QTest::addColumn<bool>("musicReady");
    QTest::addColumn<bool>("mesWeibo");
    QTest::newRow("customer") << 1 << "zj01"
                              << "me|" << true << true << false << false;
    // The creator matches in spite of its case, unlike in the entering rule. This is the one row
    // with musicReady set.
    QTest::newRow("creating expert") << 2 << "ME"
                                     << "" << false << false << true << true;
    QTest::newRow("other expert") << 2 << "zj01"
                                  << "" << true << true << false << true;
    QTest::newRow("assisting expert") << 2 << "zj01"
                                      << "|me|" << false << false << false << true;
    QTest::newRow("adviser") << 4 << "zj01"
                             << "" << true << true << false << true;
    QTest::newRow("assisting adviser") << 4 << "zj01"
                                       << "me|" << false << false << false << true;
    QTest::newRow("service") << 3 << "zj01"
                             << "" << false << false << false << true;
    QTest::newRow("administrator") << 99 << "zj01"
                                   << "" << false << false << false << true;
    // A type without a layout of its own is no reader, yet keeps the history page; no other row
    // has that pair.
    QTest::newRow("unknown type") << 7 << "zj01"
                                  << "" << false << true << false << true;
}

void TstRoomsRules::roleLayout() {
    QFETCH(int, type);
    QFETCH(QString, creator);
    QFETCH(QString, assistants);
    const TMeInfo me = User("me", type);
    // The controls pass through both steps in order: CreationControls() gives the state from the
    // user alone, then ApplyUpdateControl() changes that same object once creator and assistants
    // are known.
    TRoomControls c = CreationControls(me);
    ApplyUpdateControl(c, me, type, creator, assistants);
    QTEST(c.Reader, "reader");
    QTEST(c.HistoryPageVisible, "historyPage");
    QTEST(c.MusicReady, "musicReady");
    QTEST(c.MesWeiboVisible, "mesWeibo");
    // Just the unknown type ends with the music control visible; every other type in the table
    // ends with it hidden, even the creating expert whose MusicReady is set.
    QCOMPARE(c.MusicVisible, type == 7);
}

void TstRoomsRules::creationControls() {
    const TRoomControls customer = CreationControls(User("c", 1));
    QVERIFY(!customer.MesWeiboVisible && !customer.CmdWeiboVisible && !customer.ItemVisible &&
            !customer.GoodsTypeVisible);
    const TRoomControls expert = CreationControls(User("e", 2));
    QVERIFY(expert.MesWeiboTicked && expert.ItemVisible);
    QCOMPARE(expert.ItemIndex, 3);
    const TRoomControls adviser = CreationControls(User("a", 4));
    QVERIFY(adviser.MesWeiboTicked && !adviser.ItemVisible && !adviser.GoodsTypeVisible);
    QCOMPARE(adviser.ItemIndex, 0);
    TMeInfo linked = User("e", 2);
    // Module numbers count as whole entries between commas. "0,2,80,88" holds 80, while "0,800,8"
    // below merely contains those digits and must not show the trade model.
    linked.EnumModule = QStringLiteral("0,2,80,88");
    QVERIFY(CreationControls(linked).TradeModelVisible &&
            CreationControls(linked).TradeModelTicked);
    linked.EnumModule = QStringLiteral("0,800,8");
    QVERIFY(!CreationControls(linked).TradeModelVisible);

    // The creating expert ticks the instruction's microblog box only with a personal pair.
    TMeInfo creator = User("e", 2);
    TRoomControls c = CreationControls(creator);
    // Cleared by hand so that a tick found afterwards can come from ApplyUpdateControl() alone.
    // The first call has no token and leaves it off; the second, with HasWeiboToken set, turns it
    // on.
    c.CmdWeiboTicked = false;
    ApplyUpdateControl(c, creator, 2, "e", "");
    QVERIFY(!c.CmdWeiboTicked);
    creator.HasWeiboToken = true;
    ApplyUpdateControl(c, creator, 2, "e", "");
    QVERIFY(c.CmdWeiboTicked);
}

// ListsUser() takes the viewer first and the listed user last. The single assistant "a1" makes the
// difference for type 4 on either side.
void TstRoomsRules::listedUsersAndLabels() {
    const QString assistants = QStringLiteral("a1|");
    const TMeInfo customer = User("c", 1);
    QVERIFY(!ListsUser(customer, assistants, User("c2", 1)));
    for (int type : {2, 3, 99})
        QVERIFY(ListsUser(customer, assistants, User("x", type)));
    // An adviser is listed for a customer just when assisting, and "A1" matches "a1" whatever the
    // case; "a2" stays hidden.
    QVERIFY(ListsUser(customer, assistants, User("A1", 4)));
    QVERIFY(!ListsUser(customer, assistants, User("a2", 4)));
    // An adviser who assists sees everyone; one who does not sees what a customer sees.
    QVERIFY(ListsUser(User("a1", 4), assistants, User("c2", 1)));
    QVERIFY(!ListsUser(User("a2", 4), assistants, User("c2", 1)));
    QVERIFY(ListsUser(User("e", 2), assistants, User("c2", 1)));
    // A viewer of unknown type does not even see the expert whom a customer would see.
    QVERIFY(!ListsUser(User("u", 5), assistants, User("e", 2)));

    // The flag turns the adviser's label into the assistant's.
    QCOMPARE(RoleLabel(4, true), QStringLiteral("助理"));
    QCOMPARE(RoleLabel(4, false), QStringLiteral("财富顾问"));
    QCOMPARE(RoleLabel(3, false), QStringLiteral("部门管理员"));
    QCOMPARE(RoleLabel(99, false), QStringLiteral("系统管理员"));
    QCOMPARE(RoleLabel(6, false), QString());
    QCOMPARE(AdminMenuVisible(1), std::optional<bool>(false));
    QCOMPARE(AdminMenuVisible(3), std::optional<bool>(true));
    QCOMPARE(AdminMenuVisible(99), std::optional<bool>(true));
    // An empty optional is a third answer, distinct from false: the rule decides nothing for this
    // type. Callers must not treat it as "hide".
    QCOMPARE(AdminMenuVisible(7), std::nullopt);
}

void TstRoomsRules::userMenu() {
    const TMeInfo expert = User("me", 2);
    // A null pointer means no target user: nothing can be done to anyone, but the entries for
    // viewing the lists still get an answer.
    TUserMenu none = UserMenuRule(expert, "", nullptr);
    QVERIFY(!none.SetAssistant && !none.Kick);
    QCOMPARE(none.ViewAssistant, std::optional<bool>(false));
    QCOMPARE(none.ViewBackList, std::optional<bool>(true));
    QCOMPARE(UserMenuRule(User("me", 3), "", nullptr).ViewAssistant, std::nullopt);

    const TMeInfo adviser = User("a", 4);
    TUserMenu m = UserMenuRule(expert, "a|", &adviser);
    QVERIFY(!m.SetAssistant); // already assisting
    QVERIFY(m.Kick);
    QCOMPARE(m.ViewAssistant, std::optional<bool>(true));
    const TMeInfo other = User("zj2", 2);
    // A second expert may be made assistant although the list already holds "a"; what counts is
    // whether the target is in it.
    QVERIFY(UserMenuRule(expert, "a|", &other).SetAssistant);
    const TMeInfo customer = User("c", 1);
    m = UserMenuRule(expert, "", &customer);
    QVERIFY(!m.SetAssistant && m.Kick);
    const TMeInfo service = User("s", 3);
    m = UserMenuRule(expert, "", &service);
    QVERIFY(!m.SetAssistant && !m.Kick);
    // "ME" is the expert's own account in another case. Without the case-blind match it would be
    // offered both entries, as the other expert is.
    const TMeInfo self = User("ME", 2);
    m = UserMenuRule(expert, "", &self);
    QVERIFY(!m.SetAssistant && !m.Kick);
    // An assisting adviser keeps the list items as they were.
    m = UserMenuRule(User("a", 4), "a|", &customer);
    QCOMPARE(m.ViewBackList, std::nullopt);
}

// One item is altered step by step, so each check relies on the sender fields left by the lines
// before it.
void TstRoomsRules::messageNames() {
    TBaseInfoItem item;
    item.FromUser = QStringLiteral("zj01");
    item.FromNickName = QStringLiteral("王专家");
    item.FromUserType = 2;
    const TMeInfo customer = User("kh01", 1);
    QCOMPARE(RoomMessageName(customer, item, false, "x"), QStringLiteral("王专家"));
    QCOMPARE(RoomMessageName(customer, item, true, "x"), QStringLiteral("王专家"));
    // The same item reads differently by viewer: type 3 sees whom the line is addressed to, while
    // the customer above gets the bare sender name even with the flag set.
    QCOMPARE(RoomMessageName(User("kf", 3), item, true, QStringLiteral("张三")),
             QStringLiteral("王专家对张三说"));
    item.FromUserType = 3;
    QCOMPARE(RoomMessageName(customer, item, true, "x"), QStringLiteral("管理员"));
    item.FromUserType = 99;
    QCOMPARE(RoomMessageName(customer, item, true, "x"), QStringLiteral("系统"));
    // The type is still 99 from the step before, so this also shows that being the sender, in any
    // case, comes before the system label.
    item.FromUser = QStringLiteral("KH01");
    QCOMPARE(RoomMessageName(customer, item, true, QStringLiteral("王专家")),
             QStringLiteral("我对王专家说"));
}

// The caption ends with the first closing bracket, or is the whole name if there is none. The u
// suffix gives the colours the unsigned type of their column.
void TstRoomsRules::tabCaptionAndRowColor_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<quint32>("color");
    QTest::newRow("label") << "【实盘指导】王专家的互动区"
                           << "【实盘指导】" << 0xFFDD75u;
    QTest::newRow("no closing bracket") << "王专家的互动区"
                                        << "王专家的互动区" << 0xFFF0F0u;
    QTest::newRow("first bracket only") << "【A】B】"
                                        << "【A】" << 0xFFF0F0u;
    // Two labels match and the offline grey replaces 0xFFDD75.
    QTest::newRow("last label wins") << "【实盘指导】已下线"
                                     << "【实盘指导】" << 0xD8D8D8u;
    QTest::newRow("internal") << "内部测评"
                              << "内部测评" << 0xFFFFCCu;
    // The order of the rules decides, not the place in the name: the teaching label stands first
    // here and still beats the internal one, whose colour alone would be 0xFFFFCC.
    QTest::newRow("teaching") << "实战教学与内部测评"
                              << "实战教学与内部测评" << 0xBBBBFFu;
}

void TstRoomsRules::tabCaptionAndRowColor() {
    QFETCH(QString, name);
    QTEST(RoomTabCaption(name), "caption");
    QTEST(RoomRowColor(name), "color");
}

void TstRoomsRules::listModel() {
    TRoomListModel model;
    // Stays attached for the whole test and checks the model's signals and indexes at every change
    // below, so a missing begin or end call fails here too.
    QAbstractItemModelTester tester(&model);
    const auto room = [](int id, const QString& name, quint32 begin, quint32 end) {
        auto r = std::make_unique<TRoomItem>();
        r->RoomID = id;
        r->RoomName = name;
        r->NeedPwd = id == 2;
        r->UserCount = 3;
        r->ZelBeginTime = begin;
        r->ZelEndTime = end;
        return r;
    };
    // Room times are compared as local wall-clock seconds, hence the added offset: at UTC+8 it is
    // 28800. Room 2 then began 10 s ago and ends in an hour, which gives it row image 1.
    const quint32 now = quint32(QDateTime::currentDateTime().toSecsSinceEpoch() +
                                QDateTime::currentDateTime().offsetFromUtc());
    model.Add(room(1, "a", 0, 0));
    model.Add(room(2, "b", now - 10, now + 3600));
    // A repeated id is added as a row of its own, not merged or refused; the look-up, count and
    // removal checks below depend on this.
    model.Add(room(2, "duplicate", 0, 0));
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(0, TRoomListModel::ColRoomID).data(TRoomListModel::RowImageRole), 0);
    QCOMPARE(model.index(1, TRoomListModel::ColRoomID).data(TRoomListModel::RowImageRole), 1);
    QCOMPARE(model.index(1, TRoomListModel::ColNeedPwd).data().toString(), QStringLiteral("是"));
    QCOMPARE(model.headerData(6, Qt::Horizontal).toString(), QStringLiteral("创建时间"));
    // Look-ups go from the end; the count reaches every row of the room.
    QCOMPARE(model.RoomIDToRoomName(2), QStringLiteral("duplicate"));
    model.RefreashRoomUserCount(2, 9);
    QCOMPARE(model.index(1, TRoomListModel::ColUserCount).data().toString(), QStringLiteral("9"));
    QCOMPARE(model.index(2, TRoomListModel::ColUserCount).data().toString(), QStringLiteral("9"));
    // Set before the edit on purpose: UpdateRoomListItem() must take over the new name but keep
    // the online mark, which the edited item never sets.
    model.SetRoomCreatorOnline(1, true);
    TRoomItem edited;
    edited.RoomID = 1;
    edited.RoomName = QStringLiteral("new");
    model.UpdateRoomListItem(edited);
    QCOMPARE(model.index(0, TRoomListModel::ColOnline).data().toString(), QStringLiteral("是"));
    QCOMPARE(model.index(0, TRoomListModel::ColRoomName).data().toString(), QStringLiteral("new"));
    // Removes the later of the two rows with id 2, so the name found afterwards falls back to "b".
    QVERIFY(model.Take(model.FindRow(2)));
    QCOMPARE(model.RoomIDToRoomName(2), QStringLiteral("b"));
    // Row -1 yields nothing instead of touching a row.
    QVERIFY(!model.Take(-1));
    model.Clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.RoomIDToRoomName(1), QString());
}

// Starts a QCoreApplication only, so the test needs no display; a widget or pixmap must not be
// used in this program.
QTEST_GUILESS_MAIN(TstRoomsRules)
#include "tst_rooms_rules.moc"
