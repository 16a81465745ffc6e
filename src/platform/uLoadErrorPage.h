#pragma once

// A page that cannot be shown (no answer, a refused connection, an HTTP error such as 404) is
// replaced by a page of ours in Chinese: "页面暂时无法打开" with the address and a link that tries
// it again. The browser's own error pages are never shown.

#include <QString>
#include <QUrl>

class QWebEnginePage;

// From now on `Page` shows our page in place of a failed one.
void ShowLoadErrorsAsOurPage(QWebEnginePage* Page);
// The page shown for `Url`; `Reason` is the browser's short error text (may be empty).
QString LoadErrorHtml(const QUrl& Url, const QString& Reason);
