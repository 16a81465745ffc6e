#pragma once

// The application's invisible main window: it is never seen (showing it hides it at once) and
// the program ends when it closes.

#include <QWidget>

class TfrmHideMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TfrmHideMainForm(QWidget* Parent = nullptr);
    ~TfrmHideMainForm() override;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
};

// Set while the hidden main window exists.
extern TfrmHideMainForm* frmHideMainForm;
