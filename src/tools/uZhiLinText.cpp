/*
 * Composes the two comma-separated texts of an instruction from one set of fields. Both builders
 * walk the same ordered table of optional parts, so a part added there appears in both texts,
 * under its own name in each, and a blank value is left out of both.
 */
#include "tools/uZhiLinText.h"

#include "tools/uCurrency.h"

namespace {

// The optional parts in their order, with the readable and the machine-readable name.
struct TPart {
    const char* Readable;
    const char* Machine;
    QString TZhiLinFields::*Field;
};
constexpr TPart Parts[] = {{",合约:", ",合约=", &TZhiLinFields::HeYue},
                           {",仓位:", ",仓位=", &TZhiLinFields::Cangwei},
                           {",进场点:", ",进场点=", &TZhiLinFields::Jin},
                           {",止损点:", ",止损点=", &TZhiLinFields::Sun},
                           {",止盈点:", ",止盈点=", &TZhiLinFields::Ying}};

bool Given(const QString& Text) {
    return !Text.trimmed().isEmpty();
}

} // namespace

QString BuildZhiLin(const TZhiLinFields& Fields) {
    QString text = Fields.GoodsName;
    for (const TPart& part : Parts) {
        const QString value = (Fields.*part.Field).trimmed();
        if (value.isEmpty())
            continue;
        text += QString::fromUtf8(part.Readable) + value;
        // Only the readable text gets the percent sign: a share of 30 becomes ",仓位:30%" here and
        // ",仓位=30" in BuildHeYue.
        if (part.Field == &TZhiLinFields::Cangwei)
            text += u'%';
    }
    // The direction is worked out from the prices: entry 70000 with stop 69500 gives 多头, and the
    // two swapped give 空头. If either is blank or does not parse, no direction is added.
    if (Given(Fields.Jin) && Given(Fields.Sun)) {
        const auto entry = TCurr::Parse(Fields.Jin);
        const auto stop = TCurr::Parse(Fields.Sun);
        if (entry && stop)
            text += *entry > *stop ? QStringLiteral(",多头") : QStringLiteral(",空头");
    }
    return text + u',' + Fields.OpenClose;
}

QString BuildHeYue(const TZhiLinFields& Fields) {
    QString text = QStringLiteral("交易品种代码=") + Fields.GoodsCode +
                   QStringLiteral(",交易品种=") + Fields.GoodsName + QStringLiteral(",交易单位=") +
                   Fields.Unit;
    for (const TPart& part : Parts) {
        const QString value = (Fields.*part.Field).trimmed();
        if (!value.isEmpty())
            text += QString::fromUtf8(part.Machine) + value;
    }
    return text + u',' + Fields.OpenClose;
}
