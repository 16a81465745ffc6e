#include "uHistoryWriter.h"

#include "shell/KestLogUnit.h"
#include "uRoomStore.h"
#include "uServerDatabase.h"

#include <algorithm>

THistoryWriter::THistoryWriter(const TServerSettings& settings)
    : FSettings(settings)
    , FThread([this] { Run(); }) {}

THistoryWriter::~THistoryWriter() {
    {
        std::lock_guard<std::mutex> guard(FLock);
        FStop = true;
    }
    FWake.notify_all();
    FThread.join();
}

void THistoryWriter::Write(QList<TRoomItem> items, QList<int> keeps) {
    {
        std::lock_guard<std::mutex> guard(FLock);
        FBatches.push_back({std::move(items), std::move(keeps)});
    }
    FWake.notify_one();
}

std::pair<qint64, qint64> THistoryWriter::Progress() {
    std::lock_guard<std::mutex> guard(FLock);
    return {FWritten, FLastId};
}

void THistoryWriter::WaitFor(qint64 count) {
    std::unique_lock<std::mutex> guard(FLock);
    FDone.wait(guard, [&] { return FWritten >= count; });
}

void THistoryWriter::Run() {
    TServerDatabase db;
    QString error;
    const bool ok = db.Open(FSettings, &error);
    if (!ok)
        WriteLog(QStringLiteral("THistoryWriter"), error);
    TRoomStore store(db);
    for (;;) {
        TBatch batch;
        {
            std::unique_lock<std::mutex> guard(FLock);
            FWake.wait(guard, [this] { return FStop || !FBatches.empty(); });
            if (FBatches.empty())
                return;
            batch = std::move(FBatches.front());
            FBatches.pop_front();
        }
        qint64 newest = 0;
        if (ok) {
            const QList<qint64> ids = store.AddHistory(batch.Items, batch.Keeps);
            newest = ids.isEmpty() ? 0 : *std::max_element(ids.begin(), ids.end());
        } else {
            WriteLog(
                QStringLiteral("THistoryWriter"),
                QStringLiteral("%1 history items of rooms not stored").arg(batch.Items.size()));
        }
        {
            std::lock_guard<std::mutex> guard(FLock);
            FWritten += batch.Items.size();
            FLastId = std::max(FLastId, newest);
        }
        FDone.notify_all();
    }
}
