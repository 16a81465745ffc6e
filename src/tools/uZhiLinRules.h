#pragma once

// What a formatted instruction must be before it goes out to the customers and fills their
// trade models: numbers in the chosen goods' precision, a contract month in its exchange's form,
// and a stop and a target on the right side of the entry for the direction, within half the
// entry of it.

#include "tools/uGoodsTable.h"
#include "tools/uZhiLinText.h"

#include <QString>

enum class TZhiLinSide { Long, Short };

class TZhiLinRules {
public:
    // The goods chosen in the dialog; nullptr when none is.
    explicit TZhiLinRules(const TGoodsItem* Goods);

    // Decimals a price may have: those of the goods' price tick; without a readable tick, 3 on
    // the financial futures exchange (bond prices) and 2 on the commodity exchanges.
    int Decimals() const;

    // Whether the text may stand in a price field while it is typed: digits with at most one
    // point and at most Decimals() after it (none when prices are whole numbers).
    bool PriceTyping(const QString& Text) const;
    // The same for the contract and the position share: digits only.
    static bool WholeTyping(const QString& Text);

    // The first reason the fields cannot go out, as the dialog says it; empty when they can.
    QString Refusal(const TZhiLinFields& Fields, TZhiLinSide Side) const;

private:
    QString ContractRefusal(const QString& Contract) const;
    QString PriceRefusal(const char* Name, const QString& Text) const;

    bool FHasGoods;
    TGoodsItem FGoods;
};
