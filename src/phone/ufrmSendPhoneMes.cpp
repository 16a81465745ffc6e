#include "phone/ufrmSendPhoneMes.h"

#include "link/uKestAppClient.h"
#include "phone/ufrmPhoneMesUserList.h"
#include "platform/uMemoLimit.h"
#include "platform/uMessageBox.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Filled by OpenSendPhoneMes and reset when that window closes, so the next request builds a new
// one.
TfrmSendPhoneMes* frmSendPhoneMes = nullptr;

// Value goes in as the initial text and comes out as the typed one. Cancelling overwrites it with
// an empty string, so the caller has to look at the returned bool to tell cancel from an empty
// entry.
std::function<bool(QWidget*, const QString&, const QString&, QString&)>
    TfrmSendPhoneMes::InputQuery =
        [](QWidget* Parent, const QString& Caption, const QString& Prompt, QString& Value) {
            bool ok = false;
            Value = QInputDialog::getText(Parent, Caption, Prompt, QLineEdit::Normal, Value, &ok);
            return ok;
        };

// Cancelling the dialog gives an empty string, which btnOpenClick takes as nothing to import.
std::function<QString(QWidget*)> TfrmSendPhoneMes::OpenDlg = [](QWidget* Parent) {
    return QFileDialog::getOpenFileName(Parent, QStringLiteral("导入"), QString(),
                                        QStringLiteral("txt (*.txt)"));
};

namespace {

void Info(QWidget* Parent, const QString& Text) {
    ShowMessageBox(Parent, Text, QStringLiteral("提示"), TMsgIcon::Information);
}

} // namespace

