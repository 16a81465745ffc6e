#pragma once

// The login dialog: collects user ID and password, starts the login through the application
// client and waits; the main window hands it the answer, which closes it on success or lets the
// user try again. Closing it without a successful login ends the program.

#include <QDialog>
#include <functional>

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

    void LoadConfig();
    void SaveConfig();
    void EnableControl(bool ABool);

    bool IsLogin() const { return FIsLogin; }
    void SetIsLogin(bool Value) { FIsLogin = Value; }
    int TryTimes() const { return FTryTimes; }
    // At MaxTryTimes or more: the exit message, then the dialog closes (and the program ends).
    void SetTryTimes(int Value);
    // From its start until it closes: the login answers are for it.
    bool Waiting() const { return FWaiting; }
    // The login answer: success saves the settings and closes the dialog; a failure gives the
    // controls back, drops the link, shows `ErrorText` (unless empty), starts the updater when
    // asked and counts the try.
    void LoginAnswered(int errorid, const QString& ErrorText, bool StartsUpdater);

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
    bool FWaiting = true;
};

// Sets ClientVersion, shows the login dialog modally and releases it when it closes; `Shown`
// gets the dialog first.
void ShowLoginForm(TKestAppClient& AppClient, const std::function<void(TfrmLogin& Dialog)>& Shown);

// Starts the updater of the settings with "Forceupdate", without waiting; a message box when it
// cannot be started.
void StartUpdater(QWidget* Parent);
