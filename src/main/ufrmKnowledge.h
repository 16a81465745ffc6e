/*
 * Takes the whole address from the configuration when the window is built, instead of joining a
 * path to the web site.
 */
#pragma once

#include "main/ufrmWebPage.h"
#include "shell/uAppConfig.h"

// Investment basics on an outside site.
class TfrmKnowledge : public TfrmWebPage {
public:
    static constexpr const char* Caption = "知识百科";
    explicit TfrmKnowledge(QWidget* Parent = nullptr)
        : TfrmWebPage({QUrl(TAppConfig().KnowledgePage), {QStringLiteral(" 百科")}}, Parent) {}
};
