#pragma once

// The history viewer's selections over the local store, read ten records a page. Pages are
// numbered from 1; page 1 holds the ten newest records (newest by CreateTime, ties by ID).

#include <QList>
#include <QString>
#include <QVariantList>

class TDataManage;

enum THistoryType { HT_PubMes = 0, HT_AloneMes = 1, HT_ZhiLin = 2, HT_ImMes = 3 };

struct THistoryRecord {
    QString FromNickName;
    QString Content;
    QString Font;
    QString CreateTime;
};

class THistoryPager {
public:
    static constexpr int PageSize = 10;

    explicit THistoryPager(TDataManage& Store)
        : FStore(Store) {}

    QString DeptID;
    int RoomID = 0;
    QString FromUser;
    QString ToUser;
    THistoryType HistoryType = HT_PubMes;

    int DataCount() const;
    int PageCount() const;
    // The page's records in display order: the oldest of the page first. Empty when the page
    // does not exist or the store cannot be read.
    QList<THistoryRecord> LoadPage(int PageIndex) const;
    // Deletes every record of the current selection.
    bool Clear() const;

private:
    struct TSelection {
        QString Table;
        QString Where;
        QVariantList Values;
    };
    TSelection Selection() const;

    TDataManage& FStore;
};
