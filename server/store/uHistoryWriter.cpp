/*
 * Stores batches of room history on a worker thread and reports how far it has come. Write posts
 * one job per batch, and the job calls Store again and again, sleeping on FDone in between, until
 * the batch is in or the writer is being destroyed. FLock guards the counters and flags that the
 * job shares with Progress, WaitFor and the destructor.
 */
#include "store/uHistoryWriter.h"

#include "shell/KestLogUnit.h"
#include "store/uRoomStore.h"

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>

namespace {

const QString Source = QStringLiteral("THistoryWriter");

} // namespace

THistoryWriter::THistoryWriter(const TServerSettings& settings)
    : FWorker(settings, 1) {}

THistoryWriter::~THistoryWriter() {
    {
        // Set under the lock, so a job about to sleep before a retry either sees the flag or gets
        // the wake-up.
        std::lock_guard<std::mutex> guard(FLock);
        FStopping = true;
    }
    FDone.notify_all();
}

// `items` must not be empty, as the maximum of the ids is dereferenced.
qint64 THistoryWriter::Store(TServerDatabase& db, bool ok, const QList<THistoryItem>& items,
                             const QList<int>& keeps) {
    if (!ok)
        return 0;
    if (!FStore)
        FStore = std::make_unique<TRoomStore>(db);
    const QList<qint64> ids = FStore->AddHistory(items, keeps);
    return ids.contains(0) ? 0 : *std::max_element(ids.begin(), ids.end());
}

void THistoryWriter::Write(QList<THistoryItem> items, QList<int> keeps) {
    FWorker.Post([this, items = std::move(items), keeps = std::move(keeps)](TServerDatabase& db,
                                                                            bool ok) {
        qint64 newest = 0;
        int waitMs = FirstRetryMs;
        QElapsedTimer refused;
        while ((newest = Store(db, ok, items, keeps)) == 0) {
            std::unique_lock<std::mutex> guard(FLock);
            if (!refused.isValid()) {
                refused.start();
                FRefused = true;
                FDone.notify_all(); // Settle gives up waiting
                // Once a spell, on stderr too: the log may sit on the very disk that is full.
                WriteAlert(Source, QStringLiteral("the database refuses room history: %1 "
                                                  "items wait in memory and are tried again")
                                       .arg(items.size()));
            }
            if (FStopping) {
                WriteAlert(Source, QStringLiteral("%1 history items of rooms not stored: the "
                                                  "database still refuses them at shutdown")
                                       .arg(items.size()));
                break;
            }
            // Releases FLock during the sleep, so Progress and WaitFor can get in. The waits run
            // 100, 200, 400, 800, 1600, 3200 and then 5000 ms.
            FDone.wait_for(guard, std::chrono::milliseconds(waitMs), [this] { return FStopping; });
            waitMs = std::min(waitMs * 2, LongestRetryMs);
        }
        if (newest && refused.isValid())
            WriteAlert(Source, QStringLiteral("room history is stored again after %1 s")
                                   .arg(refused.elapsed() / 1000));
        {
            std::lock_guard<std::mutex> guard(FLock);
            FRefused = false;
            // A batch given up counts too, so the total keeps step with what was handed over; its
            // `newest` of 0 leaves FLastId alone.
            FWritten += items.size();
            FLastId = std::max(FLastId, newest);
        }
        FDone.notify_all();
    });
}

std::pair<qint64, qint64> THistoryWriter::Progress() {
    std::lock_guard<std::mutex> guard(FLock);
    return {FWritten, FLastId};
}

bool THistoryWriter::WaitFor(qint64 count) {
    std::unique_lock<std::mutex> guard(FLock);
    FDone.wait(guard, [&] { return FWritten >= count || FRefused; });
    return FWritten >= count;
}
