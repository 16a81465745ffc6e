#pragma once

// The trading goods of the shared dictionary database (table t_goods), read once by the windows
// that offer them, in the order of their exchange.

#include <QList>
#include <QString>

struct TGoodsItem {
    QString TypeEN; // the goods code, the lookup key
    QString Type;   // the goods name
    QString Unit;   // contract unit: quantity per lot, numeric text
    QString Belong; // the exchange
    QString Tick;   // price tick, numeric text; empty in dictionaries without the column
};

class TGoodsTable {
public:
    // Column titles and widths (in characters) of the goods drop-down, in column order.
    struct TColumn {
        const char* Title;
        int Chars;
    };
    static constexpr TColumn Columns[] = {
        {"代码", 5}, {"品种", 10}, {"交易单位", 3}, {"交易所", 30}};

    // Reads the database file; a missing or unreadable file, or one without the table, gives no
    // rows and the reason in Error().
    explicit TGoodsTable(const QString& DbFile);

    const QList<TGoodsItem>& Items() const { return FItems; }
    QString Error() const { return FError; }
    // The row with that code (exact match), or nullptr.
    const TGoodsItem* Find(const QString& TypeEN) const;

private:
    QList<TGoodsItem> FItems;
    QString FError;
};
