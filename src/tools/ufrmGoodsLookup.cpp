/*
 * Fills a combo box whose drop-down is a table of goods. SetGoods copies the list, builds a model
 * with one row per item in the same order, and sizes the columns; the row number therefore links
 * the view to FItems. When the user picks a row, Item turns its index back into the goods record
 * and GoodsChosen passes it on.
 */
#include "tools/ufrmGoodsLookup.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>
#include <iterator>

TGoodsLookup::TGoodsLookup(bool Editable, QWidget* Parent)
    : QComboBox(Parent) {
    setEditable(Editable);
    auto* view = new QTableView(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    setView(view);
    // `activated` fires for a user's choice, not for setCurrentIndex, so refilling the box emits
    // no GoodsChosen.
    connect(this, &QComboBox::activated, this, [this](int Index) {
        if (const TGoodsItem* item = Item(Index))
            emit GoodsChosen(*item);
    });
}

void TGoodsLookup::SetGoods(const QList<TGoodsItem>& Items) {
    FItems = Items;
    auto* model =
        new QStandardItemModel(int(Items.size()), int(std::size(TGoodsTable::Columns)), this);
    for (int c = 0; c < int(std::size(TGoodsTable::Columns)); ++c)
        model->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(TGoodsTable::Columns[c].Title));
    for (int r = 0; r < Items.size(); ++r) {
        const TGoodsItem& item = Items[r];
        const QString cells[] = {item.TypeEN, item.Type, item.Unit, item.Belong};
        for (int c = 0; c < int(std::size(cells)); ++c)
            model->setItem(r, c, new QStandardItem(cells[c]));
    }
    // Swapping the model and clearing the index change the edit text, so a typed code is saved
    // first and put back afterwards.
    const QString text = currentText();
    setModel(model);
    setModelColumn(0);
    setCurrentIndex(-1);
    if (isEditable())
        setEditText(text);
    auto* table = static_cast<QTableView*>(view());
    const int charWidth = fontMetrics().averageCharWidth();
    int width = 0;
    for (int c = 0; c < int(std::size(TGoodsTable::Columns)); ++c) {
        // Widths count narrow characters, as the table's texts do (a Chinese one counts two).
        const TGoodsTable::TColumn& column = TGoodsTable::Columns[c];
        // At 7 pixels a character, a column of 8 gets 63 pixels unless its title plus 16 is wider.
        const int w =
            std::max((column.Chars + 1) * charWidth,
                     fontMetrics().horizontalAdvance(QString::fromUtf8(column.Title)) + 16);
        table->setColumnWidth(c, w);
        width += w;
    }
    table->setMinimumWidth(width);
}

// The pointer leads into FItems and holds only until the next SetGoods.
const TGoodsItem* TGoodsLookup::Item(int Index) const {
    return Index >= 0 && Index < FItems.size() ? &FItems[Index] : nullptr;
}
