/*
 * Opens the same page as TfrmQuotation but with typeId=2; having one caption, it also gets the
 * back, forward, reload and stop buttons.
 */
#pragma once

#include "main/ufrmWebPage.h"
#include "shell/uAppConfig.h"

// Research navigation.
class TfrmResearch : public TfrmWebPage {
public:
    static constexpr const char* Caption = "研究导航";
    explicit TfrmResearch(QWidget* Parent = nullptr)
        : TfrmWebPage({HostPage(TAppConfig().InfoSitePort, QStringLiteral("/Default.aspx"),
                                QStringLiteral("typeId=2")),
                       {QStringLiteral(" 研究")}},
                      Parent) {}
};
