#pragma once

// The statements of the customer window for one logged-in user: the visible customers, the
// conditions of its search controls, the totals bar, owner candidates, customer accounts without a
// record, deletion, reassignment and the follow-up report. Every typed value is bound.

#include "shell/uSqlDialect.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

struct TLoginValues;
class QSqlQuery;

// The search controls of the customer window; -1 (or empty text) adds no condition.
struct TCustomerSearch {
    QString BOperId;      // "人员"
    QString CustText;     // "客户": name, mobile, account or QQ number begins with it
    int State = -1;       // "跟踪", "开户", "理财", "VIP"
    int TradeMethod = -1; // "短线", "波段", "趋势", "综合"
    QString Goods;        // goods code list
    int DateType = -1; // "注册日期", "开户日期", "上线日期", "VIP开始日期", "VIP截止日期",
                       // "上次登录日期"
    QDate Start;
    QDate End;
    QString Money1;      // "资金量" left box, as typed
    QString Money2;      // right box
    QString Compare;     // "之间", "大于", "小于", "等于"; anything else adds nothing
    int IfTrade = -1;    // "亏", "盈"
    int IfStock = -1;    // "否", "是"; the empty item (2) adds nothing
    int MarketType = -1; // "鱼苗" … "服务鱼"
    QString DeptId;      // department selector
};

// The totals bar over the rows of the current list statement.
struct TCustomerTotals {
    int Count = 0;   // "记录条数"
    QVariant Moneys; // "资金量合计"; null when there are no rows
    int Trade = 0;   // "盈亏状况": rows with state_trade 1
    int Vornex = 0;  // "Vornex防火墙": rows with state_vornex 0
    int Track = 0;   // "跟踪数": rows without an opening date
    int Opened = 0;  // "开户数"
};

class TCustomerQuery {
public:
    TCustomerQuery(const TLoginValues& User, TSqlDialect Dialect);

    // Replaces the conditions of the last search; false with a message (nothing changed) when a
    // money box the comparison uses does not hold a whole number.
    bool Search(const TCustomerSearch& Search, QString* Message);
    // The list statement: the base query (visibility) and the last search, in the list order.
    TSqlText ListSql() const;
    // One row: count, sum of Moneys, and the four counts of TCustomerTotals.
    TSqlText TotalsSql() const;
    static TCustomerTotals ReadTotals(QSqlQuery& Result);

    // Follow-ups of the visible customers, narrowed to an owner and a department when given.
    TSqlText TraceListSql(const QString& BOperId, const QString& DeptId) const;
    // Accounts that may own customers, as customer service and the super administrator pick them.
    TSqlText OwnerCandidatesSql() const;
    // Customer accounts of the user's department that have no customer record.
    TSqlText AccountsWithoutRecordSql() const;

    // Whether the user may add, delete and reassign customers and choose the owner.
    bool IsManager() const;

private:
    // The conditions of `Search`; the plan (owners first or customers first) picks the quicker
    // form of a condition. False with a message when a money box is not a whole number.
    bool BuildConditions(const TCustomerSearch& Search, bool OwnersFirst, TSqlText* Out,
                         QString* Message) const;
    TSqlText Conditions(bool OwnersFirst) const;

    const TLoginValues& FUser;
    TSqlDialect FDialect;
    TSqlText FBase;          // visibility
    TCustomerSearch FSearch; // the last search
};

// Statements that delete one customer record and then its follow-ups.
QList<TSqlText> DeleteCustomerSql(const QVariant& No);
TSqlText ReassignCustomerSql(const QVariant& No, const QString& BOperId);

// Background of a customer row as 0xRRGGBB; later rules win: stock investor, opened, profit.
std::optional<quint32> CustomerRowColor(const QVariant& IfStock, const QVariant& StateOpen,
                                        const QVariant& StateTrade);
