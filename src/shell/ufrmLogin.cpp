/*
 * Runs the login as a modal dialog around an answer that arrives later. A click on the login
 * button checks the fields, puts them into the client's MeInfo, locks the controls and starts the
 * login; then either LoginAnswered brings the result or the one-second timer gives up.
 * EnableControl ties the lock to that timer, so the controls are never locked without a time-out
 * running. Every way of closing passes through done, which ends the program unless the login flag
 * was set before.
 */
#include "shell/ufrmLogin.h"

#include "link/uKestAppClient.h"
#include "platform/uMessageBox.h"
#include "platform/uProcess.h"
#include "shell/fReg.h"
#include "shell/uAppConfig.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

const QString TipTitle = QStringLiteral("提示");

QPixmap BannerPicture(const QSize& Size) {
    QPixmap picture(Size);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, Size.width(), Size.height());
    gradient.setColorAt(0, QColor(0x0b, 0x3d, 0x7a));
    gradient.setColorAt(1, QColor(0x2a, 0x7f, 0xc9));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QString::fromLatin1(ApplicationTitle));
    return picture;
}

QLabel* LinkLabel(const QString& Caption, QWidget* Parent) {
    auto* label = new QLabel(Caption, Parent);
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(QStringLiteral("color: #1a5fb4; text-decoration: underline;"));
    return label;
}

} // namespace

TfrmLogin::TfrmLogin(TKestAppClient& AppClient, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , FAppClient(AppClient) {
    setWindowTitle(QStringLiteral("VornexTrade 登录"));
    setFixedSize(400, 313);

    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, 400, 90);
    Image1->setPixmap(BannerPicture(Image1->size()));
    Image1->setCursor(Qt::PointingHandCursor);

    Label3 = new QLabel(QString::fromLatin1(ApplicationTitle), this);
    Label3->setGeometry(0, 98, 400, 26);
    Label3->setAlignment(Qt::AlignCenter);
    QFont titleFont = Label3->font();
    titleFont.setPointSize(13);
    titleFont.setBold(true);
    Label3->setFont(titleFont);

    Label1 = new QLabel(QStringLiteral("账    号："), this);
    Label1->setGeometry(70, 138, 80, 24);
    edUserName = new QLineEdit(this);
    edUserName->setGeometry(150, 138, 180, 24);
    Label1->setBuddy(edUserName);

    Label2 = new QLabel(QStringLiteral("密    码："), this);
    Label2->setGeometry(70, 172, 80, 24);
    edPassword = new QLineEdit(this);
    edPassword->setGeometry(150, 172, 180, 24);
    edPassword->setEchoMode(QLineEdit::Password);
    Label2->setBuddy(edPassword);

    ckUser = new QCheckBox(QStringLiteral("记住"), this);
    ckUser->setGeometry(150, 204, 120, 22);
    ckUser->setChecked(true);

    BtnLogin = new QPushButton(QStringLiteral("登 录"), this);
    BtnLogin->setGeometry(120, 236, 80, 28);
    // With autoDefault on, Return in the password field could also press a button of the dialog;
    // off, the returnPressed connection alone starts the login.
    BtnLogin->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("取 消"), this);
    BtnCancel->setGeometry(210, 236, 80, 28);
    BtnCancel->setAutoDefault(false);
    // Keyboard users reach every control, in reading order.
    setTabOrder(edUserName, edPassword);
    setTabOrder(edPassword, ckUser);
    setTabOrder(ckUser, BtnLogin);
    setTabOrder(BtnLogin, BtnCancel);

    lblReg = LinkLabel(QStringLiteral("注册新账号"), this);
    lblReg->setGeometry(16, 284, 100, 20);
    RzLabel1 = LinkLabel(QStringLiteral("检测升级"), this);
    RzLabel1->setGeometry(320, 284, 70, 20);
    // A QLabel has no clicked signal, so the banner and both links report their clicks through
    // eventFilter.
    for (QLabel* link : {Image1, lblReg, RzLabel1})
        link->installEventFilter(this);

    TmrTimeOut = new QTimer(this);
    TmrTimeOut->setInterval(1000);

    connect(BtnLogin, &QPushButton::clicked, this, &TfrmLogin::BtnLoginClick);
    connect(edPassword, &QLineEdit::returnPressed, this, &TfrmLogin::BtnLoginClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmLogin::reject);
    connect(TmrTimeOut, &QTimer::timeout, this, &TfrmLogin::TmrTimeOutTimer);

    // Centres the dialog on the usable area: for 1920 x 1040 at the origin the centre is (959,
    // 519), the dialog's own is (199, 156), so it moves to (760, 363).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Comes last because it writes into edUserName, which has to exist by then.
    LoadConfig();
}

void TfrmLogin::LoadConfig() {
    const TIniFile ini(PathInfo().ConfigFile());
    edUserName->setText(ini.ReadString(QStringLiteral("TradeParam"), QStringLiteral("User"), {}));
    // ServerHost is not a member of the dialog: it outlives it, and each load replaces it, with an
    // empty text when the key is absent.
    ServerHost = ini.ReadString(QStringLiteral("Server"), QStringLiteral("Host"), {}).trimmed();
}

