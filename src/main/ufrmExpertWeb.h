/*
 * Opens the expert list on the port named in the configuration, with the department passed in the
 * query; the configuration is read for each new window.
 */
#pragma once

#include "main/ufrmWebPage.h"
#include "shell/uAppConfig.h"

// The expert archive of the user's department.
class TfrmExpertWeb : public TfrmWebPage {
public:
    static constexpr const char* Caption = "专家档案";
    explicit TfrmExpertWeb(QWidget* Parent = nullptr)
        : TfrmWebPage({HostPage(TAppConfig().ExpertSitePort, QStringLiteral("/ExpList.aspx"),
                                QuotedDeptQuery(QStringLiteral("DeptId"))),
                       {},
                       true},
                      Parent) {}
};
