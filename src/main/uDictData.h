#pragma once

// The shared dictionary database of the installation (Data/Dict.mdb, an SQLite file built with
// the program), opened read-only: t_sysnotice (tips by kind) and t_goods (futures varieties).
// A missing or unreadable file reads as empty tables.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class TDictData {
public:
    explicit TDictData(const QString& FileName);
    ~TDictData();
    TDictData(const TDictData&) = delete;
    TDictData& operator=(const TDictData&) = delete;

    bool IsOpen() const { return FDb.isOpen(); }
    QSqlDatabase& Db() { return FDb; }

    // The Content of every t_sysnotice row of one kind, in table order.
    QStringList SysNotices(int PType);

private:
    QString FName;
    QSqlDatabase FDb;
};