void TfrmLogin::SaveConfig() {
    // Unticked, the name stored earlier stays as it is. Only the user name is written here, not
    // the password.
    if (!ckUser->isChecked())
        return;
    TIniFile(PathInfo().ConfigFile())
        .WriteString(QStringLiteral("TradeParam"), QStringLiteral("User"),
                     edUserName->text().trimmed());
}

// BtnCancel is left out on purpose of the lock: the user can still leave while an answer is
// pending. Either direction resets the tick count, so each attempt gets its full time.
void TfrmLogin::EnableControl(bool ABool) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{edUserName, edPassword, ckUser, BtnLogin})
        control->setEnabled(ABool);
    FTimeOutCount = 0;
    if (ABool)
        TmrTimeOut->stop();
    else
        TmrTimeOut->start();
}

void TfrmLogin::SetTryTimes(int Value) {
    FTryTimes = Value;
    // With MaxTryTimes at 4, the first three failures return here; the fourth shows the message
    // and closes the dialog.
    if (FTryTimes < MaxTryTimes)
        return;
    ShowMessageBox(this, QStringLiteral("你密码错误的次数超过了三次，系统将自动退出！"), TipTitle,
                   TMsgIcon::Error);
    reject();
}

// FWaiting falls first, so code that runs later sees that answers are no longer for this dialog.
// The login flag must be set before accept is called, or a successful login would end the program
// too.
void TfrmLogin::done(int Result) {
    FWaiting = false;
    TmrTimeOut->stop();
    if (!FIsLogin)
        HaltProgram(0);
    QDialog::done(Result);
}

// Clicks are only observed: the event goes on to the base class, so the labels still handle it
// themselves.
bool TfrmLogin::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        if (Watched == Image1)
            Image1Click();
        else if (Watched == lblReg)
            lblRegClick();
        else if (Watched == RzLabel1)
            RzLabel1Click();
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmLogin::BtnLoginClick() {
    // Both fields are trimmed before the check, so an entry of nothing but spaces is refused as
    // empty.
    const QString userId = edUserName->text().trimmed();
    if (userId.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("帐号不能为空！"), TipTitle, TMsgIcon::Information);
        edUserName->setFocus();
        return;
    }
    const QString password = edPassword->text().trimmed();
    if (password.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("密码不能为空！"), TipTitle, TMsgIcon::Information);
        edPassword->setFocus();
        return;
    }
    // Login takes no arguments, so the ID and password have to be in MeInfo before the call.
    FAppClient.MeInfo.UserId = userId;
    FAppClient.MeInfo.UserPwd = password;
    // Locked first, so an answer raised while Login runs finds the dialog waiting.
    EnableControl(false);
    FAppClient.Login();
}

void TfrmLogin::TmrTimeOutTimer() {
    // Ticks 1 to 9 return here; the tenth, about ten seconds after the lock, gives up.
    if (++FTimeOutCount < TimeOutTicks)
        return;
    // The link is dropped before the controls come back, so the old attempt is gone when a new one
    // can start. A time-out does not count as a failed try.
    FAppClient.DisConnect();
    EnableControl(true);
    ShowMessageBox(this, QStringLiteral("登录超时，请重试！"), TipTitle, TMsgIcon::Error);
}

void TfrmLogin::lblRegClick() {
    ShowRegForm(this);
}

void TfrmLogin::RzLabel1Click() {
    StartUpdater(this);
}

void TfrmLogin::Image1Click() {
    OpenWebAddress(TAppConfig().HomePage);
}

void StartUpdater(QWidget* Parent) {
    StartProgramOrTell(Parent, QStringLiteral("升级程序"), TAppConfig().Updater,
                       {QStringLiteral("Forceupdate")});
}

void TfrmLogin::LoginAnswered(int errorid, const QString& ErrorText, bool StartsUpdater) {
    if (errorid == 0) {
        // Saved while the dialog is still open, as the name and the tick are read from its
        // controls.
        SaveConfig();
        SetIsLogin(true);
        accept();
        return;
    }
    // This also stops the timer, which could otherwise report a time-out while the message box
    // below is open.
    EnableControl(true);
    FAppClient.DisConnect();
    if (!ErrorText.isEmpty())
        ShowMessageBox(this, ErrorText, TipTitle, TMsgIcon::Error);
    if (StartsUpdater)
        StartUpdater(this);
    // The dialog may have closed itself meanwhile (a nested loop of the message box).
    if (FWaiting)
        SetTryTimes(TryTimes() + 1);
}

void ShowLoginForm(TKestAppClient& AppClient, const std::function<void(TfrmLogin& Dialog)>& Shown) {
    ClientVersion = QStringLiteral("1.2.9");
    TfrmLogin dialog(AppClient);
    // Called before exec blocks, so the caller can keep hold of the dialog and pass the answer to
    // it. The dialog lives on this stack frame: the reference is dead once this function returns.
    if (Shown)
        Shown(dialog);
    dialog.exec();
}
