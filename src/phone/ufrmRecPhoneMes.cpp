/*
 * Shows one received phone message read-only and keeps the sender's name and number for a reply.
 * ShowRecPhoneMes builds the window, LoadPhoneMes fills it, and the reply button hands the stored
 * pair to ShowSendPhoneMes. The client is held by reference, so it must outlive the window.
 */
#include "phone/ufrmRecPhoneMes.h"

#include "link/DataUnit.h"
#include "phone/uPhoneMesRules.h"
#include "phone/ufrmSendPhoneMes.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmRecPhoneMes::TfrmRecPhoneMes(TKestAppClient& Client)
    : QWidget(nullptr, Qt::Window)
    , FClient(Client) {
    setObjectName(QStringLiteral("frmRecPhoneMes"));
    // ShowRecPhoneMes creates the window with new and no parent, so closing it is what frees it; a
    // caller must not use the returned pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("收到手机回复的消息"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    EdtFrom = new QLineEdit(this);
    EdtDate = new QLineEdit(this);
    MmoContent = new QPlainTextEdit(this);
    for (QLineEdit* edit : {EdtFrom, EdtDate})
        edit->setReadOnly(true);
    MmoContent->setReadOnly(true);
    EdtFrom->setAccessibleName(QStringLiteral("发送者"));
    EdtDate->setAccessibleName(QStringLiteral("接收时间"));
    MmoContent->setAccessibleName(QStringLiteral("短信内容"));
    form->addRow(QStringLiteral("发送者："), EdtFrom);
    form->addRow(QStringLiteral("接收时间："), EdtDate);
    form->addRow(QStringLiteral("短信内容："), MmoContent);
    layout->addLayout(form, 1);
    auto* buttons = new QHBoxLayout;
    BtnReply = new QPushButton(QStringLiteral("回复"), this);
    BtnClose = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addStretch(1);
    buttons->addWidget(BtnReply);
    buttons->addWidget(BtnClose);
    layout->addLayout(buttons);
    // The time is the moment the window is built; LoadPhoneMes does not touch it.
    EdtDate->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // The lambda reads both fields at the click, so the reply goes to whatever LoadPhoneMes stored
    // last.
    connect(BtnReply, &QPushButton::clicked, this,
            [this] { ShowSendPhoneMes(FClient, FFromNickName, FFromPhoneNum); });
    connect(BtnClose, &QPushButton::clicked, this, &QWidget::close);
    resize(380, 280);
}

void TfrmRecPhoneMes::LoadPhoneMes(const TPhoneMesItem& PhoneMesItem) {
    // The reply name and the sender text come from separate rules, so FFromNickName need not equal
    // what EdtFrom shows.
    FFromNickName = RecPhoneReplyName(PhoneMesItem);
    FFromPhoneNum = PhoneMesItem.PhoneNum;
    EdtFrom->setText(RecPhoneFromText(PhoneMesItem));
    MmoContent->setPlainText(PhoneMesItem.Content);
}

TfrmRecPhoneMes* ShowRecPhoneMes(TKestAppClient& Client, const TPhoneMesItem& PhoneMesItem) {
    auto* form = new TfrmRecPhoneMes(Client);
    form->LoadPhoneMes(PhoneMesItem);
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}
