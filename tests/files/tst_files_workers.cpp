// The transfer workers against real servers on loopback: pyftpdlib for uploads, the chat server's
// HTTP publisher for downloads.

#include "FtpTestServer.h"
#include "WorkerRecorder.h"
#include "files/uDownFileThread.h"
#include "files/uFtpClientThread.h"
#include "net/uHttpPublisher.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the upload and download threads to completion and checks two results: the notifications a
// recorder collected, in order, and the files left on disk. An upload test starts a
// TFtpTestServer, lets TUploadRun configure and start a worker, spins the event loop until the
// worker object is gone, and then compares. The download test queues four tasks on one
// TDownFileThread and uses the failing ones as markers for how far the queue had got. The recorder
// must outlive the worker that reports to it, so it is declared first or the worker sits in an
// inner scope.
const QString SaveName = QStringLiteral("0123456789abcdef0123456789abcdef.jpg");

// Opening with WriteOnly truncates, so an existing file of that name is replaced. The path is
// returned even when the file could not be opened.
QString WriteFile(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes) {
    const QString path = Dir.filePath(Name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(Bytes);
    return path;
}

// A started upload worker; the recorder notes whether the worker was still running when each
// notification was handled.
struct TUploadRun {
    // The worker holds this recorder's address and the notice handler captures the run itself, so
    // a run must stay in place until Ended() is true.
    TWorkerRecorder Recorder;
    QList<bool> RunningAtNotice;
    // Nothing here deletes the worker. The QPointer turns null when the object is destroyed, and
    // that is what the tests wait for.
    QPointer<TFtpClientThread> Worker;

    void Start(const TFtpTestServer& Server, TUploadType Type, const QString& File,
               const QString& Save, const QString& UserID) {
        auto* w = new TFtpClientThread;
        w->FileName = File;
        w->RootDir = QStringLiteral("/");
        w->Host = QStringLiteral("127.0.0.1");
        w->Port = Server.Port();
        w->UserName = QString::fromLatin1(TFtpTestServer::User);
        w->UserPwd = QString::fromLatin1(TFtpTestServer::Password);
        w->SaveName = Save;
        w->UploadType = Type;
        // The room and file numbers differ, so upload() can tell from a notification's Value which
        // one was reported.
        w->RoomID = 7;
        w->FileID = 42;
        w->UserID = UserID;
        w->StoredPauseMs = 0;
        w->SetRecHandle(&Recorder);
        Worker = w;
        // Installed before the thread starts so that the first notification is seen too. The null
        // check comes first because the worker may already be destroyed when a notice is handled.
        Recorder.OnNotice = [this](const TRecordedNotice&) {
            RunningAtNotice << (Worker && Worker->isRunning());
        };
        // Starting comes last: the fields above are plain members that the new thread may read at
        // once.
        w->start();
    }

    // Also true before Start() has been called, so it says something only after that.
    bool Ended() const { return Worker.isNull(); }

    // The progress notices are dropped so the rest can be compared as an exact sequence; their
    // relative order is kept.
    QList<int> WithoutProgress() const {
        QList<int> out = Recorder.Messages();
        out.removeAll(WM_UploadProgress);
        return out;
    }
};

} // namespace

class TestFilesWorkers : public QObject {
    Q_OBJECT

private slots:
    void upload_data();
    void upload();
    void refusedNames_data();
    void refusedNames();
    void progressRisesToFull();
    void downloadsInOrder();

private:
    QTemporaryDir FLocal;
};

// Each row gives the server mode, the upload and the exact notices expected once progress is
// removed. A repeated begin, stored or failed notice therefore breaks a row.
void TestFilesWorkers::upload_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("picturesFolder");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("messages");
    QTest::addColumn<QString>("stored"); // path on the server, empty when nothing is stored

    const QByteArray some(2000, 'x');
    const QString images = QStringLiteral("images/") + SaveName;
    QTest::newRow("room picture") << "normal" << int(UT_RoomImg) << true << some
                                  << QList<int>{WM_UploadBegin, WM_RoomImageStored} << images;
    QTest::newRow("passive refused, active stores once")
        << "nopassive" << int(UT_ImImg) << true << some
        << QList<int>{WM_UploadBegin, WM_ImImageStored} << images;
    QTest::newRow("shared file creates its folders")
        << "normal" << int(UT_ShareFile) << false << some
        << QList<int>{WM_UploadBegin, WM_ShareFileStored}
        << QStringLiteral("ShareFiles/kh01/") + SaveName;
    QTest::newRow("three failures report once")
        << "readonly" << int(UT_ShareFile) << false << some
        << QList<int>{WM_UploadBegin, WM_UploadFailed} << QString();
    // The counterpart of the shared file row: there the missing folders are made, here a missing
    // images folder ends in failure.
    QTest::newRow("pictures folder is not created")
        << "normal" << int(UT_RoomImg) << false << some
        << QList<int>{WM_UploadBegin, WM_UploadFailed} << QString();
}