TfrmSendPhoneMes::TfrmSendPhoneMes(TKestAppClient& Client)
    : QWidget(nullptr, Qt::Window)
    , FClient(Client)
    , FRecipients(Client.MeInfo.UserType) {
    setObjectName(QStringLiteral("frmSendPhoneMes"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("发送短信"));
    // The control pointers have no value until BuildControls has run, so it must come before the
    // lines that use them.
    BuildControls();
    DtpDate->setDateTime(QDateTime::currentDateTime());
    // The limit is worked out once, when the window opens. With the nickname "Tom" and the ID
    // "123" the signature "Tom[123]:" takes 9 of the 70 characters, which leaves 61 for the memo.
    const int maxLength = PhoneContentMaxLength(FClient.MeInfo);
    LimitMemoLength(mmContent, maxLength);
    connect(mmContent, &QPlainTextEdit::textChanged, this, &TfrmSendPhoneMes::ContentChanged);
    LbHint1->setText(PhoneLimitText(maxLength));
    // This label is written only here, whereas BtnSendClick reads the balance afresh at each
    // click.
    LbSMSCount->setText(PhoneBalanceText(FClient.MeInfo.PhoneMesCount));
    // Nothing has been typed yet, so both calls are made by hand to give the counter and the group
    // box their first text.
    ContentChanged();
    ShowRecipients();
    resize(540, 540);
}

// Covers a window that is destroyed without being closed. The comparison matters because a closed
// window is freed later: by then frmSendPhoneMes may already point at a newer window, which must
// stay registered.
TfrmSendPhoneMes::~TfrmSendPhoneMes() {
    if (frmSendPhoneMes == this)
        frmSendPhoneMes = nullptr;
}

void TfrmSendPhoneMes::closeEvent(QCloseEvent* Event) {
    // A closed window is no longer the open one, even before it is freed.
    if (frmSendPhoneMes == this)
        frmSendPhoneMes = nullptr;
    QWidget::closeEvent(Event);
}

// Creates the controls and wires their signals. GbRecUserList gets no title here because
// ShowRecipients writes it together with the recipient count.
void TfrmSendPhoneMes::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    GbRecUserList = new QGroupBox(this);
    auto* recipients = new QHBoxLayout(GbRecUserList);
    ListViewToUser = new QTreeWidget(GbRecUserList);
    ListViewToUser->setObjectName(QStringLiteral("ListViewToUser"));
    ListViewToUser->setAccessibleName(QStringLiteral("接收者"));
    ListViewToUser->setHeaderLabels({QStringLiteral("昵称"), QStringLiteral("手机号码")});
    ListViewToUser->setColumnWidth(0, 120);
    ListViewToUser->setColumnWidth(1, 156);
    ListViewToUser->setRootIsDecorated(false);
    // Several rows can be selected at once, and BtnDeleteClick removes them together.
    ListViewToUser->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListViewToUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    recipients->addWidget(ListViewToUser, 1);
    auto* buttons = new QGridLayout;
    // Makes one button and puts it into the grid. Captions are decoded as UTF-8 because they hold
    // Chinese text, while the object names are plain Latin letters.
    const auto button = [&](const char* Name, const char* Caption, int Row, int Column) {
        auto* b = new QPushButton(QString::fromUtf8(Caption), GbRecUserList);
        b->setObjectName(QString::fromLatin1(Name));
        buttons->addWidget(b, Row, Column);
        return b;
    };
    BtnAdd = button("BtnAdd", "选择用户", 0, 0);
    BtnDelete = button("BtnDelete", "删除", 0, 1);
    BtnInputID = button("BtnInputID", "输入ID", 1, 0);
    BtnClear = button("BtnClear", "清空", 1, 1);
    BtnInputNum = button("BtnInputNum", "输入手机", 2, 0);
    btnOpen = button("btnOpen", "导入", 2, 1);
    // Row 3 holds no button; giving it the stretch pushes the three button rows to the top.
    buttons->setRowStretch(3, 1);
    recipients->addLayout(buttons);
    layout->addWidget(GbRecUserList, 3);

    GbInputMes = new QGroupBox(QStringLiteral("短信内容"), this);
    auto* input = new QVBoxLayout(GbInputMes);
    mmContent = new QPlainTextEdit(GbInputMes);
    mmContent->setObjectName(QStringLiteral("mmContent"));
    mmContent->setAccessibleName(QStringLiteral("短信内容"));
    input->addWidget(mmContent);
    layout->addWidget(GbInputMes, 2);

    LbHint1 = new QLabel(this);
    LbHint1->setWordWrap(true);
    LbHint = new QLabel(this);
    LbSMSCount = new QLabel(this);
    LbSMSCount->setStyleSheet(QStringLiteral("color: red"));
    auto* counts = new QHBoxLayout;
    counts->addWidget(LbHint);
    counts->addStretch(1);
    counts->addWidget(LbSMSCount);
    layout->addWidget(LbHint1);
    layout->addLayout(counts);

    auto* bottom = new QHBoxLayout;
    CbIsOntime = new QCheckBox(QStringLiteral("定时发送"), this);
    DtpDate = new QDateTimeEdit(this);
    DtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    CbIsOntime->hide();
    DtpDate->hide();
    BtnSend = new QPushButton(QStringLiteral("发送"), this);
    BtnSend->setObjectName(QStringLiteral("BtnSend"));
    BtnCancle = new QPushButton(QStringLiteral("取消"), this);
    BtnCancle->setObjectName(QStringLiteral("BtnCancle"));
    bottom->addWidget(CbIsOntime);
    bottom->addWidget(DtpDate);
    bottom->addStretch(1);
    bottom->addWidget(BtnSend);
    bottom->addWidget(BtnCancle);
    layout->addLayout(bottom);

    connect(CbIsOntime, &QCheckBox::toggled, DtpDate, &QWidget::setVisible);
    connect(BtnAdd, &QPushButton::clicked, this, &TfrmSendPhoneMes::BtnAddClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TfrmSendPhoneMes::BtnDeleteClick);
    connect(BtnClear, &QPushButton::clicked, this, [this] {
        FRecipients.Clear();
        ShowRecipients();
    });
    connect(BtnInputID, &QPushButton::clicked, this, [this] {
        AddByInput(QStringLiteral("请输入对方用户ID"), QStringLiteral("对方用户ID"), false);
    });
    connect(BtnInputNum, &QPushButton::clicked, this, [this] {
        AddByInput(QStringLiteral("请输入对方手机号码"), QStringLiteral("手机号码"), true);
    });
    connect(btnOpen, &QPushButton::clicked, this, &TfrmSendPhoneMes::btnOpenClick);
    connect(BtnSend, &QPushButton::clicked, this, &TfrmSendPhoneMes::BtnSendClick);
    connect(BtnCancle, &QPushButton::clicked, this, &QWidget::close);
}

// The tree is redrawn only if the list took the row. A blank nickname or a number already present
// is dropped without a message.
void TfrmSendPhoneMes::AddItem(const QString& ANickName, const QString& APhoneNum) {
    if (FRecipients.AddItem(ANickName, APhoneNum))
        ShowRecipients();
}

void TfrmSendPhoneMes::LoadGroupUser(const QList<const TMeInfo*>& Members) {
    for (const TMeInfo* info : Members)
        FRecipients.AddItem(info->NickName, info->PhoneNum);
    ShowRecipients();
}

// Clearing the tree also drops the selection, so indexes taken from it must be gathered before
// this call.
void TfrmSendPhoneMes::ShowRecipients() {
    ListViewToUser->clear();
    for (int i = 0; i < FRecipients.Count(); ++i) {
        const TPhoneRecipient& r = FRecipients.At(i);
        auto* row = new QTreeWidgetItem(ListViewToUser, {r.NickName, r.Shown});
        // The visible cell may be masked, so the full number is kept as hidden data on the row.
        row->setData(0, Qt::UserRole, r.PhoneNum);
    }
    GbRecUserList->setTitle(PhoneRecipientsCaption(FRecipients.Count()));
}

