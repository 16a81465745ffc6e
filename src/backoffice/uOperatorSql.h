#pragma once

// The statements and rules of the account window for one logged-in user: the account list with
// its search, the type list, the checks before saving, deletion with the account's relations,
// the row-menu updates, the row colour and the account id's key filter. Every typed or read
// value is bound.

#include "shell/uSqlDialect.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

struct TLoginValues;

// The search controls of the account window; empty adds no condition.
struct TOperatorSearch {
    QString OperId;   // "用户账号": begins with it
    QString NickName; // "用户昵称": begins with it
    QString Mobile;   // "用户手机": begins with it
    QVariant Type;    // "用户类别": equals it
};

class TOperatorQuery {
public:
    TOperatorQuery(const TLoginValues& User, TSqlDialect Dialect);

    // Every account the user may see (the own department's, without super administrators,
    // unless the user is one) with `deptname`, `typename`, `custname` and `hascust` (1 when a
    // customer record points to the account), narrowed by the last search; newest first, then
    // by department and id.
    TSqlText ListSql() const;
    void Search(const TOperatorSearch& Search) { FSearch = Search; }
    // The user types the user may give: all for the super administrator, otherwise all but
    // the super administrator's.
    TSqlText TypesSql() const;

private:
    const TLoginValues& FUser;
    TSqlDialect FDialect;
    TSqlText FIniSql; // the base statement, without its order
    TOperatorSearch FSearch;
};

// One row when an account has the id.
TSqlText AccountExistsSql(const QString& OperId);
// Accounts other than `OwnId` with this mobile number.
TSqlText PhoneTakenSql(const QString& Mobile, const QString& OwnId);
// The account's relations as expert and as customer, then the account.
QList<TSqlText> DeleteAccountSql(const QString& OperId);
TSqlText SetPasswordSql(const QString& OperId, const QString& Stored);
TSqlText SetUseFlagSql(const QString& OperId, bool MayLogIn);
TSqlText SetVipSql(const QString& OperId, bool Vip);

// Background of an account row as 0xRRGGBB: customers without a customer record.
std::optional<quint32> AccountRowColor(const QVariant& Type, const QVariant& HasCustomer);

// Whether the account id box takes a key press: letters, digits and ".", Backspace, Enter, and
// Ctrl+C, Ctrl+V, Ctrl+X; keys that type nothing else; any other character is dropped.
bool AccountIdKeyAccepted(int Key, Qt::KeyboardModifiers Modifiers, const QString& Text);
