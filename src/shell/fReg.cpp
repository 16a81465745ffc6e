/*
 * Hosts the registration page in a modal dialog of fixed size. Showing the dialog starts the page
 * load; after the first successful load the department id is read from the settings file and a
 * script writes it into the page. FPageLoaded limits this preparation to once per showing.
 */
#include "shell/fReg.h"

#include "platform/uFirmWebView.h"
#include "shell/uAppConfig.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScreen>
#include <QVBoxLayout>

TfrmReg::TfrmReg(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("VornexTrade 注册新用户"));
    setFixedSize(454, 495);
    WebBrowser1 = new TFirmWebView(this);
    WebBrowser1->SetSwallowRightButton(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser1);
    connect(WebBrowser1, &TFirmWebView::loadFinished, this, &TfrmReg::WebBrowser1DocumentComplete);
    connect(WebBrowser1, &TFirmWebView::CloseRequested, this, &TfrmReg::close);
    // Subtracting the dialog's own centre from the screen's makes the two coincide. With an
    // available area of 1920 by 1040 at the origin, (959, 519) minus (226, 247) puts the top left
    // corner at (733, 272).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString TfrmReg::PagePreparationScript(const QString& DeptId) {
    // A JSON string is a valid script string literal whatever the value holds.
    QString literal =
        QString::fromUtf8(QJsonDocument(QJsonArray{DeptId}).toJson(QJsonDocument::Compact));
    literal = literal.mid(1, literal.size() - 2);
    // The script tests for the body and the element first, so a page lacking either raises no
    // script error.
    return QStringLiteral("(function(){var b=document.body;if(b){b.setAttribute('scroll','no');"
                          "b.style.border='none';b.style.margin='0px';}"
                          "var e=document.getElementById('deptid');if(e)e.value=%1;})();")
        .arg(literal);
}

void TfrmReg::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    // Reset before the load starts, so that a dialog shown again prepares its page again.
    FPageLoaded = false;
    WebBrowser1->setUrl(QUrl(TAppConfig().RegisterAddress()));
}

void TfrmReg::WebBrowser1DocumentComplete(bool Ok) {
    // A failed load leaves the flag unset, so a later successful one is still prepared. Loads
    // after that, such as the page moving on to another, are left alone.
    if (FPageLoaded || !Ok)
        return;
    FPageLoaded = true;
    const QString deptId =
        TIniFile(PathInfo().ConfigFile())
            .ReadString(QStringLiteral("TradeParam"), QStringLiteral("Tmpid"), {});
    WebBrowser1->RunDocumentScript(PagePreparationScript(deptId));
}

void ShowRegForm(QWidget* Parent) {
    TfrmReg dialog(Parent);
    dialog.exec();
}
