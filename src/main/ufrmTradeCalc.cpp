/*
 * Passes the configured address to the base page, which gets a home button but no history buttons.
 */
#include "main/ufrmTradeCalc.h"

#include "platform/uFirmWebView.h"
#include "shell/uAppConfig.h"

TfrmTradeCalc::TfrmTradeCalc(QWidget* Parent)
    : TfrmWebPage({QUrl(TAppConfig().CalcPage), {QStringLiteral(" 工具")}, false, true}, Parent) {
    WebBrowser->OnNewWindow = [this](const QUrl& Url) { WebBrowser->setUrl(Url); };
}
