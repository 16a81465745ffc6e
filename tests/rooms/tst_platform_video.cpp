// The video-teaching client layer: the parameter text, the program setting, the 3026 handshake
// against a tiny client on the local socket, and starting and ending a stand-in program.

#include "platform/uVideoClient.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A window handle no other test process uses.
quint64 UniqueHandle(int N) {
    // With process id 4321, N = 3 gives 432103. N has to stay below 100, or the numbers would run
    // into those of the next process id.
    return quint64(QCoreApplication::applicationPid()) * 100 + quint64(N);
}

QMap<QString, QString> ReadRecord(const QString& FileName) {
    QFile file(FileName);
    QMap<QString, QString> values;
    if (!file.open(QIODevice::ReadOnly))
        return values;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (const qsizetype at = line.indexOf(QLatin1Char('=')); at > 0)
            values.insert(line.left(at), line.mid(at + 1));
    return values;
}

// Running and not a zombie.
bool Alive(const QString& Pid) {
    QFile stat(QStringLiteral("/proc/") + Pid + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The state letter follows the bracketed command name, and that name may itself contain a
    // bracket, so the search runs from the end: in "12 (a) b) S 1" the letter two places after the
    // last bracket is S.
    return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

} // namespace

// The tests build on each other: parameter text, configured program, handshake over a bare socket,
// and last a whole Start with a real child process. Tests that listen or start a client use
// different UniqueHandle numbers, so their server names don't meet.
class TstPlatformVideo : public QObject {
    Q_OBJECT
    QTemporaryDir FBin;

    void SetProgram(const QString& Program) {
        TIniFile(PathInfo().ConfigFile())
            .WriteString(QStringLiteral("Site"), QStringLiteral("VideoClient"), Program);
    }

private slots:
    void initTestCase() { SetPathInfoBinPath(FBin.path()); }
    // A stand-in left running by a failed check.
    void cleanup() { KillVideoClient(); }

    void params_data() {
        QTest::addColumn<bool>("teacher");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("text");
        // The flag goes out as -1 for a teacher and 0 for a viewer, and the blanks around the
        // nickname are dropped.
        QTest::newRow("teacher") << true << " 王老师 "
                                 << "10.0.0.5|6789|zj01|王老师|-1|4194307|4194305";
        QTest::newRow("viewer") << false << "kh"
                                << "10.0.0.5|6789|zj01|kh|0|4194307|4194305";
        // Bars separate the fields, so a bar kept in the nickname would turn seven fields into
        // eight; a|b goes out as ab.
        QTest::newRow("bar left out of a field") << false << "a|b"
                                                 << "10.0.0.5|6789|zj01|ab|0|4194307|4194305";
    }

    void params() {
        QFETCH(bool, teacher);
        QFETCH(QString, nick);
        QFETCH(QString, text);
        const TVideoClientParams p{
            QStringLiteral("10.0.0.5"), QStringLiteral("zj01"), nick, teacher, 4194307, 4194305};
        QCOMPARE(BuildVideoClientParams(p), text);
    }

    void programSetting_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("program"); // relative: in the bin folder
        QTest::newRow("default") << ""
                                 << "Qelvo.exe";
        QTest::newRow("name") << " video.sh "
                              << "video.sh";
        QTest::newRow("path") << "/opt/video/run"
                              << "/opt/video/run";
    }

    void programSetting() {
        QFETCH(QString, setting);
        QFETCH(QString, program);
        SetProgram(setting);
        // A setting that begins with a slash is used as it stands; other names, the default
        // included, are looked up in the bin folder.
        QCOMPARE(VideoClientProgram(),
                 program.startsWith(QLatin1Char('/')) ? program : FBin.filePath(program));
    }

    void handshake_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<quint64>("handle"); // 0: no answer
        QTest::addColumn<bool>("closed");
        QTest::newRow("hello") << QByteArray("3026 0 777\n") << quint64(777) << false;
        // Five lines have to pass without effect: a foreign word, a missing handle, a zero handle,
        // another leading number and a handle that is not a number. The sixth counts, and its
        // carriage return must not spoil the 55.
        QTest::newRow("after other lines")
            << QByteArray("hello\n3026 0\n3026 0 0\n1234 0 5\n3026 0 x\n3026 0 55\r\n")
            << quint64(55) << false;
        QTest::newRow("no handle") << QByteArray("3026 0 0\n") << quint64(0) << false;
        // Must stay unanswered while its newline is missing. The later write in handshake starts
        // with a newline for this case; without it the two would run together as 3026 0 93026 0
        // 42.
        QTest::newRow("line not ended yet") << QByteArray("3026 0 9") << quint64(0) << false;
        QTest::newRow("overlong line") << QByteArray(100, '3') << quint64(0) << true;
        // The length limit applies to a finished line too, and the valid hello behind it must go
        // unheard because the connection is dropped.
        QTest::newRow("overlong ended line") << QByteArray(80, '3') + "\n3026 0 9\n"
                                             << quint64(0) << true;
    }

    void handshake() {
        QFETCH(QByteArray, sent);
        QFETCH(quint64, handle);
        QFETCH(bool, closed);
        TVideoClient client;
        QList<quint64> heard;
        client.OnHandshake = [&](quint64 h) { heard.append(h); };
        QVERIFY(client.Listen(UniqueHandle(1)));
        QCOMPARE(client.ServerName(), VideoHandshakeName(UniqueHandle(1)));
        QLocalSocket socket;
        socket.connectToServer(VideoHandshakeName(UniqueHandle(1)));
        QVERIFY(socket.waitForConnected(3000));
        socket.write(sent);
        if (closed) {
            QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
            QVERIFY(heard.isEmpty());
            return;
        }
        if (handle) {
            // QTRY_VERIFY keeps the event loop running while it polls, which signal-driven code in
            // this thread needs in order to react.
            QTRY_VERIFY(socket.canReadLine());
            QCOMPARE(socket.readLine(), QByteArray("3026 0 0\n"));
            QCOMPARE(heard, QList<quint64>{handle});
            QCOMPARE(client.ClientHandle(), handle);
        }
        // Whatever came before, a later hello on the same connection is answered once.
        socket.write("\n3026 0 42\n");
        QTRY_VERIFY(socket.canReadLine());
        QCOMPARE(socket.readLine(), QByteArray("3026 0 0\n"));
        QCOMPARE(heard.last(), quint64(42));
        // A second answer would show up as new data within these 100 ms.
        QVERIFY(!socket.waitForReadyRead(100));
    }

    void startFailureListensToNothing() {
        // Nothing creates this file, so the launch must fail, and Start must not leave its server
        // open behind it.
        SetProgram(FBin.filePath(QStringLiteral("missing.exe")));
        TVideoClient client;
        QVERIFY(!client.Start({QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("n"), false,
                               1, UniqueHandle(2)}));
        QVERIFY(!client.Listening());
    }

    void startRunsOneClientAtATime() {
        const QString program =
            FBin.filePath(QStringLiteral("Qelvo%1.exe").arg(QCoreApplication::applicationPid()));
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() +
                                QStringLiteral("/vx_fake_video_client"),
                            program));
        SetProgram(program);
        const QString record = program + QStringLiteral(".txt");

        TVideoClient first;
        QList<quint64> heard;
        first.OnHandshake = [&](quint64 h) { heard.append(h); };
        const TVideoClientParams params{QStringLiteral("127.0.0.1"),
                                        QStringLiteral("zj01"),
                                        QStringLiteral(" 王老师 "),
                                        true,
                                        99,
                                        UniqueHandle(3)};
        QVERIFY(first.Start(params));
        QVERIFY(first.Listening());
        // The answer entry shows that the handshake is through; looking for the file alone could
        // catch a record still being written.
        QTRY_VERIFY_WITH_TIMEOUT(ReadRecord(record).contains(QStringLiteral("answer")), 10000);
        QMap<QString, QString> seen = ReadRecord(record);
        QCOMPARE(seen.value(QStringLiteral("params")), BuildVideoClientParams(params));
        QCOMPARE(seen.value(QStringLiteral("answer")), QStringLiteral("3026 0 0"));
        QCOMPARE(heard, QList<quint64>{777});
        const QString firstPid = seen.value(QStringLiteral("pid"));
        QVERIFY(Alive(firstPid));

        // A second room's client ends the first one.
        QFile::remove(record);
        // With the old record removed first, an answer found below can come from the second client
        // only.
        TVideoClient second;
        QVERIFY(second.Start({QStringLiteral("127.0.0.1"), QStringLiteral("kh1"),
                              QStringLiteral("kh"), false, 98, UniqueHandle(4)}));
        QTRY_VERIFY(!Alive(firstPid));
        QTRY_VERIFY_WITH_TIMEOUT(ReadRecord(record).contains(QStringLiteral("answer")), 10000);
        const QString secondPid = ReadRecord(record).value(QStringLiteral("pid"));
        QCOMPARE(second.ClientHandle(), quint64(777));

        // Stop has to do both: close the handshake server at once and end the program, whose exit
        // may take a moment and is therefore polled.
        second.Stop();
        QVERIFY(!second.Listening());
        QTRY_VERIFY(!Alive(secondPid));
    }
};

QTEST_GUILESS_MAIN(TstPlatformVideo)
#include "tst_platform_video.moc"
