// Storage failures: the database on a small tmpfs that fills up while members talk (every room
// message is stored once space is back, or its sender was told; none is relayed unstored), and
// a database that cannot be written refused at start-up.

#include "TestServer.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "shell/uPathInfo.h"

#include <QFile>
#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace protocol;

namespace {

// Compared with the notice character by character, so it has to change together with the server's
// text.
const QString StorageFull = QStringLiteral("服务器存储空间不足，消息未能保存，请稍后再试");

// A tmpfs of `megabytes` on a fresh folder, gone with the object.
class TSmallDisk {
public:
    // Mounting needs privileges; a failure is only remembered here, and the tests ask Mounted()
    // and skip.
    explicit TSmallDisk(int megabytes) {
        const QByteArray options = "size=" + QByteArray::number(megabytes) + "m";
        FMounted = ::mount("tmpfs", QFile::encodeName(FDir.path()).constData(), "tmpfs", 0,
                           options.constData()) == 0;
    }
    ~TSmallDisk() {
        // MNT_DETACH takes the mount away at once even if a file on it is still open. This body
        // runs before FDir is destroyed, so the folder is no longer a mount point when it is
        // removed.
        if (FMounted)
            ::umount2(QFile::encodeName(FDir.path()).constData(), MNT_DETACH);
    }
    bool Mounted() const { return FMounted; }
    QString Path(const QString& name) const { return FDir.filePath(name); }
    // Changes the existing mount in place, so the files on it stay.
    bool SetReadOnly(bool readOnly) {
        return ::mount("tmpfs", QFile::encodeName(FDir.path()).constData(), "tmpfs",
                       MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
    }
    // Writes a file until the disk takes no more.
    void Fill() {
        // Each chunk is flushed, so a full disk shows up at once instead of hiding in QFile's
        // buffer. The file stays in place and keeps the space taken until Free() removes it.
        QFile filler(Path(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray chunk(4096, 'f');
        while (filler.write(chunk) == chunk.size() && filler.flush()) {
        }
    }
    void Free() { QFile::remove(Path(QStringLiteral("filler"))); }

private:
    QTemporaryDir FDir;
    bool FMounted = false;
};

// Catches what is written to stderr meanwhile, in a pipe rather than a file: the disk may be
// full. What the pipe cannot hold is dropped, never waited for.
class TStderrCapture {
public:
    // Flushed first so that text buffered earlier still goes to the real stderr and not into the
    // pipe.
    TStderrCapture() {
        std::fflush(stderr);
        // Without a pipe FSaved stays -1, and Stop() then returns an empty text and leaves stderr
        // alone.
        if (::pipe(FPipe) != 0)
            return;
        ::fcntl(FPipe[0], F_SETPIPE_SZ, 1 << 20);
        ::fcntl(FPipe[1], F_SETFL, O_NONBLOCK);
        ::fcntl(FPipe[0], F_SETFL, O_NONBLOCK);
        // Keeps the real stderr for Stop() and doubles as the mark that capturing is on. Nobody
        // reads the pipe until Stop(), so its write end must not block: the server runs in this
        // process and would hang once the 1 MiB is full.
        FSaved = ::dup(2);
        ::dup2(FPipe[1], 2);
    }
    ~TStderrCapture() { Stop(); }
    // May be called more than once: the first call restores stderr and drains the pipe, later
    // ones, the destructor's included, just return the same text.
    QByteArray Stop() {
        if (FSaved >= 0) {
            std::fflush(stderr);
            ::dup2(FSaved, 2);
            ::close(FSaved);
            FSaved = -1;
            ::close(FPipe[1]);
            char buffer[4096];
            // Ends at 0 or -1 alike; the read end does not block either, so an empty pipe cannot
            // stall the test.
            for (ssize_t n; (n = ::read(FPipe[0], buffer, sizeof buffer)) > 0;)
                FText.append(buffer, n);
            ::close(FPipe[0]);
        }
        return FText;
    }

private:
    int FPipe[2] = {-1, -1};
    int FSaved = -1;
    QByteArray FText;
};

// The number is padded to four digits, so message 7 starts with "n0007" and the tag is five
// characters long up to 9999. The 2000 characters after it use up the space quickly.
QString RoomMessage(int n) {
    return wire::TJsonWriter()
        .Add("roomid", 1)
        .Add("content", QStringLiteral("n%1 ").arg(n, 4, 10, QLatin1Char('0')) +
                            QString(2000, QLatin1Char('x')))
        .Text();
}

// Reduces each message to its tag, the part before the first blank, so order and gaps can be
// compared as plain lists.
QStringList Contents(const QList<QJsonObject>& packets) {
    QStringList out;
    for (const QJsonObject& p : packets)
        out << wire::Str(p, QLatin1String("content")).section(QLatin1Char(' '), 0, 0);
    return out;
}

} // namespace

// Each slot mounts its own small disk and declares it before the server or process that uses it,
// so the disk outlives its user.
class TServerStorageTest : public QObject {
    Q_OBJECT

private slots:
    void fullDiskRefusesUntilSpaceIsBack() {
        TSmallDisk disk(8);
        if (!disk.Mounted())
            QSKIP("mounting a tmpfs is not permitted here (needs root)");
        TTestServer server([&](TServerSettings& s) {
            // The test sends messages far faster than a person would, so the flood limits must not
            // be what refuses them.
            NoFloodLimits(s);
            s.DatabaseFile = disk.Path(QStringLiteral("chat.db"));
            // A short queue brings the refusal soon after the database stops taking messages. The
            // replay count of 200 is the same 200 used in the check of the late member below.
            s.HistoryQueueItems = 8;
            s.ReplayCount = 200;
        });
        SetPathInfoBinPath(disk.Path(QString())); // the log on the disk that fills up
        TRawClient sender(server.Port()), member(server.Port());
        QVERIFY(sender.JoinRoom(QStringLiteral("zj01"), 1));
        QVERIFY(member.JoinRoom(QStringLiteral("kh01"), 1));

        TStderrCapture stderrText;
        disk.Fill();
        // The database's files have some room left inside them: talk until it is used up.
        int sent = 0;
        // Sync() after each message makes sure its notice has been counted before the next one
        // goes out, so the loop stops exactly at the first refused message. The limit of 3000 ends
        // the loop if no refusal comes.
        while (sender.Count(SEND_NOTICE) == 0 && sent < 3000) {
            sender.Send(SEND_MES, RoomMessage(++sent));
            QVERIFY(sender.Sync());
        }
        QCOMPARE(sender.Count(SEND_NOTICE), 1);
        // With a first refusal at message 25, messages 1 to 24 must have been relayed and 25 to 28
        // must not.
        const int refusedFrom = sent;
        for (int i = 0; i < 3; ++i)
            sender.Send(SEND_MES, RoomMessage(++sent));
        QVERIFY(sender.Sync());
        // Lets everything relayed so far arrive before the member's list is read.
        QVERIFY(member.Sync());
        const QList<QJsonObject> notices = sender.Received(SEND_NOTICE);
        QCOMPARE(notices.size(), 1); // once in the spell
        QCOMPARE(wire::Int(notices[0], QLatin1String("noticetype")), 99);
        QCOMPARE(wire::Str(notices[0], QLatin1String("content")), StorageFull);
        // Relayed: everything before the refusal, in order, and nothing after it.
        QStringList relayed = Contents(member.Received(SEND_MES));
        QStringList expected;
        for (int n = 1; n < refusedFrom; ++n)
            expected << QStringLiteral("n%1").arg(n, 4, 10, QLatin1Char('0'));
        QCOMPARE(relayed, expected);

        // Replay holds what waits in memory, in order.
        TRawClient late(server.Port());
        // Joins while the disk is still full, so messages not yet in the database can only come
        // from memory.
        QVERIFY(late.JoinRoom(QStringLiteral("kh02"), 1));
        QVERIFY(late.Sync());
        // Only the last 200 are replayed: of 250 expected ones mid(50) remains, and with 200 or
        // fewer the whole list.
        QCOMPARE(Contents(late.Received(SEND_MES)), expected.mid(qMax(0, expected.size() - 200)));

        disk.Free();
        const QString stored =
            QStringLiteral("SELECT substr(Content, 1, 5) FROM vx_room_history WHERE Content LIKE "
                           "'n%' ORDER BY ID");
        // The waiting messages are written some time after space returns, hence the polling for up
        // to 20 seconds. Sorting by ID shows that they were stored in the order they were sent.
        QTRY_COMPARE_WITH_TIMEOUT(server.Dump(stored), expected.join(QLatin1Char('\n')), 20000);
        // Space is back: relayed and stored again, and no further notice.
        member.Clear();
        sender.Send(SEND_MES, RoomMessage(++sent));
        // The member's packets were cleared just before, so this can only be met by the new
        // message.
        QVERIFY(member.Wait(SEND_MES));
        QVERIFY(sender.Sync());
        QCOMPARE(sender.Count(SEND_NOTICE), 1);
        // The refused numbers stay missing for good: in the example above n0024 is followed by
        // n0029.
        expected << QStringLiteral("n%1").arg(sent, 4, 10, QLatin1Char('0'));
        QCOMPARE(server.Dump(stored), expected.join(QLatin1Char('\n')));

        // Why, on stderr and, once it could be written, in the log on the same disk.
        const QByteArray said = stderrText.Stop();
        QVERIFY2(said.contains("the database refuses room history"), said.constData());
        QVERIFY2(said.contains("room messages are refused"), said.constData());
        // The path follows from the folder set at the start, so this log lies on the disk that was
        // full.
        QFile log(PathInfo().LogFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        QVERIFY(logged.contains("the database refuses room history"));
        QVERIFY(logged.contains("room history is stored again"));
    }

    void refusedRecordsAreTold_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("inner");
        // noticetype is left out when it is 0, as the kick and blacklist requests don't carry it.
        auto j = [](int roomId, const char* key, const QString& value, int noticeType = 0) {
            wire::TJsonWriter w;
            w.Add("roomid", roomId).Add(key, value);
            if (noticeType)
                w.Add("noticetype", noticeType);
            return w.Text();
        };
        QTest::newRow("room notice")
            << "zj01" << int(SEND_NOTICE) << j(1, "content", QStringLiteral("今日提示"), 2);
        // Room -1 stands in the request where no single room is meant; this row's user joins
        // without entering a room.
        QTest::newRow("department notice")
            << "kf01" << int(SEND_NOTICE) << j(-1, "content", QStringLiteral("部门公告"), 3);
        QTest::newRow("kick") << "zj01" << int(KICK_USER)
                              << j(1, "userid", QStringLiteral("kh02|"));
        QTest::newRow("blacklist")
            << "zj01" << int(CHANGE_BACK_LIST) << j(1, "backlist", QStringLiteral("|kh01|"));
    }

    void refusedRecordsAreTold() {
        QFETCH(QString, user);
        QFETCH(int, code);
        QFETCH(QString, inner);
        TSmallDisk disk(8);
        if (!disk.Mounted())
            QSKIP("mounting a tmpfs is not permitted here (needs root)");
        TTestServer server(
            [&](TServerSettings& s) { s.DatabaseFile = disk.Path(QStringLiteral("chat.db")); });
        TRawClient client(server.Port());
        QVERIFY(user == QLatin1String("kf01") ? client.Join(user) : client.JoinRoom(user, 1));
        TStderrCapture stderrText;
        // Filled only after the client is in, so that nothing written during login or joining can
        // be what fails.
        disk.Fill();
        client.Send(code, inner);
        QVERIFY(client.Sync());
        QStringList told;
        for (const QJsonObject& n : client.Received(SEND_NOTICE))
            if (wire::Int(n, QLatin1String("noticetype")) == 99)
                told << wire::Str(n, QLatin1String("content"));
        // Exactly one notice is expected; notices of types other than 99 were passed over above.
        QCOMPARE(told, QStringList{QStringLiteral("服务器未能保存，请稍后再试")});
        const QByteArray said = stderrText.Stop();
        QVERIFY2(said.contains("not stored: the database refused it"), said.constData());
    }

    void unwritableDatabaseIsRefusedAtStartUp() {
        TSmallDisk disk(8);
        if (!disk.Mounted())
            QSKIP("mounting a tmpfs is not permitted here (needs root)");
        const QString chatd = qEnvironmentVariable("VX_BIN_DIR") + QStringLiteral("/vornex-chatd");
        const QString db = disk.Path(QStringLiteral("chat.db"));
        // Waits until the process ends or the time is up, so the same call serves both cases:
        // still running after 3 seconds, or ended within 10.
        auto run = [&](const QStringList& extra, int waitMs) {
            auto p = std::make_unique<QProcess>();
            p->start(chatd, QStringList{QStringLiteral("--db"), db, QStringLiteral("--listen"),
                                        QStringLiteral("127.0.0.1:0")} +
                                extra);
            p->waitForFinished(waitMs);
            return p;
        };
        {
            auto made = run({QStringLiteral("--init-db")}, 3000);
            QCOMPARE(made->state(), QProcess::Running); // it started: the database works
            // The process must be gone before the next step: Linux refuses to remount read-only
            // while a file on the disk is open for writing.
            made->kill();
            made->waitForFinished();
        }
        QVERIFY(disk.SetReadOnly(true));
        // Started without --init-db, since the database made by the first run is there and only
        // writing to it has become impossible.
        auto refused = run({}, 10000);
        QCOMPARE(refused->state(), QProcess::NotRunning);
        QVERIFY(refused->exitCode() != 0);
        const QByteArray said = refused->readAllStandardError();
        QVERIFY2(said.contains("cannot be written"), said.constData());
        // The message must name the file, so that an operator can tell which path to look at.
        QVERIFY2(said.contains(QFile::encodeName(db)), said.constData());
        QVERIFY(disk.SetReadOnly(false));
    }
};

QTEST_GUILESS_MAIN(TServerStorageTest)
#include "tst_server_storage.moc"
