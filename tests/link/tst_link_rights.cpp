// The rights both the client's windows and the server's refusals apply: whom a room member sees
// and may address, staff, room and module lists, VIP-only contact and id comparison.

#include "link/uUserRights.h"

#include <QtTest>

// Checks the shared rights rules as plain function calls, without a server or window. The larger
// tables pair a _data slot, which streams rows, with a slot of the same name that fetches each row
// by column name and compares the result. Roles are built from a user type and an assists flag,
// and RoomRole derives that flag from a bar-separated list, so the list tests below support the
// room table. The slots share no state and can run in any order.
class TestLinkRights : public QObject {
    Q_OBJECT

private slots:
    // Assistance counts for advisers only: the server lets only experts and advisers assist, and
    // experts see everyone anyway.
    void roomRule_data() {
        using namespace usertype;
        // QFETCH finds a column by its name and type, so a column renamed or retyped here must
        // change in roomRule() too.
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("fromAssists");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("toAssists");
        QTest::addColumn<bool>("sees");
        QTest::addColumn<bool>("mayAddress");
        // Takes its arguments in column order, because the row is streamed by position. Swapping
        // the two last flags would still compile, as both are bool.
        const auto row = [](const char* name, int from, bool fromAssists, int to, bool toAssists,
                            bool sees, bool mayAddress) {
            QTest::newRow(name) << from << fromAssists << to << toAssists << sees << mayAddress;
        };
        row("customer, customer", Customer, false, Customer, false, false, false);
        // Addressing is wider than seeing: a customer sees nobody, yet may write to an expert,
        // service or an administrator.
        row("customer, expert", Customer, false, Expert, false, false, true);
        row("customer, service", Customer, false, Service, false, false, true);
        row("customer, administrator", Customer, false, Admin, false, false, true);
        // Only the target's assists flag separates this row from the next: a plain adviser can't
        // be addressed by a customer, an assisting one can.
        row("customer, adviser", Customer, false, Adviser, false, false, false);
        row("customer, assisting adviser", Customer, false, Adviser, true, false, true);
        // Being on the assistant list does nothing for a customer, neither as target here nor as
        // sender in the next row.
        row("customer, listed customer", Customer, false, Customer, true, false, false);
        row("listed customer, customer", Customer, true, Customer, false, false, false);
        // 5 is used as a type outside the known ones. As a target it is treated like a customer,
        // as a sender it gets no rights.
        row("customer, unknown type", Customer, false, 5, false, false, false);
        row("adviser, customer", Adviser, false, Customer, false, false, false);
        row("adviser, expert", Adviser, false, Expert, false, false, true);
        row("adviser, adviser", Adviser, false, Adviser, false, false, false);
        row("adviser, assisting adviser", Adviser, false, Adviser, true, false, true);
        // Whoever sees the whole room may also address everyone in it, even the unknown type in
        // the next row.
        row("assisting adviser, customer", Adviser, true, Customer, false, true, true);
        row("assisting adviser, unknown type", Adviser, true, 5, false, true, true);
        row("expert, customer", Expert, false, Customer, false, true, true);
        row("expert, adviser", Expert, false, Adviser, false, true, true);
        row("service, customer", Service, false, Customer, false, true, true);
        row("administrator, customer", Admin, false, Customer, false, true, true);
        // An unknown or missing sender type fails closed: it may not even address the staff a
        // customer can reach, and the assists flag doesn't help it.
        row("unknown type, expert", 5, false, Expert, false, false, false);
        row("no type, administrator", 0, false, Admin, false, false, false);
        row("listed unknown type, customer", 5, true, Customer, false, false, false);
    }
    void roomRule() {
        QFETCH(int, from);
        QFETCH(bool, fromAssists);
        QFETCH(int, to);
        QFETCH(bool, toAssists);
        QFETCH(bool, sees);
        QFETCH(bool, mayAddress);
        const TRoomRole me{from, fromAssists};
        QCOMPARE(SeesWholeRoom(me), sees);
        // The target's role is built in place from type and flag, in the same field order as the
        // sender's above.
        QCOMPARE(MayAddress(me, {to, toAssists}), mayAddress);
    }

    // The assists flag comes from looking the user id up in the list, ignoring case: gw01 matches
    // GW01, while gw02 has no entry.
    void roomRoleReadsTheAssistantList() {
        const QString list = QStringLiteral("|GW01|zj02|");
        QVERIFY(RoomRole(usertype::Adviser, QStringLiteral("gw01"), list).Assists);
        QVERIFY(!RoomRole(usertype::Adviser, QStringLiteral("gw02"), list).Assists);
        // An expert who is also on the list stays an expert; the list sets the flag and doesn't
        // change the type.
        QCOMPARE(RoomRole(usertype::Expert, QStringLiteral("zj02"), list).UserType,
                 usertype::Expert);
        // The list starts and ends with a bar, so splitting it gives empty members. An empty user
        // id must not match one of those and become an assistant.
        QVERIFY(!RoomRole(usertype::Adviser, QString(), list).Assists);
    }

