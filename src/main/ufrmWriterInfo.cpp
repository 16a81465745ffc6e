/*
 * Shows a web page behind a splash with a progress bar, then swaps the splash for a footer. The
 * constructor hands the page address to the base class, re-seats the base's browser in a stack
 * with the splash on top, and wires load progress to the bar. The first PageLoadFinished ends the
 * splash for good; later loads just run the base handler.
 */
#include "main/ufrmWriterInfo.h"

#include "platform/uFirmWebView.h"
#include "shell/uAppConfig.h"

#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

TfrmWriterInfo::TfrmWriterInfo(QWidget* Parent)
    : TfrmWebPage({HostPage(TAppConfig().ExpertSitePort, QStringLiteral("/Default.aspx"),
                            QuotedDeptQuery(QStringLiteral("deptId"))),
                   {},
                   true},
                  Parent) {
    plSplash = new QWidget(this);
    // Without its own filled background the splash would let the browser beneath show through.
    plSplash->setAutoFillBackground(true);
    auto* splashLayout = new QVBoxLayout(plSplash);
    splashLayout->addStretch(1);
    pbSplash = new QProgressBar(plSplash);
    pbSplash->setRange(0, 100);
    splashLayout->addWidget(pbSplash);
    auto* slogan = new QLabel(QStringLiteral("Vornex 专家团队，与您共同把握每一次机会"), plSplash);
    slogan->setAlignment(Qt::AlignCenter);
    QFont sloganFont = slogan->font();
    sloganFont.setPointSize(16);
    sloganFont.setBold(true);
    slogan->setFont(sloganFont);
    splashLayout->addWidget(slogan);
    auto* motto = new QLabel(QStringLiteral("—— 为您的交易护航 "), plSplash);
    motto->setAlignment(Qt::AlignCenter);
    splashLayout->addWidget(motto);
    splashLayout->addStretch(2);

    // The splash lies over the browser in the same place until the first complete load.
    auto* stack = new QStackedLayout;
    // The default mode shows just the current widget; StackAll keeps the browser visible under the
    // splash.
    stack->setStackingMode(QStackedLayout::StackAll);
    // The index must be read before the removal, which loses it; the stack then takes the
    // browser's old slot.
    const int browserIndex = PageLayout()->indexOf(WebBrowser);
    PageLayout()->removeWidget(WebBrowser);
    stack->addWidget(WebBrowser);
    stack->addWidget(plSplash);
    stack->setCurrentWidget(plSplash);
    PageLayout()->insertLayout(browserIndex, stack, 1);

    lblFooter = new QLabel(QStringLiteral("以上观点仅供参考  "), this);
    lblFooter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblFooter->hide();
    PageLayout()->addWidget(lblFooter);

    connect(WebBrowser, &QWebEngineView::loadProgress, pbSplash, &QProgressBar::setValue);
}

void TfrmWriterInfo::PageLoadFinished(bool Ok) {
    TfrmWebPage::PageLoadFinished(Ok);
    // A page that failed to load shows its error in the pane; the splash must not hide it.
    if (FSplashDone)
        return;
    FSplashDone = true;
    plSplash->hide();
    lblFooter->show();
}
