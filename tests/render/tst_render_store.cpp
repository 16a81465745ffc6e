/*
 * Checks that messages and orders saved through TDataManage reach the user's SQLite database, and
 * that THistoryPager counts, pages and clears them by kind. Each test names its user with
 * SetUserID before it saves or reads, then compares what comes back through a pager or through a
 * query on the store's own connection. A new temporary directory is set as the bin path before
 * each test function, so no test sees another's records.
 */
#include "link/DataUnit.h"
#include "render/uDataManage.h"
#include "render/uHistoryPager.h"
#include "shell/uPathInfo.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The nickname differs from the user name, so a mix-up of the two columns shows. Room and
// department keep their defaults for person-to-person messages.
TMessageItem Message(const QString& from, const QString& to, const QString& time,
                     const QString& content, int room = 0, const QString& dept = QString()) {
    TMessageItem m;
    m.FromUser = from;
    m.ToUser = to;
    m.CreateDate = time;
    m.Content = content;
    m.RoomID = room;
    m.Deptid = dept;
    m.FromNickName = from + "-nick";
    m.FontString = QStringLiteral("{\"name\":\"宋体\"}");
    return m;
}

// Time(1) gives "2024-03-01 10:01:00". The padding keeps text order equal to time order, so
// minutes must stay within 0 to 59.
QString Time(int minute) {
    return QStringLiteral("2024-03-01 10:%1:00").arg(minute, 2, 10, QLatin1Char('0'));
}

// Keeps the order of the records, so comparing the lists checks sorting as well as content.
QStringList Contents(const QList<THistoryRecord>& records) {
    QStringList out;
    for (const THistoryRecord& r : records)
        out << r.Content;
    return out;
}

// A person-to-person history is chosen by the two users, so room and department stay unset.
THistoryPager Conversation(TDataManage& store, const QString& from, const QString& to) {
    THistoryPager pager(store);
    pager.HistoryType = HT_ImMes;
    pager.FromUser = from;
    pager.ToUser = to;
    return pager;
}