    // Members are whole pieces between bars, compared without regard to case.
    void inBarList_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("found");
        QTest::newRow("member") << "ab|Cd|"
                                << "cd" << true;
        QTest::newRow("first, capitals") << "ab|cd|"
                                         << "AB" << true;
        // A leading bar only adds an empty first piece, so both spellings of a list give the same
        // answer.
        QTest::newRow("editor's form") << "|ab|cd|"
                                       << "cd" << true;
        QTest::newRow("part of a member") << "abc|"
                                          << "ab" << false;
        // Nothing is trimmed: the member here is "ab" with a trailing blank, which differs from
        // "ab".
        QTest::newRow("blanks stay part of a member") << "ab |cd|"
                                                      << "ab" << false;
        // The two bars enclose an empty member, and still an empty item is not found.
        QTest::newRow("empty item") << "ab||"
                                    << "" << false;
        QTest::newRow("empty list") << ""
                                    << "ab" << false;
    }
    void inBarList() {
        QFETCH(QString, list);
        QFETCH(QString, item);
        QFETCH(bool, found);
        QCOMPARE(InBarList(list, item), found);
    }

    // Module lists follow other rules than bar lists: commas and blanks both separate, and double
    // quotes hold an item together.
    void moduleList_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("in");
        QTest::newRow("21 in 0,1,21") << "21"
                                      << "0,1,21" << true;
        QTest::newRow("2 not in 0,21") << "2"
                                       << "0,21" << false;
        QTest::newRow("case") << "cu"
                              << "CU,al" << true;
        QTest::newRow("blank separates") << "8"
                                         << "0 8" << true;
        // Comma and blank together count as one separator, so the second item is 80 without a
        // blank in front.
        QTest::newRow("blank after a comma") << "80"
                                             << "0, 80" << true;
        // Inside quotes the blank belongs to the item. The list holds "0 8" and 9, so 8 alone is
        // absent and the next row finds the whole item.
        QTest::newRow("quotes group") << "8"
                                      << "\"0 8\",9" << false;
        QTest::newRow("quoted item") << "0 8"
                                     << "\"0 8\",9" << true;
        QTest::newRow("empty list") << "0"
                                    << "" << false;
        QTest::newRow("prefix is no match") << "2"
                                            << "20,21" << false;
    }
    void moduleList() {
        QFETCH(QString, code);
        QFETCH(QString, list);
        QFETCH(bool, in);
        QCOMPARE(InModuleList(code, list), in);
    }

    // Both accepted lists hold 88 as a whole item. The refused one has 880 and 8, which a search
    // for mere text would wrongly accept.
    void phoneMessagesNeedTheirModule() {
        QVERIFY(MaySendPhoneMessages(QStringLiteral("0,21,88")));
        QVERIFY(MaySendPhoneMessages(QStringLiteral("0 88")));
        QVERIFY(!MaySendPhoneMessages(QStringLiteral("0,880,8")));
        QVERIFY(!MaySendPhoneMessages(QString()));
    }

    void staffAndVip() {
        using namespace usertype;
        QVERIFY(IsStaffAdmin(Service) && IsStaffAdmin(Admin));
        QVERIFY(!IsStaffAdmin(Customer) && !IsStaffAdmin(Expert) && !IsStaffAdmin(Adviser));
        // Type 0, a user without a type, must not pass as staff.
        QVERIFY(!IsStaffAdmin(0));
        // The VIP condition depends on both ends: it applies to customers and advisers, and only
        // when they turn to an expert.
        QVERIFY(NeedsVipToReach(Customer, Expert) && NeedsVipToReach(Adviser, Expert));
        QVERIFY(!NeedsVipToReach(Customer, Adviser) && !NeedsVipToReach(Customer, Service));
        QVERIFY(!NeedsVipToReach(Expert, Expert) && !NeedsVipToReach(Service, Expert));
    }

    // Ids differ only by more than case; a trailing blank or a dropped zero makes another id.
    void sameId() {
        QVERIFY(SameId(QStringLiteral("KH01"), QStringLiteral("kh01")));
        QVERIFY(!SameId(QStringLiteral("kh01"), QStringLiteral("kh01 ")));
        QVERIFY(!SameId(QStringLiteral("kh01"), QStringLiteral("kh1")));
        // Two empty ids count as equal, so code that needs a real user must rule out the empty id
        // itself.
        QVERIFY(SameId(QString(), QString()));
    }
};

QTEST_GUILESS_MAIN(TestLinkRights)
#include "tst_link_rights.moc"
