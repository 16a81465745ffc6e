#pragma once

// "收到手机回复的消息": one window per phone message that came back from a phone, with its
// sender, text and arrival time; "回复" opens the compose window for that phone. The window has
// no owner and frees itself when it closes.

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TKestAppClient;
class TPhoneMesItem;

class TfrmRecPhoneMes : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRecPhoneMes(TKestAppClient& Client);

    void LoadPhoneMes(const TPhoneMesItem& PhoneMesItem);

    QString FromNickName() const { return FFromNickName; }
    QString FromPhoneNum() const { return FFromPhoneNum; }

    QLineEdit* EdtFrom;
    QLineEdit* EdtDate;
    QPlainTextEdit* MmoContent;
    QPushButton* BtnReply;
    QPushButton* BtnClose;

private:
    TKestAppClient& FClient;
    QString FFromNickName;
    QString FFromPhoneNum;
};

TfrmRecPhoneMes* ShowRecPhoneMes(TKestAppClient& Client, const TPhoneMesItem& PhoneMesItem);
