#pragma once

// "发送短信": the one compose window for phone messages. Recipients come from the contact
// picker, by contact id or number, or from a text file; the memo holds what the signature leaves
// of the 70 characters; sending checks the content, the recipients and the balance. The window
// has no owner (its own task-bar entry) and frees itself when it closes.

#include "phone/uPhoneMesRules.h"

#include <QDateTime>
#include <QWidget>
#include <functional>

class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class TKestAppClient;
class TMeInfo;

class TfrmSendPhoneMes : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSendPhoneMes(TKestAppClient& Client);
    ~TfrmSendPhoneMes() override;

    void AddItem(const QString& ANickName, const QString& APhoneNum);
    bool ItemExists(const QString& APhoneNum) const { return FRecipients.ItemExists(APhoneNum); }
    // Every contact of a group of the friend tree.
    void LoadGroupUser(const QList<const TMeInfo*>& Members);
    QString ToPhoneList() const { return FRecipients.ToPhoneList(); }
    const TPhoneRecipients& Recipients() const { return FRecipients; }
    TKestAppClient& Client() const { return FClient; }

    // The input box ("输入ID", "输入手机") and the file dialog ("导入"); tests replace them.
    static std::function<bool(QWidget* Parent, const QString& Caption, const QString& Prompt,
                              QString& Value)>
        InputQuery;
    static std::function<QString(QWidget* Parent)> OpenDlg;

    QGroupBox* GbRecUserList;
    QTreeWidget* ListViewToUser;
    QPushButton* BtnAdd;
    QPushButton* BtnDelete;
    QPushButton* BtnInputID;
    QPushButton* BtnClear;
    QPushButton* BtnInputNum;
    QPushButton* btnOpen;
    QGroupBox* GbInputMes;
    QPlainTextEdit* mmContent;
    QLabel* LbHint;
    QLabel* LbHint1;
    QLabel* LbSMSCount;
    QCheckBox* CbIsOntime;
    QDateTimeEdit* DtpDate;
    QPushButton* BtnSend;
    QPushButton* BtnCancle;

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void BuildControls();
    void ShowRecipients();
    void ContentChanged();
    void BtnAddClick();
    void BtnDeleteClick();
    void AddByInput(const QString& Caption, const QString& Prompt, bool ByNumber);
    void btnOpenClick();
    void BtnSendClick();

    TKestAppClient& FClient;
    TPhoneRecipients FRecipients;
};

// The open compose window, or null.
extern TfrmSendPhoneMes* frmSendPhoneMes;

// Opens the compose window (or takes the open one), adds the recipient and brings it to front.
TfrmSendPhoneMes* ShowSendPhoneMes(TKestAppClient& Client, const QString& NickName,
                                   const QString& PhoneNum);
// The same with every contact of a friend-tree group.
TfrmSendPhoneMes* ShowSendPhoneMesToGroup(TKestAppClient& Client,
                                          const QList<const TMeInfo*>& Members);
