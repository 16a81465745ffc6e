#pragma once

// A lock-protected list of open windows keyed by a user id (one conversation window per peer,
// one file-share window per user). Entries are guarded pointers, so a window destroyed without
// deregistering drops out by itself. Searches run newest first and ignore letter case.

#include "link/uUserRights.h"

#include <QMutexLocker>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>
#include <algorithm>
#include <functional>
#include <vector>

template <typename T> class TWindowRegistry {
public:
    T* Find(const QString& UserID) const {
        QMutexLocker lock(&FLock);
        for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
            if (it->Window && SameId(it->UserID, UserID))
                return it->Window.data();
        return nullptr;
    }

    // The registered window for the user, made by `Create` and registered when there is none.
    T* FindOrAdd(const QString& UserID, const std::function<T*()>& Create) {
        QMutexLocker lock(&FLock);
        if (T* found = Find(UserID))
            return found;
        T* window = Create ? Create() : nullptr;
        if (window)
            FItems.push_back({UserID, window});
        return window;
    }

    void Add(const QString& UserID, T* Window) {
        QMutexLocker lock(&FLock);
        FItems.push_back({UserID, Window});
    }

    void Remove(const T* Window) {
        QMutexLocker lock(&FLock);
        FItems.erase(
            std::remove_if(FItems.begin(), FItems.end(),
                           [&](const TEntry& e) { return !e.Window || e.Window == Window; }),
            FItems.end());
    }

    // The windows still open, oldest first.
    std::vector<T*> Windows() const {
        QMutexLocker lock(&FLock);
        std::vector<T*> windows;
        for (const TEntry& e : FItems)
            if (e.Window)
                windows.push_back(e.Window.data());
        return windows;
    }

    int Count() const {
        QMutexLocker lock(&FLock);
        return int(std::count_if(FItems.begin(), FItems.end(),
                                 [](const TEntry& e) { return !e.Window.isNull(); }));
    }

private:
    struct TEntry {
        QString UserID;
        QPointer<T> Window;
    };
    mutable QRecursiveMutex FLock;
    std::vector<TEntry> FItems;
};
