/*
 * Opens Default.aspx on InfoSitePort with typeId=1, the query being what separates it from
 * TfrmResearch; its one caption becomes the home button.
 */
#pragma once

#include "main/ufrmWebPage.h"
#include "shell/uAppConfig.h"

// Information navigation.
class TfrmQuotation : public TfrmWebPage {
public:
    static constexpr const char* Caption = "资讯导航";
    explicit TfrmQuotation(QWidget* Parent = nullptr)
        : TfrmWebPage({HostPage(TAppConfig().InfoSitePort, QStringLiteral("/Default.aspx"),
                                QStringLiteral("typeId=1")),
                       {QStringLiteral(" 资讯")}},
                      Parent) {}
};
