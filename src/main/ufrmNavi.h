/*
 * Hands the base page a sign-in address on InfoSitePort, with no captions, hence no tool bar, and
 * the right button swallowed.
 */
#pragma once

#include "main/ufrmWebPage.h"
#include "shell/uAppConfig.h"

// Sign-in page of the navigation management.
class TfrmNavi : public TfrmWebPage {
public:
    static constexpr const char* Caption = "导航管理";
    explicit TfrmNavi(QWidget* Parent = nullptr)
        : TfrmWebPage(
              {HostPage(TAppConfig().InfoSitePort, QStringLiteral("/Signin.aspx")), {}, true},
              Parent) {}
};
