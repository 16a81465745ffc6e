/*
 * Binds a fixed address on the web site and one text to the shared page window, which does the
 * rest.
 */
#pragma once

#include "main/ufrmWebPage.h"

// The account pages.
class TfrmActivities : public TfrmWebPage {
public:
    static constexpr const char* Caption = "账户管理";
    explicit TfrmActivities(QWidget* Parent = nullptr)
        : TfrmWebPage(
              {WebSitePage(QStringLiteral("/vornex/account.htm")), {QStringLiteral(" 账户管理")}},
              Parent) {}
};
