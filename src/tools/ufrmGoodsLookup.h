#pragma once

// The goods drop-down of the instruction dialog and the trade model: a lookup over the goods
// table showing code, name, unit and exchange with their titles, while the box shows the code.

#include "tools/uGoodsTable.h"

#include <QComboBox>

class TGoodsLookup : public QComboBox {
    Q_OBJECT
public:
    // An editable box also takes codes that are not in the table (from settings or a received
    // instruction); a fixed one only offers the table's rows.
    TGoodsLookup(bool Editable, QWidget* Parent = nullptr);

    void SetGoods(const QList<TGoodsItem>& Items);
    // The row at Index, or nullptr.
    const TGoodsItem* Item(int Index) const;

signals:
    // A row was picked in the drop-down.
    void GoodsChosen(const TGoodsItem& Item);

private:
    QList<TGoodsItem> FItems;
};
