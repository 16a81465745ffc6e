/*
 * Asks for a reason and then has the client disconnect the user whose ID was set.
 * ShowDisConnectUser sets the ID and the shown name before it runs the dialog; the name only feeds
 * the hint, while the ID is what gets sent.
 */
#include "rooms/ufrmDisConnectUser.h"

#include "link/uKestAppClient.h"
#include "rooms/uRoomAdmin.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDisConnectUser::TfrmDisConnectUser(TKestAppClient& Client, QWidget* Parent)
    : TfrmRoomDialog(QStringLiteral("强制用户下线"), Parent)
    , FClient(Client) {
    LbHint = new QLabel(this);
    LbHint->setObjectName(QStringLiteral("LbHint"));
    // Plain text keeps a name that contains angle brackets from being read as markup.
    LbHint->setTextFormat(Qt::PlainText);
    LbHint->setWordWrap(true);
    MmoReason = AddMemo("MmoReason", 100, 0);
    MmoReason->setMinimumSize(360, 100);
    auto* content = new QVBoxLayout;
    content->addWidget(LbHint);
    content->addWidget(MmoReason);
    BtnOk = AddButton("BtnOk", QStringLiteral("确定"));
    BtnCancel = AddButton("BtnCancel", QStringLiteral("取消"));
    // Gives the hint its text for an empty name until a caller sets one; LbHint must exist by now.
    SetShowName(QString());
    Finish(content);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmDisConnectUser::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDisConnectUser::SetShowName(const QString& Value) {
    FShowName = Value;
    LbHint->setText(DisConnectHintText(Value));
}

void TfrmDisConnectUser::BtnOkClick() {
    const QString reason = MmoReason->toPlainText().trimmed();
    // A reason of spaces or line breaks alone counts as empty, and the dialog stays open.
    if (reason.isEmpty())
        return Refuse(MmoReason, QStringLiteral("请输入您强制对方下线的理由！"));
    FClient.DisConnectUser(FUserID, reason);
    accept();
}

void ShowDisConnectUser(TKestAppClient& Client, const QString& UserID, const QString& ShowName,
                        QWidget* Parent) {
    TfrmDisConnectUser dialog(Client, Parent);
    dialog.SetUserID(UserID);
    dialog.SetShowName(ShowName);
    // Blocks until the dialog closes, so both setters have to come first.
    dialog.exec();
}
