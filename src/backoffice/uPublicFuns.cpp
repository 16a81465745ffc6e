#include "backoffice/uPublicFuns.h"

#include "backoffice/fdmMain.h"
#include "backoffice/uDbQuery.h"
#include "link/uLoginValues.h"
#include "link/uUserRights.h"

namespace {

const QChar Up(0x2191);
const QChar Down(0x2193);

} // namespace

bool InCommaList(const QString& Code, const QString& List) {
    return InModuleList(Code, List);
}

TSqlText GoodsSql() {
    return {QStringLiteral("select * from t_goods order by belong"), {}};
}

QString GoodsCodesToNames(const QString& Codes) {
    QSqlQuery goods(static_cast<QSqlResult*>(nullptr));
    QString error;
    if (!RunQuery(goods, dmMain->adcVXdb(), GoodsSql(), &error))
        return {};
    QString names;
    while (goods.next())
        if (InCommaList(goods.value(QStringLiteral("typeen")).toString(), Codes))
            names += QLatin1Char(',') + goods.value(QStringLiteral("type")).toString();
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
