/*
 * Hands batches of room history to a single database worker and counts what is done under `FLock`,
 * so other threads can poll Progress or block in WaitFor.
 */
#include "uHistoryWriter.h"

#include "shell/KestLogUnit.h"
#include "uRoomStore.h"

#include <algorithm>

THistoryWriter::THistoryWriter(const TServerSettings& settings)
    : FWorker(settings, 1) {}

// Defined here because deleting `FStore` needs the complete TRoomStore.
THistoryWriter::~THistoryWriter() = default;

void THistoryWriter::Write(QList<TRoomItem> items, QList<int> keeps) {
    FWorker.Post(
        [this, items = std::move(items), keeps = std::move(keeps)](TServerDatabase& db, bool ok) {
            qint64 newest = 0;
            if (ok) {
                // Created by the first job that has a connection, then reused for later batches.
                if (!FStore)
                    FStore = std::make_unique<TRoomStore>(db);
                const QList<qint64> ids = FStore->AddHistory(items, keeps);
                newest = ids.isEmpty() ? 0 : *std::max_element(ids.begin(), ids.end());
            } else {
                WriteLog(QStringLiteral("THistoryWriter"),
                         QStringLiteral("%1 history items of rooms not stored").arg(items.size()));
            }
            {
                std::lock_guard<std::mutex> guard(FLock);
                // A batch that could not be stored counts too, or WaitFor would never return;
                // `FLastId` stays as it was, since `newest` is then 0.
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

void THistoryWriter::WaitFor(qint64 count) {
    std::unique_lock<std::mutex> guard(FLock);
    FDone.wait(guard, [&] { return FWritten >= count; });
}
