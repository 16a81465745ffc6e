#pragma once

// The local message store: one SQLite file per user (the user's "Data.mdb"), written by the
// user-interface thread only. A user's file is made from the installation's template when there
// is one, otherwise created empty; an existing file is kept and only brought to the current
// schema. A store that cannot be opened leaves the caller working: saves fail with a log entry
// and reads find nothing.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class TMessageItem;
class TOrderItem;

class TDataManage {
public:
    TDataManage();
    ~TDataManage();
    TDataManage(const TDataManage&) = delete;
    TDataManage& operator=(const TDataManage&) = delete;

    // Selects the user's file (set at login, before anything is saved); closes another user's.
    void SetUserID(const QString& UserID);
    QString UserID() const { return FUserID; }

    // The connection, opened first when it is closed. Not open when the file cannot be used.
    QSqlDatabase GetAdoCon();

    bool SaveIMMessage(const TMessageItem& Item);
    bool SaveRoomMessage(const TMessageItem& Item);
    bool SaveRoomOrder(const TOrderItem& Item);

    // Text columns are NOT NULL: unset text is bound as empty text.
    static QVariant TextValue(const QString& Text);

private:
    bool Open();
    bool UpgradeSchema();
    bool Insert(const char* Source, const char* Statement, const QVariantList& Values);

    QString FUserID;
    QString FConnectionName;
    QSqlDatabase FAdoCon;
};
