#pragma once

// "发送微博": composes a post for the firm's official account and the user's personal one, with
// an optional title tag and picture (uploaded to the file server first). The chat server posts;
// "发送" stays disabled until its answers are in, and the dialog closes once the last account
// asked for was posted to. Modal; released by its opener.

#include "microblog/uWeiboTexts.h"

#include <QDialog>
#include <functional>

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

protected:
    void customEvent(QEvent* Event) override;

private:
    void BtnSendClick();
    void BtnImageClick();
    // Uploads the picture of the post, if any, then starts it.
    void Upload(const TWeiboPost& Post);
    void Start(const TWeiboPost& Post, const QString& Picture);
    // The post could not go out: each account asked for is told so.
    void Failed(const TWeiboPost& Post);

    TKestAppClient& FClient;
    QString FWebSite;
    TWeiboPost FUploading;
};

// Opens the dialog modally; WebSite is the firm's web site of the links in the posts.
void ShowSendWeibo(TKestAppClient& Client, const QString& WebSite, QWidget* Parent = nullptr);

// Gives the client its microblog wrapper.
void InstallWeibo(TKestAppClient& Client);
// A room's message (with the room's item, its title tag) or instruction to the microblog
// accounts of the client's user; nothing without a wrapper.
void PostFromRoom(TKestAppClient& Client, const QString& Item, bool Instruction,
                  const QString& Text);
// Where the results of posts are shown, without stopping anybody: the notice popup, which the
// program sets.
std::function<void(const QString& Text)>& WeiboNotice();
// "授权微博": the authorisation through the server in the authorisation window;
// "很遗憾，授权不成功！" when it failed and, with ShowSuccess, "恭喜你，授权成功！" when it
// succeeded.
void AuthorizeWeibo(TKestAppClient& Client, QWidget* Parent, bool ShowSuccess = true,
                    const std::function<void(bool IsOk)>& Done = {});
