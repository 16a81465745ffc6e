#pragma once

// The statements of the expert window for one logged-in user: the expert list with its search
// conditions, the expert accounts without a record, deletion and the photo name. Every typed or
// read value is bound.

#include "backoffice/uSqlDialect.h"

#include <QString>
#include <QVariant>

struct TLoginValues;

// The search controls of the expert window; -1 (or empty text) adds no condition.
struct TExpertSearch {
    QString NickName;     // the account's OperName begins with it
    int TradeMethod = -1; // "短线", "波段", "趋势", "综合"
    QString Goods;        // goods code list
    QString DeptId;       // department selector (super administrator)
};

class TExpertQuery {
public:
    TExpertQuery(const TLoginValues& User, TSqlDialect Dialect);

    // The list: every expert record the user may see (one department unless super
    // administrator) with its account's nickname as `opername` (empty when no account of the
    // record's department has its id), narrowed by the last search; by department, newest first.
    TSqlText ListSql() const;
    void Search(const TExpertSearch& Search) { FSearch = Search; }

    // Expert accounts without an expert record, of the user's department (of every department
    // for the super administrator), by department and id; columns operid, opername, deptid.
    TSqlText AccountsWithoutRecordSql() const;

private:
    const TLoginValues& FUser;
    TSqlDialect FDialect;
    TExpertSearch FSearch;
};

TSqlText DeleteExpertSql(const QVariant& No);
TSqlText SetExpertPhotoSql(const QVariant& No, const QString& Photo);