// Gives an empty string when there is no log yet, so counting entries in it yields 0.
QString LogText() {
    QFile f(PathInfo().LogFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

} // namespace

class TestRenderStore : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. The new directory exists before the
    // assignment deletes the previous one with its databases, and the path must be set after that.
    void init() {
        FBin = std::make_unique<QTemporaryDir>();
        QVERIFY(FBin->isValid());
        SetPathInfoBinPath(FBin->path());
    }

    void savesEveryKindWithDatabaseIds() {
        TDataManage store;
        store.SetUserID(QStringLiteral("me"));
        QVERIFY(store.SaveIMMessage(Message("me", "peer", Time(1), "im")));
        TMessageItem room = Message("exp", QString(), Time(2), "pub", 7, "d1");
        QVERIFY(store.SaveRoomMessage(room));
        // Saving the same item again must add a second row, as the database gives out the IDs.
        QVERIFY(store.SaveRoomMessage(room));
        TOrderItem order;
        order.RoomID = 7;
        order.Deptid = "d1";
        order.FromUser = "exp";
        order.CreateDate = Time(3);
        order.Content = "buy";
        order.HideString = "IF1403|B";
        order.FontString = "{}";
        order.FromNickName = "E";
        QVERIFY(store.SaveRoomOrder(order));

        QSqlQuery q(store.GetAdoCon());
        QVERIFY(q.exec("SELECT ID, FromUser, ToUser, CreateTime, Content, font, FromNickName "
                       "FROM T_ImMessages"));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), QStringLiteral("me"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("peer"));
        QCOMPARE(q.value(3).toString(), Time(1));
        QCOMPARE(q.value(5).toString(), QStringLiteral("{\"name\":\"宋体\"}"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("me-nick"));
        QVERIFY(q.exec("SELECT ID, ToUser, RoomID, DeptID FROM T_RoomMessages ORDER BY ID"));
        QVERIFY(q.next());
        const int first = q.value(0).toInt();
        QCOMPARE(q.value(1).toString(), QString(""));
        // A NULL column would also read as an empty string, so the comparison above cannot tell
        // them apart. The null QString passed as recipient must be stored as empty text.
        QVERIFY(!q.value(1).isNull());
        QCOMPARE(q.value(2).toInt(), 7);
        QVERIFY(q.next());
        QVERIFY(q.value(0).toInt() > first);
        QVERIFY(q.exec("SELECT RoomID, UserID, DeptID, ContentCode, Content FROM T_OrderHistory"));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), QStringLiteral("exp"));
        // HideString is stored in the ContentCode column, as FromUser is in UserID.
        QCOMPARE(q.value(3).toString(), QStringLiteral("IF1403|B"));
        QVERIFY(q.exec("PRAGMA journal_mode"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
    }

    void hostileContentIsStoredUnchanged() {
        TDataManage store;
        store.SetUserID(QStringLiteral("me"));
        // The quote and bracket would end an SQL literal if the text were pasted into the
        // statement, and the tail makes it over 200000 characters long. The user name also has a
        // quote, which tests the pager's selection too.
        const QString content = "x'); DROP TABLE T_ImMessages; --<div " + QString(200000, u'a');
        QVERIFY(store.SaveIMMessage(Message("me", "p'eer", Time(1), content)));
        THistoryPager pager = Conversation(store, "me", "p'eer");
        QCOMPARE(Contents(pager.LoadPage(1)), QStringList{content});
    }

    // The inner block destroys the first store before the second one opens the same user's file. A
    // count of 1 shows that the file was reused, not replaced.
    void existingCopyIsKept() {
        {
            TDataManage store;
            store.SetUserID(QStringLiteral("me"));
            QVERIFY(store.SaveIMMessage(Message("me", "peer", Time(1), "kept")));
        }
        TDataManage again;
        again.SetUserID(QStringLiteral("me"));
        THistoryPager pager = Conversation(again, "me", "peer");
        QCOMPARE(pager.DataCount(), 1);
    }

    void newUserGetsTheTemplate() {
        {
            // The block ends this store before the copy. In WAL mode new rows can sit in a side
            // file until the last connection closes, and the copied file would lack them.
            TDataManage maker;
            maker.SetUserID(QStringLiteral("maker"));
            QVERIFY(maker.SaveIMMessage(Message("a", "b", Time(1), "from template")));
        }
        QVERIFY(
            QFile::copy(PathInfo().GetUserRecordDataFile("maker"), PathInfo().RecordDataFile()));
        TDataManage store;
        // This user has no file yet, so the copy at RecordDataFile must serve as the start. The
        // copy therefore has to be in place before this call.
        store.SetUserID(QStringLiteral("fresh"));
        THistoryPager pager = Conversation(store, "a", "b");
        QCOMPARE(Contents(pager.LoadPage(1)), QStringList{"from template"});
    }

    void unusableFileLeavesTheCallerWorking_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QByteArray>("garbage");
        // The explicit length keeps the NULs; without it the array would end after "DB".
        QTest::newRow("not a database") << "me" << QByteArray("Standard Jet DB\0\0\0garbage", 24);
        // With no garbage, no file is prepared and the comparison of bytes at the end is skipped.
        QTest::newRow("no user folder") << "../me" << QByteArray();
    }
    void unusableFileLeavesTheCallerWorking() {
        QFETCH(QString, user);
        QFETCH(QByteArray, garbage);
        // The file must be there before SetUserID, and leaving the block closes it and flushes the
        // bytes.
        if (!garbage.isEmpty()) {
            QFile f(PathInfo().GetUserRecordDataFile(user));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(garbage);
        }
        TDataManage store;
        store.SetUserID(user);
        QVERIFY(!store.SaveIMMessage(Message("me", "p", Time(1), "x")));
        QVERIFY(!store.SaveRoomMessage(Message("me", "", Time(1), "x", 1, "d")));
        QVERIFY(!store.SaveRoomOrder(TOrderItem()));
        const QString log = LogText();
        // Each failed save returns false and logs once under its own name, so a second entry would
        // fail as well.
        QCOMPARE(log.count("[SaveIMMessage]:"), 1);
        QCOMPARE(log.count("[SaveRoomMessage]:"), 1);
        QCOMPARE(log.count("[SaveRoomOrder]:"), 1);
        THistoryPager pager(store);
        // On an unusable store the pager reports an empty history.
        QCOMPARE(pager.DataCount(), 0);
        QVERIFY(pager.LoadPage(1).isEmpty());
        if (!garbage.isEmpty()) {
            QFile f(PathInfo().GetUserRecordDataFile(user));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // A file that cannot be opened as a database must keep its bytes; the store may not
            // replace it.
            QCOMPARE(f.readAll(), garbage);
        }
    }

    void twentyFiveRecordsInThreePages() {
        TDataManage store;
        store.SetUserID(QStringLiteral("me"));
        // Records 0..24, the last three sharing one time stamp: ties go by ID.
        for (int i = 0; i < 25; ++i)
            QVERIFY(store.SaveRoomMessage(
                Message("exp", QString(), Time(std::min(i, 22)), QString::number(i), 3, "d")));
        // Both strangers are newer than the 25 records. If the room or department were ignored,
        // they would raise the count and appear on page 1.
        QVERIFY(store.SaveRoomMessage(Message("exp", QString(), Time(30), "other room", 4, "d")));
        QVERIFY(store.SaveRoomMessage(Message("exp", QString(), Time(30), "other dept", 3, "e")));
        THistoryPager pager(store);
        pager.HistoryType = HT_PubMes;
        pager.RoomID = 3;
        pager.DeptID = "d";
        QCOMPARE(pager.DataCount(), 25);
        // 25 records at ten a page make pages of 10, 10 and 5.
        QCOMPARE(pager.PageCount(), 3);
        auto range = [](int from, int to) {
            QStringList out;
            for (int i = from; i <= to; ++i)
                out << QString::number(i);
            return out;
        };
        // Page 1 holds the newest ten, yet within a page the oldest comes first. Records 22, 23
        // and 24 share minute 22, so their order rests on the ID.
        QCOMPARE(Contents(pager.LoadPage(1)), range(15, 24));
        QCOMPARE(Contents(pager.LoadPage(2)), range(5, 14));
        QCOMPARE(Contents(pager.LoadPage(3)), range(0, 4));
        QVERIFY(pager.LoadPage(4).isEmpty());
        // Pages count from 1, so 0 and 4 both lie outside and give an empty list.
        QVERIFY(pager.LoadPage(0).isEmpty());
        const THistoryRecord r = pager.LoadPage(3).first();
        QCOMPARE(r.FromNickName, QStringLiteral("exp-nick"));
        QCOMPARE(r.Font, QStringLiteral("{\"name\":\"宋体\"}"));
        QCOMPARE(r.CreateTime, Time(0));
    }

    void clearingOneKindLeavesTheOthers() {
        TDataManage store;
        store.SetUserID(QStringLiteral("me"));
        QVERIFY(store.SaveRoomMessage(Message("exp", "", Time(1), "public", 3, "d")));
        QVERIFY(store.SaveRoomMessage(Message("me", "exp", Time(2), "mine to exp", 3, "d")));
        // "ME" must match the user "me", so names are compared without regard to case.
        QVERIFY(store.SaveRoomMessage(Message("exp", "ME", Time(3), "exp to me", 3, "d")));
        // This has a recipient but does not involve "me", so it belongs to neither the public nor
        // the private history.
        QVERIFY(store.SaveRoomMessage(Message("bob", "exp", Time(4), "bob to exp", 3, "d")));
        QVERIFY(store.SaveRoomMessage(Message("me", "exp", Time(5), "other room", 9, "d")));
        TOrderItem order;
        order.RoomID = 3;
        order.Deptid = "d";
        order.CreateDate = Time(6);
        order.Content = "order";
        QVERIFY(store.SaveRoomOrder(order));

        THistoryPager pub(store), alone(store), orders(store);
        for (THistoryPager* p : {&pub, &alone, &orders}) {
            p->RoomID = 3;
            p->DeptID = "d";
            // Set on all three, yet the public history still returns a message from "exp": the
            // sender limits just the private kind here.
            p->FromUser = "me";
        }
        pub.HistoryType = HT_PubMes;
        alone.HistoryType = HT_AloneMes;
        orders.HistoryType = HT_ZhiLin;
        QCOMPARE(Contents(pub.LoadPage(1)), QStringList{"public"});
        QCOMPARE(Contents(alone.LoadPage(1)), (QStringList{"mine to exp", "exp to me"}));
        QCOMPARE(Contents(orders.LoadPage(1)), QStringList{"order"});

        // Clearing uses the same selection as reading. Of five room messages this removes two and
        // the public clear one more, which leaves the two counted at the end.
        QVERIFY(alone.Clear());
        QCOMPARE(alone.DataCount(), 0);
        QCOMPARE(pub.DataCount(), 1);
        QCOMPARE(orders.DataCount(), 1);
        QVERIFY(pub.Clear());
        QCOMPARE(pub.DataCount(), 0);
        QCOMPARE(orders.DataCount(), 1);
        QSqlQuery q(store.GetAdoCon());
        QVERIFY(q.exec("SELECT COUNT(*) FROM T_RoomMessages"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2); // bob's message and the other room's
    }

    void conversationInBothDirections() {
        TDataManage store;
        store.SetUserID(QStringLiteral("me"));
        QVERIFY(store.SaveIMMessage(Message("me", "peer", Time(1), "to peer")));
        // The capital P checks that the other side's name is matched regardless of case, too.
        QVERIFY(store.SaveIMMessage(Message("Peer", "me", Time(2), "from peer")));
        QVERIFY(store.SaveIMMessage(Message("me", "other", Time(3), "to other")));
        QVERIFY(store.SaveIMMessage(Message("other", "peer", Time(4), "between others")));
        THistoryPager pager = Conversation(store, "me", "peer");
        QCOMPARE(Contents(pager.LoadPage(1)), (QStringList{"to peer", "from peer"}));
        QVERIFY(pager.Clear());
        QCOMPARE(pager.DataCount(), 0);
        // Changing a field of a used pager takes effect on the next load; nothing from the earlier
        // selection may linger.
        pager.ToUser = "other";
        QCOMPARE(Contents(pager.LoadPage(1)), QStringList{"to other"});
        QSqlQuery q(store.GetAdoCon());
        QVERIFY(q.exec("SELECT COUNT(*) FROM T_ImMessages"));
        QVERIFY(q.next());
        // Two of the four messages were cleared. The one to "other" and the one between the other
        // two users remain.
        QCOMPARE(q.value(0).toInt(), 2);
    }

    void emptySelection() {
        TDataManage store;
        store.SetUserID(QStringLiteral("me"));
        THistoryPager pager(store);
        QCOMPARE(pager.DataCount(), 0);
        // No records means no pages, not one empty page.
        QCOMPARE(pager.PageCount(), 0);
        QVERIFY(pager.LoadPage(1).isEmpty());
    }

private:
    // A pointer, so that init can swap in a new directory for each test.
    std::unique_ptr<QTemporaryDir> FBin;
};

QTEST_GUILESS_MAIN(TestRenderStore)
#include "tst_render_store.moc"
