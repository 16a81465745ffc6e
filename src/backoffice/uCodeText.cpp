/*
 * Translates between integer codes in database columns and the texts users see and pick. Each
 * mapping is a small list of code and text pairs plus fallbacks, and all of them sit in one static
 * table indexed by TCodeKind. FieldCodes ties dataset and field names to a kind, so a dataset can
 * find the mapping for a column and then call GetText for display and SetText for storage. Both
 * lists are built on first use and stay unchanged, so references to their entries remain valid.
 */
#include "backoffice/uCodeText.h"

namespace {

// Numbers the texts by position from 0, so in the TradeMethod list "短线" is 0 and "综合" is 3.
// Inserting or reordering a text changes the meaning of codes already stored.
TCodeText Make(std::initializer_list<const char*> Texts, const char* OtherShows = "",
               int OtherStores = 0) {
    TCodeText c;
    int code = 0;
    for (const char* text : Texts)
        c.Items.append({code++, QString::fromUtf8(text)});
    c.OtherShows = QString::fromUtf8(OtherShows);
    c.OtherStores = OtherStores;
    return c;
}

// Bit columns: the text of 1, then the text of 0; any other text stores 0.
TCodeText Bit(const char* One, const char* Zero) {
    TCodeText c;
    c.Items = {{1, QString::fromUtf8(One)}, {0, QString::fromUtf8(Zero)}};
    return c;
}

} // namespace

QString TCodeText::GetText(const QVariant& Value) const {
    if (Value.isNull() || !Value.isValid())
        return {};
    bool ok = false;
    const int code = Value.toInt(&ok);
    // A value that is not a number skips the search and ends at OtherShows, just like an unlisted
    // code.
    if (ok)
        for (const auto& [itemCode, text] : Items)
            if (itemCode == code)
                return text;
    return OtherShows;
}

int TCodeText::SetText(const QString& Text) const {
    if (Text.isEmpty())
        return EmptyStores;
    // The comparison is exact, including case and spaces; a near match stores OtherStores.
    for (const auto& [code, text] : Items)
        if (text == Text)
            return code;
    return OtherStores;
}

QStringList TCodeText::Texts() const {
    QStringList texts;
    for (const auto& item : Items)
        texts << item.second;
    return texts;
}

const TCodeText& CodeText(TCodeKind Kind) {
    // In the order of TCodeKind.
    static const QList<TCodeText> table{
        Bit("男", "女"),
        Make({"个人", "企业"}, "企业", 1),
        Make({"孔雀", "考拉", "老虎", "猫头鹰", "变色龙"}, "变色龙", 4),
        Make({"短线", "波段", "趋势", "综合"}),
        Make({"调研", "服务", "收网", "结束"}),
        Make({"鱼苗", "小鱼", "大鱼", "开户鱼", "入金鱼", "服务鱼"}),
        Make({"农产品", "金属", "能化", "金融"}),
        Bit("是", "否"),
        Bit("盈", "亏"),
        // Stored inverted: 0 means the customer has the service.
        TCodeText{{{0, QStringLiteral("是")}, {1, QStringLiteral("否")}}, {}, 0, 0},
    };
    // The index is the enum value itself, so a new TCodeKind needs its table entry at the same
    // position.
    return table[static_cast<int>(Kind)];
}

const QList<TFieldCode>& FieldCodes() {
    static const QList<TFieldCode> codes{
        {"adtTOperator", "OperSex", TCodeKind::Sex},
        {"adtTOperator", "UseFlag", TCodeKind::YesNo},
        {"adtTOperator", "IBTeach", TCodeKind::YesNo},
        {"adqCustomer", "Sex", TCodeKind::Sex},
        {"adqCustomer", "Property", TCodeKind::Property},
        {"adqCustomer", "Trait", TCodeKind::Trait},
        {"adqCustomer", "TradeMethod", TCodeKind::TradeMethod},
        {"adqCustomer", "Mo", TCodeKind::Mo},
        {"adqCustomer", "MarketType", TCodeKind::MarketType},
        {"adqCustomer", "IfTrade", TCodeKind::IfTrade},
        {"adqCustomer", "IfVornex", TCodeKind::IfVornex},
        {"adqCustomer", "IfCapiManage", TCodeKind::YesNo},
        {"adqCustomer", "IfStock", TCodeKind::YesNo},
        {"adqCustomer", "ibteach", TCodeKind::YesNo},
        {"adqTraceList", "markettype", TCodeKind::MarketType},
        {"adqExpert", "Sex", TCodeKind::Sex},
        {"adqExpert", "TradeMethod", TCodeKind::TradeMethod},
        {"adqWriter", "PGoodsType", TCodeKind::PGoodsType},
    };
    return codes;
}
