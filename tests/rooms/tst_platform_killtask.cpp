// Ending programs by their executable over /proc, on child processes of a copied executable.

#include "platform/uKillTask.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Starts children of a private executable copy and checks that KillTask ends those matched by
// name, path or link, and returns how many it ended. The copy is made once in initTestCase, and
// Run launches it. The matches test expects both children ended or neither, depending on its row.
// Between tests, cleanup kills and reaps what is left, since a surviving child would raise the
// next count.
class TstPlatformKillTask : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString FProgram; // a copy of sleep under a name nobody else runs
    std::vector<std::unique_ptr<QProcess>> FChildren;

    QProcess* Run() {
        auto child = std::make_unique<QProcess>();
        child->start(FProgram, {QStringLiteral("60")});
        if (!child->waitForStarted())
            return nullptr;
        // The vector owns the child; the returned pointer stays valid until cleanup clears the
        // vector, since growing it moves the unique_ptr and not the QProcess.
        FChildren.push_back(std::move(child));
        return FChildren.back().get();
    }
    static bool Ended(QProcess* Child) {
        // QProcess reports CrashExit for a child ended by a signal; a sleep that simply ran out
        // would give NormalExit.
        return Child->waitForFinished(3000) && Child->exitStatus() == QProcess::CrashExit;
    }

private slots:
    void initTestCase() {
        FProgram =
            FDir.filePath(QStringLiteral("KillMe%1.exe").arg(QCoreApplication::applicationPid()));
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), FProgram));
        QFile::setPermissions(FProgram, QFile::ReadOwner | QFile::ExeOwner);
    }

    void cleanup() {
        for (auto& child : FChildren)
            if (child->state() != QProcess::NotRunning) {
                child->kill();
                child->waitForFinished();
            }
        FChildren.clear();
    }

    void matches_data() {
        QTest::addColumn<QString>("name"); // %1: the program's path
        QTest::addColumn<int>("ended");
        const QString file = QStringLiteral("KillMe%1.exe").arg(QCoreApplication::applicationPid());
        QTest::newRow("file name") << file << 2;
        QTest::newRow("file name in another case") << file.toUpper() << 2;
        QTest::newRow("full path") << "%1" << 2;
        QTest::newRow("full path in another case") << "%1:upper" << 2;
        QTest::newRow("link to the program") << "%1:link" << 2;
        // Dropping the last four characters turns KillMe123.exe into KillMe123, which must match
        // nothing.
        QTest::newRow("part of the name") << file.chopped(4) << 0;
        QTest::newRow("another folder") << "/usr/" + file << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void matches() {
        QFETCH(QString, name);
        QFETCH(int, ended);
        if (name == QLatin1String("%1"))
            name = FProgram;
        else if (name == QLatin1String("%1:upper"))
            name = FProgram.toUpper();
        else if (name == QLatin1String("%1:link")) {
            name = FDir.filePath(QStringLiteral("link.exe"));
            // QFile::link does not replace an existing file.
            QFile::remove(name);
            QVERIFY(QFile::link(FProgram, name));
        }
        QProcess* first = Run();
        QProcess* second = Run();
        QVERIFY(first && second);
        QCOMPARE(KillTask(name), ended);
        if (ended) {
            QVERIFY(Ended(first));
            QVERIFY(Ended(second));
        } else {
            // A signal could take effect late, so the child gets 200 ms in which it must not
            // finish.
            QVERIFY(!first->waitForFinished(200));
            QCOMPARE(second->state(), QProcess::Running);
        }
    }

    void neverEndsOwnProcess() {
        QCOMPARE(KillTask(QCoreApplication::applicationFilePath()), 0);
        QCOMPARE(KillTask(QFileInfo(QCoreApplication::applicationFilePath()).fileName()), 0);
    }
};

QTEST_GUILESS_MAIN(TstPlatformKillTask)
#include "tst_platform_killtask.moc"
