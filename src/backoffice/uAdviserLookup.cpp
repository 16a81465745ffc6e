/*
 * Looks up a customer's adviser and turns the result into one line of text; the field names read
 * by AdviserText must match the aliases in AdviserSql.
 */
#include "backoffice/uAdviserLookup.h"

#include "backoffice/uCodeText.h"

#include <QSqlQuery>

TSqlText AdviserSql(const QString& CustomerId) {
    // The inner join returns no row when the owner has no t_operator record. A null amount is read
    // as 0.
    return {QStringLiteral("SELECT c.boperid AS boperid, b.opername AS opername,"
                           " c.markettype AS markettype, COALESCE(c.moneys, 0) AS moneys"
                           " FROM t_customer c JOIN t_operator b ON c.boperid = b.operid"
                           " WHERE c.operid = ?"),
            {CustomerId}};
}

QString AdviserText(QSqlQuery& Result) {
    // Expects a query already executed; no row gives an empty text, and further rows are ignored.
    if (!Result.next())
        return {};
    const auto value = [&](const char* Field) { return Result.value(QString::fromLatin1(Field)); };
    return QStringLiteral("市场类型：【") +
           CodeText(TCodeKind::MarketType).GetText(value("markettype")) +
           QStringLiteral("】  财富顾问：") + value("opername").toString() + QStringLiteral("【") +
           value("boperid").toString() + QStringLiteral("】") + QStringLiteral("  资金量") +
           QStringLiteral("【") + value("moneys").toString() + QStringLiteral("】");
}
