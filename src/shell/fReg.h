#pragma once

// The registration dialog: a window around the firm's registration page. The department field
// of the page is filled from [TradeParam] Tmpid; the page closing its window closes the dialog.

#include <QDialog>

class TFirmWebView;

class TfrmReg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReg(QWidget* Parent = nullptr);

    TFirmWebView* WebBrowser1;

    bool PageLoaded() const { return FPageLoaded; }
    // The script that adjusts the loaded page and puts `DeptId` into its "deptid" element.
    static QString PagePreparationScript(const QString& DeptId);

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void WebBrowser1DocumentComplete(bool Ok);

    bool FPageLoaded = false;
};

// Creates the registration dialog over `Parent` (the login dialog, which it must not hide
// behind), shows it modally and releases it when it closes.
void ShowRegForm(QWidget* Parent);
