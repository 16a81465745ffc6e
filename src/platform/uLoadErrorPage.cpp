/*
 * Listens to a page's load events and, when one ends in failure, puts generated HTML in its place.
 * ShowLoadErrorsAsOurPage makes the connection, IsFailure sorts the events, Reason picks a short
 * text and LoadErrorHtml builds the page. The HTML is set with the failed address as its base.
 */
#include "platform/uLoadErrorPage.h"

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>

namespace {

// Chromium's code for a load that was stopped or replaced by another one: not a failure.
constexpr int AbortedLoad = -3;

bool IsFailure(const QWebEngineLoadingInfo& Info) {
    if (Info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
        return Info.errorCode() != AbortedLoad;
    // An HTTP error answer loads "successfully" with the server's own text.
    return Info.status() == QWebEngineLoadingInfo::LoadSucceededStatus &&
           Info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain &&
           Info.errorCode() >= 400;
}

QString Reason(const QWebEngineLoadingInfo& Info) {
    // An HTTP error shows only its number, so a 404 reads 服务器回答 404.
    if (Info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
        return QStringLiteral("服务器回答 %1").arg(Info.errorCode());
    return Info.errorString();
}

} // namespace

QString LoadErrorHtml(const QUrl& Url, const QString& Reason) {
    // Both forms of the address are escaped, since a quote or an ampersand could otherwise break
    // the markup.
    const QString shown = Url.toDisplayString().toHtmlEscaped();
    // The encoded form is pure ASCII, so fromLatin1 loses nothing. One arg() call below inserts
    // all three texts together, so a sequence such as %20 in the address is not taken for a
    // placeholder.
    const QString href = QString::fromLatin1(Url.toEncoded()).toHtmlEscaped();
    // The first line carries everything, so that a one-line strip still says it.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                          "<title>页面暂时无法打开</title></head>"
                          "<body style=\"font-family:sans-serif;font-size:10pt;margin:6px 8px;"
                          "color:#333\"><div><b>页面暂时无法打开</b>&nbsp;&nbsp;%1&nbsp;&nbsp;"
                          "<a id=\"retry\" href=\"%2\">重试</a></div>"
                          "<div style=\"margin-top:12px;color:#888\">%3请检查网络连接，"
                          "或稍后再试。</div></body></html>")
        .arg(shown, href,
             Reason.isEmpty()
                 ? QString()
                 : QStringLiteral("（") + Reason.toHtmlEscaped() + QStringLiteral("）"));
}

void ShowLoadErrorsAsOurPage(QWebEnginePage* Page) {
    Page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    QObject::connect(Page, &QWebEnginePage::loadingChanged, Page,
                     [Page](const QWebEngineLoadingInfo& Info) {
                         if (IsFailure(Info))
                             Page->setHtml(LoadErrorHtml(Info.url(), Reason(Info)), Info.url());
                     });
}