void TestFilesWorkers::upload() {
    QFETCH(QString, mode);
    QFETCH(int, type);
    QFETCH(bool, picturesFolder);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, messages);
    QFETCH(QString, stored);

    TFtpTestServer server(mode);
    QVERIFY(server.Port() > 0);
    if (picturesFolder)
        QVERIFY(QDir(server.Root()).mkdir(QStringLiteral("images")));
    TUploadRun run;
    run.Start(server, TUploadType(type), WriteFile(FLocal, QStringLiteral("local.jpg"), bytes),
              SaveName, QStringLiteral("kh01"));
    // The macro runs the event loop while it polls, which lets notices posted to this thread be
    // handled during the wait.
    QTRY_VERIFY_WITH_TIMEOUT(run.Ended(), 60000);
    // One more pass picks up events still queued when the worker object went away.
    QCoreApplication::processEvents();

    QCOMPARE(run.WithoutProgress(), messages);
    // A failed upload must leave neither possible target behind. Returning here keeps the checks
    // on the stored notice away from rows that have none.
    if (stored.isEmpty()) {
        QVERIFY(!server.Exists(QStringLiteral("images/") + SaveName));
        QVERIFY(!server.Exists(QStringLiteral("ShareFiles/kh01/") + SaveName));
        return;
    }
    QCOMPARE(server.Read(stored), bytes);
    // The message comparison has shown that the list is not empty, so last() is valid.
    const TRecordedNotice last = run.Recorder.Got.last();
    QCOMPARE(last.FileName, SaveName);
    // Value depends on the type: 7, the RoomID, for a room picture, 42, the FileID, for a shared
    // file, and 0 for UT_ImImg.
    QCOMPARE(last.Value, type == UT_RoomImg ? 7 : type == UT_ShareFile ? 42 : 0);
    QCOMPARE(last.UserID, type == UT_ImImg ? QStringLiteral("kh01") : QString());
    // The worker waits while the window handles the stored notification.
    QVERIFY(run.RunningAtNotice.last());
}

// Each row spoils one thing, the save name or the owner, because both become part of the path on
// the server.
void TestFilesWorkers::refusedNames_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("user");
    QTest::newRow("save name leaves the folder") << int(UT_RoomImg) << "../x.jpg"
                                                 << "";
    QTest::newRow("save name not a digest") << int(UT_ShareFile) << "report.pdf"
                                            << "kh01";
    // toUpper() changes the extension as well, giving a name that ends in .JPG.
    QTest::newRow("upper-case digest") << int(UT_RoomImg) << SaveName.toUpper() << "";
    QTest::newRow("owner leaves the folder") << int(UT_ShareFile) << SaveName << "../kh01";
    QTest::newRow("owner with a separator") << int(UT_ShareFile) << SaveName << "a/b";
}

void TestFilesWorkers::refusedNames() {
    QFETCH(int, type);
    QFETCH(QString, save);
    QFETCH(QString, user);
    TFtpTestServer server;
    QVERIFY(server.Port() > 0);
    // With the folder present, a picture row can't fail merely because images is missing, as it
    // does in upload().
    QVERIFY(QDir(server.Root()).mkdir(QStringLiteral("images")));
    TUploadRun run;
    run.Start(server, TUploadType(type), WriteFile(FLocal, QStringLiteral("refused.jpg"), "data"),
              save, user);
    QTRY_VERIFY_WITH_TIMEOUT(run.Ended(), 30000);
    QCoreApplication::processEvents();
    // This compares the unfiltered list, so a refused name must not produce even one progress
    // notice.
    QCOMPARE(run.Recorder.Messages(), (QList<int>{WM_UploadBegin, WM_UploadFailed}));
    // The root may hold only images. That catches a ShareFiles folder made too early, and also
    // "../x.jpg", which taken from images would land in the root.
    QCOMPARE(QDir(server.Root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("images")});
    QVERIFY(QDir(server.Root() + QStringLiteral("/images")).isEmpty());
}

