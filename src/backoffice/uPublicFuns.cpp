#include "backoffice/uPublicFuns.h"

#include "backoffice/fdmMain.h"
#include "main/uMainRules.h"

namespace {

const QChar Up(0x2191);
const QChar Down(0x2193);

} // namespace

bool InCommaList(const QString& Code, const QString& List) {
    return InModuleList(Code, List);
}

QString GoodsCodesToNames(const QString& Codes) {
    TDataSet& goods = *dmMain->adqGoods;
    if (!goods.Open())
        return {};
    QString names;
    for (int row = 0; row < goods.RecordCount(); ++row)
        if (InCommaList(goods.Value(row, QStringLiteral("typeen")).toString(), Codes))
            names += QLatin1Char(',') + goods.Value(row, QStringLiteral("type")).toString();
    return names.mid(1);
}

Qt::SortOrder SortByColumn(QList<TGridColumn>& Columns, int Clicked) {
    const bool descending = Columns[Clicked].Title.startsWith(Up);
    for (TGridColumn& column : Columns) {
        column.Title.remove(Up);
        column.Title.remove(Down);
    }
    Columns[Clicked].Title.prepend(descending ? Down : Up);
    return descending ? Qt::DescendingOrder : Qt::AscendingOrder;
}
