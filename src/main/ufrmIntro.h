/*
 * Points the shared page window at the guide on the web site and sets its optional third value to
 * true.
 */
#pragma once

#include "main/ufrmWebPage.h"

// The service guide.
class TfrmIntro : public TfrmWebPage {
public:
    static constexpr const char* Caption = "服务指南";
    explicit TfrmIntro(QWidget* Parent = nullptr)
        : TfrmWebPage({WebSitePage(QStringLiteral("/vornex/guide.htm")),
                       {QStringLiteral(" 服务指南")},
                       true},
                      Parent) {}
};
