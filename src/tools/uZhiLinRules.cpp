/*
 * Checks a formatted instruction against the chosen goods and returns the first refusal as text to
 * show. Refusal runs from goods and contract through position share and entry to stop and target,
 * and the order matters: the exits are compared with an entry that has already passed its own
 * check. Decimals supplies one precision, from the tick or else the exchange, to both the lenient
 * check while typing and the strict one at the end.
 */
#include "tools/uZhiLinRules.h"

#include "tools/uCurrency.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// The trade model reads prices with four decimals; no tick is finer.
constexpr int MaxDecimals = 4;

bool Given(const QString& Text) {
    return !Text.trimmed().isEmpty();
}

// An unsigned decimal number: digits, then optionally a point and digits (captured).
const QRegularExpression& PlainNumber() {
    static const QRegularExpression re(QStringLiteral("^[0-9]+(?:\\.([0-9]+))?$"));
    return re;
}

// -1 when the tick is no positive number.
int TickDecimals(const QString& Tick) {
    // Zero is a real answer here (whole-number prices), hence -1 for failure. A tick of "0.00001"
    // also fails, because it rounds to zero at four decimals.
    const QRegularExpressionMatch m = PlainNumber().match(Tick.trimmed());
    const auto value = m.hasMatch() ? TCurr::Parse(Tick) : std::nullopt;
    if (!value || value->Sign() <= 0)
        return -1;
    // Trailing zeros do not make a tick finer: "0.50" counts as one decimal, "1.0" as none.
    QString decimals = m.captured(1);
    while (decimals.endsWith(u'0'))
        decimals.chop(1);
    return std::min(int(decimals.size()), MaxDecimals);
}

bool OnExchange(const TGoodsItem& Goods, std::initializer_list<const char*> Words) {
    return std::any_of(Words.begin(), Words.end(),
                       [&](const char* w) { return Goods.Belong.contains(QString::fromUtf8(w)); });
}

} // namespace

// The goods are copied, so the caller's pointer is not needed after construction.
TZhiLinRules::TZhiLinRules(const TGoodsItem* Goods)
    : FHasGoods(Goods != nullptr)
    , FGoods(Goods ? *Goods : TGoodsItem()) {}

int TZhiLinRules::Decimals() const {
    const int tick = TickDecimals(FGoods.Tick);
    if (tick >= 0)
        return tick;
    return OnExchange(FGoods, {"金融", "中金"}) ? 3 : 2;
}

bool TZhiLinRules::PriceTyping(const QString& Text) const {
    const int decimals = Decimals();
    // Unfinished input such as "" or "12." has to pass, or the user could not type on;
    // PriceRefusal rejects both later.
    const QString pattern = decimals == 0
                                ? QStringLiteral("^[0-9]*$")
                                : QStringLiteral("^[0-9]*(?:\\.[0-9]{0,%1})?$").arg(decimals);
    return QRegularExpression(pattern).match(Text).hasMatch();
}

bool TZhiLinRules::WholeTyping(const QString& Text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    return digits.match(Text).hasMatch();
}

QString TZhiLinRules::ContractRefusal(const QString& Contract) const {
    // Year and month: "2705"; the Zhengzhou exchange also writes the year with one digit.
    const bool zhengzhou = OnExchange(FGoods, {"郑州", "郑商"});
    const QString c = Contract.trimmed();
    // The last two digits are the month, so "2705" gives 5 and passes while "2713" is refused.
    const int month = c.right(2).toInt();
    if (WholeTyping(c) && (c.size() == 4 || (zhengzhou && c.size() == 3)) && month >= 1 &&
        month <= 12)
        return QString();
    return QStringLiteral("交易合约“") + c + QStringLiteral("”不是") + FGoods.Type +
           (zhengzhou ? QStringLiteral("的合约，请填写三位或四位的年份月份，如705或2705。")
                      : QStringLiteral("的合约，请填写四位的年份月份，如2705。"));
}

