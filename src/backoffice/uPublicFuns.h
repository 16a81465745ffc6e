#pragma once

// The shared back-office helpers that need no display: comma-list membership, goods names and the
// title-click order of grids.

#include "shell/uSqlDialect.h"

#include <QList>
#include <QString>
#include <Qt>

// Whether the comma text `List` holds `Code` (commas and blanks outside double quotes separate
// items), without regard to case.
bool InCommaList(const QString& Code, const QString& List);

// Every goods record, in the order of their exchanges.
TSqlText GoodsSql();
// The names of the goods whose codes `Codes` holds, comma-joined in the goods table's order
// (read again on the data module's connection); codes the table does not hold are dropped.
QString GoodsCodesToNames(const QString& Codes);

// A grid column: the field it shows and its title.
struct TGridColumn {
    QString FieldName;
    QString Title;
    int Width = 0; // pixels; 0 leaves it to the grid
};

// A title click on `Columns[Clicked]`: the order to sort it in, ascending on the first click,
// descending on the next one on the same column; the title of the sorted column starts with "↑"
// or "↓", no other has one.
Qt::SortOrder SortByColumn(QList<TGridColumn>& Columns, int Clicked);
