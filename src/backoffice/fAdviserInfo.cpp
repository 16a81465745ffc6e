/*
 * Connects, runs the adviser query on a dataset of the shared data module and shows the resulting
 * text, or a not-found message when it is empty. The connection is closed even if the query fails.
 */
#include "backoffice/fAdviserInfo.h"

#include "backoffice/fPublic.h"
#include "backoffice/fdmMain.h"
#include "backoffice/uAdviserLookup.h"
#include "platform/uMessageBox.h"

void ShowAdviserInfo(const QString& CustomerId, QWidget* Parent) {
    if (!ConnectDatabase(Parent))
        return;
    TDataSet& tmp = *dmMain->adqTmp;
    tmp.SetSql(AdviserSql(CustomerId));
    if (OpenDataSet(Parent, tmp)) {
        const QString text = AdviserText(tmp);
        ShowMessageBox(Parent, text.isEmpty() ? QStringLiteral("没有找到该客户的客户资料！") : text,
                       QStringLiteral("提示"), TMsgIcon::Information);
    }
    dmMain->Close();
}