QString TZhiLinRules::PriceRefusal(const char* Name, const QString& Text) const {
    const QString name = QString::fromUtf8(Name);
    const QString t = Text.trimmed();
    const QRegularExpressionMatch m = PlainNumber().match(t);
    const auto value = m.hasMatch() ? TCurr::Parse(t) : std::nullopt;
    if (!value)
        return name + QStringLiteral("“") + t + QStringLiteral("”不是有效的数字！");
    const int decimals = Decimals();
    // Decimals count as typed, trailing zeros included: "3500.0" is refused for goods priced in
    // whole numbers.
    if (m.captured(1).size() > decimals)
        return name + QStringLiteral("“") + t + QStringLiteral("”超出") + FGoods.Type +
               QStringLiteral("的价格精度：") +
               (decimals == 0 ? QStringLiteral("只能是整数！")
                              : QStringLiteral("最多%1位小数！").arg(decimals));
    if (value->Sign() == 0)
        return name + QStringLiteral("不能为零！");
    return QString();
}

QString TZhiLinRules::Refusal(const TZhiLinFields& Fields, TZhiLinSide Side) const {
    // The code must match too, since precision and contract form come from FGoods and would be
    // wrong for other goods.
    if (!FHasGoods || Fields.GoodsCode != FGoods.TypeEN)
        return QStringLiteral("请选择交易品种！");
    if (!Given(Fields.HeYue))
        return QStringLiteral("请填写交易合约！");
    if (QString r = ContractRefusal(Fields.HeYue); !r.isEmpty())
        return r;
    if (Given(Fields.Cangwei)) {
        const QString c = Fields.Cangwei.trimmed();
        if (!WholeTyping(c))
            return QStringLiteral("仓位“") + c + QStringLiteral("”不是有效的数字！");
        // A digit string too long for int converts to 0 and so falls to the range check.
        const int share = c.toInt();
        if (share < 1 || share > 100)
            return QStringLiteral("仓位应在1%到100%之间！");
    }
    if (!Given(Fields.Jin))
        return QStringLiteral("请填写进场点！");
    if (QString r = PriceRefusal("进场点", Fields.Jin); !r.isEmpty())
        return r;
    // A closing instruction may go without a stop; an opening one sizes the position by it.
    if (Fields.OpenClose == QStringLiteral("开仓") && !Given(Fields.Sun))
        return QStringLiteral("请填写止损点！");

    // Dereferencing is valid because PriceRefusal has already parsed this text and ruled out zero.
    const TCurr entry = *TCurr::Parse(Fields.Jin);
    const bool isLong = Side == TZhiLinSide::Long;
    struct TExit {
        const char* Name;
        const QString& Text;
        bool Below; // of the entry, for a long instruction
    };
    for (const TExit& exit :
         {TExit{"止损点", Fields.Sun, true}, TExit{"止盈点", Fields.Ying, false}}) {
        if (!Given(exit.Text))
            continue;
        if (QString r = PriceRefusal(exit.Name, exit.Text); !r.isEmpty())
            return r;
        const TCurr value = *TCurr::Parse(exit.Text);
        // A short instruction mirrors a long one: its stop (Below true, isLong false) must lie
        // above the entry and its target below. A price equal to the entry fails either way.
        const bool below = exit.Below == isLong;
        if (below ? !(value < entry) : !(value > entry))
            return (isLong ? QStringLiteral("多头") : QStringLiteral("空头")) +
                   QStringLiteral("指令的") + QString::fromUtf8(exit.Name) +
                   (below ? QStringLiteral("应低于进场点！") : QStringLiteral("应高于进场点！"));
        // Twice the distance above the entry, without overflowing.
        const auto distance = TCurr::Distance(value, entry);
        // With an entry of 3000, a stop at 1500 passes (1500 is not above 3000 − 1500), but 1499
        // is refused (1501 is above 1499).
        if (!distance || distance->Raw() > entry.Raw() - distance->Raw())
            return QString::fromUtf8(exit.Name) + QStringLiteral("与进场点相差超过50%，请检查！");
    }
    return QString();
}
