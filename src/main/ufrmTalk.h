#pragma once

// "交谈窗口": the private conversation with one peer. A profile strip of the peer, the
// conversation pane, the input box with its tools and "发送". The main window creates one per
// peer, routes received messages into it and stores them; this window only sends.

#include "compose/uCameraScreen.h"
#include "link/DataUnit.h"

#include <QList>
#include <QWidget>

class QAction;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class TComposeBox;
class TfrmMain;
class TKestAppClient;
class TWebPane;

class TfrmTalk : public QWidget {
    Q_OBJECT
public:
    // A window of its own (no owner), freed when it closes.
    explicit TfrmTalk(TfrmMain& Main);
    ~TfrmTalk() override;

    QString ToUserID() const { return FToUserID; }
    // Sets the peer and shows their record; a peer outside the contact list gets an empty profile.
    void SetToUserID(const QString& UserID);
    // The peer's record in the contact list, looked up each time (the list is rebuilt on every
    // contact-list answer); none for a peer outside it.
    const TMeInfo* ToUserInfo() const;
    // The caption, the peer line, the profile strip and the head picture, from the record.
    void ShowPeer();
    void UpdateUserHead();
    void AddMessage(const TMessageItem& MessageItem);
    // Something the user sent did not reach the peer (see UndeliveredHtml).
    void AddUndelivered(int Code, const QString& ShownContent);
    // A picture of the conversation has been uploaded: the waiting picture gives way to it.
    void LoadCustomImage(const QString& vMd5FileName);
    // Adds a picture file to the message being typed (its markup at the caret); false when the
    // file cannot be read.
    bool InsertPicture(const QString& FileName);
    void Send();

    const QList<TImageItem>& ImageList() const { return FImageList; }
    Qt::WindowStates NowWindowState;
    // The screen-area capture; tests replace it.
    TCaptureLibrary CaptureLibrary;

    QLabel* ImgHead;
    QLabel* LbUserInfo;
    QLabel* LbDesc;
    QLabel* LbDesc2;
    QGroupBox* GbZhuanJiaZl;
    TWebPane* WebZhuanJia;
    QPushButton* btn2; // " 查阅专家共享文件"
    TWebPane* WebIMmes;
    TComposeBox* MmoMes;
    QLabel* LbMy;
    QToolButton* BtnFont;
    QToolButton* BtnFace;
    QToolButton* BtnImage;
    QToolButton* BtnCapture;
    QToolButton* BtnClear;
    QToolButton* BtnHistory;
    QToolButton* BtnSend;
    QAction* mnCtrlEnterSend;
    QAction* mnEnterSend;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void BuildControls();
    void AddPicture(const TImageItem& ImageItem);
    void BtnFontClick();
    void ChoosePicture();
    void CutScreen();
    void ClearScreen();
    void ShowHistory();
    void ShowShareFiles();
    void OpenExpertArchive();

    TfrmMain& FMain;
    TKestAppClient& FAppClient;
    QString FToUserID;
    QList<TImageItem> FImageList;
    bool FRiskNoticeShown = false;
};
