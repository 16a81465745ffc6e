#pragma once

// The login dialog: collects user ID and password, starts the login through the application
// client and waits; the main window's login handler closes it on success or lets the user try
// again. Closing it without a successful login ends the program.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TKestAppClient;

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    // Failed answers after which the program ends.
    static constexpr int MaxTryTimes = 4;
    // Time-out ticks (TmrTimeOut intervals) without an answer.
    static constexpr int TimeOutTicks = 10;

    explicit TfrmLogin(TKestAppClient& AppClient, QWidget* Parent = nullptr);
    ~TfrmLogin() override;

    void LoadConfig();
    void SaveConfig();
    void EnableControl(bool ABool);

    bool IsLogin() const { return FIsLogin; }
    void SetIsLogin(bool Value) { FIsLogin = Value; }
    int TryTimes() const { return FTryTimes; }
    // At MaxTryTimes or more: the exit message, then the dialog closes (and the program ends).
    void SetTryTimes(int Value);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* edUserName;
    QLineEdit* edPassword;
    QCheckBox* ckUser;
    QPushButton* BtnLogin;
    QPushButton* BtnCancel;
    QLabel* lblReg;
    QLabel* RzLabel1;
    QLabel* Image1;
    QTimer* TmrTimeOut;

    void done(int Result) override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BtnLoginClick();
    void TmrTimeOutTimer();
    void lblRegClick();
    void RzLabel1Click();
    void Image1Click();

    TKestAppClient& FAppClient;
    int FTryTimes = 0;
    bool FIsLogin = false;
    int FTimeOutCount = 0;
};

// Set while the login dialog exists; the main window tests it to know whether it is open.
extern TfrmLogin* frmLogin;

// Sets ClientVersion, shows the login dialog modally and releases it when it closes.
void ShowLoginForm(TKestAppClient& AppClient);

// Starts the updater of the settings with "Forceupdate", without waiting; a message box when it
// cannot be started.
void StartUpdater(QWidget* Parent);
