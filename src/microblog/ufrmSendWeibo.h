#pragma once

// "发送微博": composes a post for the firm's official account and the user's personal one, with
// an optional title tag and picture. Modal; released by its opener.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TKestAppClient;

class TfrmSendWeibo : public QDialog {
    Q_OBJECT
public:
    TfrmSendWeibo(TKestAppClient& Client, const QString& WebSite, QWidget* Parent = nullptr);

    QPlainTextEdit* mmContent;
    QComboBox* cmbItem;
    QLineEdit* BtnEdtImage;
    QToolButton* BtnImage;
    QCheckBox* CbToOfficial;
    QCheckBox* CbToPerson;
    QPushButton* BtnSend;
    QPushButton* BtnExit;

private:
    void BtnSendClick();
    void BtnImageClick();

    TKestAppClient& FClient;
    QString FWebSite;
};

// Opens the dialog modally; WebSite is the firm's web site of the links in the posts.
void ShowSendWeibo(TKestAppClient& Client, const QString& WebSite, QWidget* Parent = nullptr);

// Gives the client its microblog wrapper, posting through the microblog library with message
// boxes over `Window`, and lets the room windows post their messages and instructions.
void InstallWeibo(TKestAppClient& Client, QWidget* Window);
// "授权微博": the authorisation, and "恭喜你，授权成功！" when it succeeded.
void AuthorizeWeibo(TKestAppClient& Client, QWidget* Parent);
