/*
 * Has the same shape as TfrmNavi but uses ExpertSitePort: no tool bar, and the right button is
 * swallowed.
 */
#pragma once

#include "main/ufrmWebPage.h"
#include "shell/uAppConfig.h"

// Sign-in page of the service management.
class TfrmTWriter : public TfrmWebPage {
public:
    static constexpr const char* Caption = "服务管理";
    explicit TfrmTWriter(QWidget* Parent = nullptr)
        : TfrmWebPage(
              {HostPage(TAppConfig().ExpertSitePort, QStringLiteral("/Signin.aspx")), {}, true},
              Parent) {}
};
