#pragma once

// The latest announcement of each department: customer service sends it to the department's
// online users, and everyone of that department who logs in later gets it with the login answer.

#include <QString>

class TServerDatabase;

class TDeptNoticeStore {
public:
    explicit TDeptNoticeStore(TServerDatabase& db)
        : FDb(db) {}

    // Replaces the department's announcement.
    bool Save(const QString& deptId, const QString& content, const QString& sentBy);
    // The department's announcement, or `fallback` when it has none (or no department).
    QString Latest(const QString& deptId, const QString& fallback);

private:
    TServerDatabase& FDb;
};
