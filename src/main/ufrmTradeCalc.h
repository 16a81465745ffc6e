#pragma once

#include "main/ufrmWebPage.h"

// A futures calculator on an outside site. Links that want a new window open in this pane.
class TfrmTradeCalc : public TfrmWebPage {
public:
    static constexpr const char* Caption = "计算工具";
    explicit TfrmTradeCalc(QWidget* Parent = nullptr);
};
