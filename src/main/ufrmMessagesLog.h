#pragma once

#include "main/ufrmWebPage.h"
#include "shell/uAppConfig.h"

// The message log pages; both buttons go to the start page.
class TfrmMessagesLog : public TfrmWebPage {
public:
    static constexpr const char* Caption = "聊天记录";
    explicit TfrmMessagesLog(QWidget* Parent = nullptr)
        : TfrmWebPage({WebSitePage(QStringLiteral("/"), TAppConfig().ExpertSitePort),
                       {QStringLiteral("私密交流记录"), QStringLiteral(" 直播间记录")}},
                      Parent) {}
};