// Counts UTF-16 units, not visible signs: a Chinese character counts as 1, an emoji outside the
// basic plane as 2.
void TfrmSendPhoneMes::ContentChanged() {
    LbHint->setText(PhoneTypedText(int(mmContent->toPlainText().size())));
}

void TfrmSendPhoneMes::BtnAddClick() {
    ShowPhoneMesUserList(*this);
}

void TfrmSendPhoneMes::BtnDeleteClick() {
    // The indexes are collected first and handed over in one call. Removing row by row would shift
    // the later ones: after row 1 goes, the old row 3 is row 2. With nothing selected the list
    // stays empty.
    QList<int> rows;
    for (QTreeWidgetItem* item : ListViewToUser->selectedItems())
        rows << ListViewToUser->indexOfTopLevelItem(item);
    FRecipients.Remove(rows);
    ShowRecipients();
}

// Looks the typed text up among the user's contacts, by number or by ID, and adds the contact
// found. The nickname and number come from the contact record, not from the input.
void TfrmSendPhoneMes::AddByInput(const QString& Caption, const QString& Prompt, bool ByNumber) {
    QString value;
    if (!InputQuery || !InputQuery(this, Caption, Prompt, value))
        return;
    value = value.trimmed();
    // Blank input skips the lookup and ends in the same message as an unknown contact.
    const TMeInfo* info = value.isEmpty() ? nullptr
                          : ByNumber      ? FClient.FindFriendInfoByNum(value)
                                          : FClient.FindFriendInfoByID(value);
    if (info)
        AddItem(info->NickName, info->PhoneNum);
    else
        Info(this, ByNumber ? QStringLiteral("该手机号码不是自己好友的手机号码，请重新输入！")
                            : QStringLiteral("该用户不是自己好友，请重新输入！"));
}

void TfrmSendPhoneMes::btnOpenClick() {
    FRecipients.Clear();
    ShowRecipients();
    const QString file = OpenDlg ? OpenDlg(this) : QString();
    if (file.isEmpty())
        return;
    QFile list(file);
    if (!list.open(QIODevice::ReadOnly)) {
        ShowMessageBox(this, QStringLiteral("无法读取文件：") + file, QStringLiteral("提示"),
                       TMsgIcon::Error);
        return;
    }
    // Import replaces the rows and shows the numbers in full, unlike AddItem, which masks them
    // according to the user type.
    FRecipients.Import(PhoneListLines(list.readAll()));
    ShowRecipients();
}

// Each refused check returns with the window still open, so the text and the recipients are kept
// for another try.
void TfrmSendPhoneMes::BtnSendClick() {
    const QString memo = mmContent->toPlainText();
    const TPhoneSendCheck check = CheckPhoneSend(memo, FRecipients, FClient.MeInfo.PhoneMesCount);
    switch (check) {
    case TPhoneSendCheck::EmptyContent:
        // PhoneSendCheckText has no text for this case; moving the focus is the only response.
        mmContent->setFocus();
        return;
    case TPhoneSendCheck::NoRecipient:
        Info(this, PhoneSendCheckText(check));
        ListViewToUser->setFocus();
        return;
    case TPhoneSendCheck::OverBalance:
        Info(this, PhoneSendCheckText(check));
        return;
    case TPhoneSendCheck::Ok:
        break;
    }
    // The message is built from the controls and the list, so it has to be handed over before
    // close starts the teardown of the window.
    FClient.SendPhoneMessage(
        BuildPhoneMes(memo, FRecipients, DtpDate->dateTime(), CbIsOntime->isChecked()));
    close();
}

// Client counts only when a window is created; one that is already open keeps the client it was
// built with.
static TfrmSendPhoneMes* OpenSendPhoneMes(TKestAppClient& Client) {
    if (!frmSendPhoneMes)
        frmSendPhoneMes = new TfrmSendPhoneMes(Client);
    return frmSendPhoneMes;
}

static TfrmSendPhoneMes* BringToFront(TfrmSendPhoneMes* Form) {
    Form->show();
    Form->raise();
    Form->activateWindow();
    return Form;
}

// With a window already open, its text and recipients stay and this recipient is added to them.
TfrmSendPhoneMes* ShowSendPhoneMes(TKestAppClient& Client, const QString& NickName,
                                   const QString& PhoneNum) {
    TfrmSendPhoneMes* form = OpenSendPhoneMes(Client);
    form->AddItem(NickName, PhoneNum);
    return BringToFront(form);
}

TfrmSendPhoneMes* ShowSendPhoneMesToGroup(TKestAppClient& Client,
                                          const QList<const TMeInfo*>& Members) {
    TfrmSendPhoneMes* form = OpenSendPhoneMes(Client);
    form->LoadGroupUser(Members);
    return BringToFront(form);
}
