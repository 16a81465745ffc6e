/*
 * Runs one adviser query for a customer and shows its text, or a notice when the text is empty.
 */
#include "backoffice/fAdviserInfo.h"

#include "backoffice/fPublic.h"
#include "backoffice/fdmMain.h"
#include "backoffice/uAdviserLookup.h"
#include "platform/uMessageBox.h"

#include <QSqlQuery>

void ShowAdviserInfo(const QString& CustomerId, QWidget* Parent) {
    if (!ConnectDatabase(Parent))
        return;
    // A null result keeps the query off Qt's default connection until OpenQuery fills it.
    QSqlQuery adviser(static_cast<QSqlResult*>(nullptr));
    if (OpenQuery(Parent, adviser, AdviserSql(CustomerId))) {
        const QString text = AdviserText(adviser);
        ShowMessageBox(Parent, text.isEmpty() ? QStringLiteral("没有找到该客户的客户资料！") : text,
                       QStringLiteral("提示"), TMsgIcon::Information);
    }
    // Reached after a failed query too, so the connection opened above does not stay open.
    dmMain->Close();
}
