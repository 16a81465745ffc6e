#pragma once

// The two texts of a formatted trading instruction: the readable one shown in the rooms and the
// machine-readable name=value form that travels with it and fills a receiver's trade model.

#include <QString>

struct TZhiLinFields {
    QString GoodsCode; // taken as it stands
    QString GoodsName; // taken as it stands
    QString Unit;      // of the chosen goods; taken as it stands
    QString HeYue;     // contract; optional, like the four below, and trimmed
    QString Cangwei;   // position share in percent
    QString Jin;       // entry
    QString Sun;       // stop
    QString Ying;      // target
    QString OpenClose; // "开仓" or "平仓"
};

// What may go out is TZhiLinRules' to say (uZhiLinRules.h); these only compose.

// "铜,合约:2405,仓位:30%,进场点:70000,止损点:69500,多头,开仓"
QString BuildZhiLin(const TZhiLinFields& Fields);
// "交易品种代码=cu,交易品种=铜,交易单位=5,合约=2405,仓位=30,进场点=70000,止损点=69500,开仓"
QString BuildHeYue(const TZhiLinFields& Fields);
