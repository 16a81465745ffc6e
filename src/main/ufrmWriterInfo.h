#pragma once

#include "main/ufrmWebPage.h"

class QLabel;
class QProgressBar;

// The experts' experience pages: a splash covers the pane until the first page has loaded, then
// a footer stands under the page.
class TfrmWriterInfo : public TfrmWebPage {
    Q_OBJECT
public:
    static constexpr const char* Caption = "专家实战经验宝藏";
    explicit TfrmWriterInfo(QWidget* Parent = nullptr);

    QWidget* plSplash;
    QProgressBar* pbSplash;
    QLabel* lblFooter;

protected:
    void PageLoadFinished(bool Ok) override;

private:
    bool FSplashDone = false;
};