// Two uploads run at the same time against one server, each with its own recorder, owner and save
// name, so their notices and files can't mix.
void TestFilesWorkers::progressRisesToFull() {
    TFtpTestServer server;
    QVERIFY(server.Port() > 0);
    TUploadRun big;
    big.Start(server, UT_ShareFile,
              WriteFile(FLocal, QStringLiteral("big.bin"), QByteArray(3 << 20, 'b')), SaveName,
              QStringLiteral("kh01"));
    TUploadRun empty;
    empty.Start(server, UT_ShareFile, WriteFile(FLocal, QStringLiteral("empty.bin"), {}),
                QStringLiteral("fedcba9876543210fedcba9876543210.bin"), QStringLiteral("kh02"));
    QTRY_VERIFY_WITH_TIMEOUT(big.Ended() && empty.Ended(), 60000);
    QCoreApplication::processEvents();

    QList<qint64> percents;
    for (const auto& n : big.Recorder.Got)
        if (n.Message == WM_UploadProgress)
            percents << n.Value;
    QVERIFY(!percents.isEmpty());
    QCOMPARE(percents.last(), 100);
    // Equal neighbours pass this check; only a step backwards fails it.
    QVERIFY(std::is_sorted(percents.begin(), percents.end()));
    QVERIFY(percents.first() > 0);
    // An empty file announces no byte count, so it reports no progress.
    QCOMPARE(empty.Recorder.Messages(), (QList<int>{WM_UploadBegin, WM_ShareFileStored}));
    QVERIFY(server.Exists(QStringLiteral("ShareFiles/kh02/fedcba9876543210fedcba9876543210.bin")));
}

void TestFilesWorkers::downloadsInOrder() {
    QTemporaryDir published;
    QVERIFY(QDir(published.path()).mkpath(QStringLiteral("ShareFiles/kh01")));
    const QByteArray first(1 << 20, 'a');
    const QByteArray second("second file");
    WriteFile(published, QStringLiteral("ShareFiles/kh01/a.bin"), first);
    WriteFile(published, QStringLiteral("ShareFiles/kh01/b.txt"), second);
    THttpPublisher http(published.path(), QString(), {});
    QString error;
    // Port 0 lets the system choose a free port, so the base address below can be built only after
    // Start() has succeeded.
    QVERIFY2(http.Start(QStringLiteral("127.0.0.1"), 0, &error), qPrintable(error));
    const QString base = QStringLiteral("http://127.0.0.1:%1/ShareFiles/kh01/").arg(http.Port());

    QTemporaryDir target;
    const QString a = target.filePath(QStringLiteral("a.bin"));
    const QString b = target.filePath(QStringLiteral("b.txt"));
    const QString missing1 = target.filePath(QStringLiteral("missing1"));
    const QString missing2 = target.filePath(QStringLiteral("missing2"));
    WriteFile(target, QStringLiteral("missing2"), "kept");
    // The target exists with other content, so finding the second file's bytes there later proves
    // that a good download overwrites.
    WriteFile(target, QStringLiteral("b.txt"), "replaced");

    // An unreadable or absent file gives an empty array, which equals neither expected content.
    auto read = [](const QString& Path) {
        QFile f(Path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Each failure is handled after the task before it was written: the tasks ran in order.
    TWorkerRecorder recorder;
    QStringList failures;
    // Notes what was on disk at the moment of each failure. With a.bin complete and b.txt still
    // holding its old text, the entry reads "missing1 after a".
    recorder.OnNotice = [&](const TRecordedNotice& n) {
        if (n.Message == WM_DownFailed)
            failures << QFileInfo(n.FileName).fileName() + (read(a) == first ? " after a" : "") +
                            (read(b) == second ? " after b" : "");
    };
    {
        // The inner scope destroys the worker before the recorder and the local variables that the
        // handler refers to.
        TDownFileThread worker(&recorder);
        worker.start();
        worker.AddTask({base + QStringLiteral("a.bin"), a});
        worker.AddTask({base + QStringLiteral("gone.bin"), missing1});
        worker.AddTask({base + QStringLiteral("b.txt"), b});
        worker.AddTask({base + QStringLiteral("../../etc/passwd"), missing2});
        // The last task is one that fails, so the second failure means all four have been dealt
        // with.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.Count(WM_DownFailed), 2, 30000);
        QCOMPARE(worker.PendingCount(), 0);
    }
    QCOMPARE(failures.size(), 2);
    // Only the start is fixed: the worker may already have written b.txt when the first failure is
    // handled, which adds " after b".
    QVERIFY(failures[0].startsWith(QStringLiteral("missing1 after a")));
    QCOMPARE(failures[1], QStringLiteral("missing2 after a after b"));
    // A failed fetch writes nothing, not even over an existing file.
    QVERIFY(!QFile::exists(missing1));
    QCOMPARE(read(missing2), QByteArray("kept"));
    // The three are a.bin, b.txt and the untouched missing2, so no partial or temporary file is
    // left over.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files).size(), 3);
    QList<qint64> percents;
    for (const auto& n : recorder.Got)
        if (n.Message == WM_DownProgress)
            percents << n.Value;
    QVERIFY(percents.contains(100));
}

QTEST_GUILESS_MAIN(TestFilesWorkers)
#include "tst_files_workers.moc"
