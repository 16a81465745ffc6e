// The room window's widgets and menus, as designed for an 840 x 459 window.

#include "compose/ufrmComposeBox.h"
#include "platform/uMemoLimit.h"
#include "platform/uRatioSplitter.h"
#include "platform/uRoleProxy.h"
#include "platform/uWebPane.h"
#include "rooms/ufrmChat.h"
#include "shell/uPathInfo.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Widgets keep their captions (or hints) as accessible names, so the window can be driven by
// its texts.
template <typename W> W* Named(W* Widget, const char* Name, const QString& Text) {
    // Gives back the same pointer with its own type, so a widget can be created, named and stored
    // in its member in one expression.
    Widget->setObjectName(QString::fromLatin1(Name));
    Widget->setAccessibleName(Text);
    return Widget;
}

// A hint, when given, becomes the tooltip and takes the caption's place as accessible name.
// BtnMesFont shows "A" but is found as "字体设置"; BtnSendCmd has no hint and is found by its caption
// "发送指令".
QPushButton* Button(QWidget* Parent, const char* Name, const QString& Caption,
                    const QString& Hint = QString()) {
    auto* b = Named(new QPushButton(Caption, Parent), Name, Hint.isEmpty() ? Caption : Hint);
    if (!Hint.isEmpty())
        b->setToolTip(Hint);
    return b;
}

// The box comes without a layout. The caller installs one, through Column() or, as for
// GbInputNotice, a QHBoxLayout of its own.
QGroupBox* Group(QWidget* Parent, const char* Name, const QString& Caption) {
    return Named(new QGroupBox(Caption, Parent), Name, Caption);
}

// A pane gets an object name only, no accessible name, and it still has to be put into its
// parent's layout by the caller.
TWebPane* Pane(QWidget* Parent, const char* Name) {
    auto* pane = new TWebPane(Parent);
    pane->setObjectName(QString::fromLatin1(Name));
    return pane;
}

// A memo that refuses text beyond `MaxLength` characters.
QPlainTextEdit* Memo(QWidget* Parent, const char* Name, const QString& Caption, int MaxLength) {
    auto* memo = Named(new QPlainTextEdit(Parent), Name, Caption);
    LimitMemoLength(memo, MaxLength);
    return memo;
}

// Passing the parent to the constructor installs the layout on that widget, and a widget holds one
// layout only, so call this once per widget and keep the result if more is to be added. Group
// boxes use the margin of 2; bare container widgets pass 0 so that nested margins do not add up.
QVBoxLayout* Column(QWidget* Parent, int Margin = 2) {
    auto* l = new QVBoxLayout(Parent);
    l->setContentsMargins(Margin, Margin, Margin, Margin);
    l->setSpacing(2);
    return l;
}

// Items are UTF-8 literals, hence fromUtf8 below. The first item added to an empty combo becomes
// the current one, so each combo built here starts on the first entry of its list.
QComboBox* Combo(QWidget* Parent, const char* Name, const QString& Caption,
                 std::initializer_list<const char*> Items) {
    auto* combo = Named(new QComboBox(Parent), Name, Caption);
    for (const char* item : Items)
        combo->addItem(QString::fromUtf8(item));
    return combo;
}

} // namespace

// splMain puts RzSplitter2 on the left and the instruction half on the right. RzSplitter2 in turn
// holds RzSplitter3, with the public pane above the private one, and the input area below it. The
// inner splitters and the two group boxes join their splitter by parentage alone, so the order in
// which they are created is the order in which they appear.
void TfrmChat::BuildControls() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    splMain = new TRatioSplitter(Qt::Horizontal, 50, this);
    splMain->setObjectName(QStringLiteral("splMain"));
    root->addWidget(splMain);

    RzSplitter2 = new TRatioSplitter(Qt::Vertical, 75, splMain);
    RzSplitter2->setObjectName(QStringLiteral("RzSplitter2"));
    RzSplitter3 = new TRatioSplitter(Qt::Vertical, 75, RzSplitter2);
    RzSplitter3->setObjectName(QStringLiteral("RzSplitter3"));
    GbPublic = Group(RzSplitter3, "GbPublic", QStringLiteral("公共交流区"));
    WebPublic = Pane(GbPublic, "WebPublic");
    Column(GbPublic)->addWidget(WebPublic);
    GbAlone = Group(RzSplitter3, "GbAlone", QStringLiteral("私聊区域"));
    WebAlone = Pane(GbAlone, "WebAlone");
    Column(GbAlone)->addWidget(WebAlone);
    // BuildInputArea() and BuildRightHalf() use RzSplitter2 and splMain as parents, so both
    // splitters must exist before these calls.
    RzSplitter2->addWidget(BuildInputArea());
    splMain->addWidget(BuildRightHalf());

    // The waiting label belongs to no layout: it floats over the splitters, above them because it
    // is created later as their sibling. That is why it needs adjustSize() for its size, and why
    // its position has to be set by hand whenever the window's size changes.
    PlWait = Named(new QLabel(QStringLiteral("正在连接......请稍候！"), this), "PlWait",
                   QStringLiteral("正在连接......请稍候！"));
    PlWait->setAlignment(Qt::AlignCenter);
    PlWait->setStyleSheet(QStringLiteral("background:#FF0000;color:#FFFFFF;font-size:14pt;"
                                         "padding:12px;border:1px solid #800000"));
    PlWait->adjustSize();
    BuildMenus();
}

QWidget* TfrmChat::BuildInputArea() {
    auto* area = new QWidget(RzSplitter2);
    auto* column = Column(area, 0);
    gbInputMes = Group(area, "gbInputMes", QStringLiteral("消息内容"));
    auto* input = Column(gbInputMes);
    MmoMesContent = Named(new TComposeBox(gbInputMes), "MmoMesContent", QStringLiteral("消息内容"));
    MmoMesContent->SetMaxLength(500);
    // With stretch 1 the message box takes all the height that the fixed 32-pixel tool bar below
    // leaves over.
    input->addWidget(MmoMesContent, 1);

    auto* bar = new QWidget(gbInputMes);
    bar->setFixedHeight(32);
    auto* tools = new QHBoxLayout(bar);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(2);
    BtnMesFont = Button(bar, "BtnMesFont", QStringLiteral("A"), QStringLiteral("字体设置"));
    BtnMesFace = Button(bar, "BtnMesFace", QStringLiteral("☺"), QStringLiteral("发送表情"));
    BtnOPenImg = Button(bar, "BtnOPenImg", QStringLiteral("图"), QStringLiteral("选择图片"));
    BtnCutScreen = Button(bar, "BtnCutScreen", QStringLiteral("截"), QStringLiteral("屏幕截图"));
    BtnCutScreenMenu = Button(bar, "BtnCutScreenMenu", QStringLiteral("↓"));
    BtnMusic = Button(bar, "BtnMusic", QStringLiteral("♫"), QStringLiteral("背景音乐"));
    for (QPushButton* b : {BtnMesFont, BtnMesFace, BtnOPenImg, BtnCutScreen, BtnMusic})
        b->setFixedWidth(28);
    BtnCutScreenMenu->setFixedWidth(18);
    CbMesWeibo =
        Named(new QCheckBox(QStringLiteral("微博"), bar), "CbMesWeibo", QStringLiteral("微博"));
    cmbItem = Combo(bar, "cmbItem", QStringLiteral("消息分类"),
                    {"同步历程", "每日行情", "新闻资讯", "盘中寄语", "交易思想", "专家观点"});
    cbbGoodsType = Combo(bar, "cbbGoodsType", QStringLiteral("品种分类"),
                         {"综合", "农产品", "金属", "能化", "金融"});
    // Index 0 stands for everybody and the users follow it, so user row n of the model sits at
    // combo index n + 1. Code that turns a choice into a user has to take off that one.
    CbbUserList = Combo(bar, "CbbUserList", QStringLiteral("接收人"), {"所有用户"});
    CbbUserList->setMinimumWidth(100);
    BtnSendMes = Button(bar, "BtnSendMes", QStringLiteral("发送"));
    BtnSendkeyPopup = Button(bar, "BtnSendkeyPopup", QStringLiteral("↓"));
    BtnSendkeyPopup->setFixedWidth(18);
    // The element type is spelled out because the list mixes buttons, a check box and combos, from
    // which a plain braced list cannot deduce a common type. The list of buttons above needs no
    // such help.
    for (QWidget* w : std::initializer_list<QWidget*>{BtnMesFont, BtnMesFace, BtnOPenImg,
                                                      BtnCutScreen, BtnCutScreenMenu, BtnMusic,
                                                      CbMesWeibo, cmbItem, cbbGoodsType})
        tools->addWidget(w);
    // The stretch keeps the recipient and the send buttons at the right edge, apart from the tools
    // on the left.
    tools->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{CbbUserList, BtnSendMes, BtnSendkeyPopup})
        tools->addWidget(w);
    input->addWidget(bar);
    column->addWidget(gbInputMes, 1);

    PlVideo = new QWidget(area);
    PlVideo->setObjectName(QStringLiteral("PlVideo"));
    PlVideo->setFixedHeight(25);
    // A hidden widget takes no space in a box layout, so the 25-pixel strip costs the message box
    // nothing until it is shown.
    PlVideo->hide();
    column->addWidget(PlVideo);
    return area;
}

// The instruction group has stretch 1 and the block below it a fixed height, so a taller window
// enlarges only the group, and within it the WebZhilin pane.
QWidget* TfrmChat::BuildRightHalf() {
    auto* half = new QWidget(splMain);
    auto* column = Column(half, 0);
    GbZhilin = Group(half, "GbZhilin", QStringLiteral("交易实验室"));
    auto* lab = Column(GbZhilin);
    WebZhilin = Pane(GbZhilin, "WebZhilin");
    WebZhilin->SetHintText(QStringLiteral("webzhilin"));
    WebZhilin->setToolTip(QStringLiteral("webzhilin"));
    lab->addWidget(WebZhilin, 1);
    // The trailing spaces are part of the text and, through Named(), of the accessible name too; a
    // lookup by exact name has to include them.
    const QString hint = QStringLiteral("实验室内容仅供内部测评观摩，杜绝跟随操作，风险自负！   ");
    FXHint = Named(new QLabel(hint, GbZhilin), "FXHint", hint);
    FXHint->setFixedHeight(37);
    FXHint->setStyleSheet(QStringLiteral("color:#FF0000;font-weight:bold"));
    FXHint->hide();
    lab->addWidget(FXHint);

    PlZhiLin = new QWidget(GbZhilin);
    PlZhiLin->setObjectName(QStringLiteral("PlZhiLin"));
    PlZhiLin->setFixedHeight(116);
    auto* cmd = new QHBoxLayout(PlZhiLin);
    cmd->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("交易指令："), PlZhiLin);
    cmd->addWidget(label, 0, Qt::AlignTop);
    MmoZhiLin = Memo(PlZhiLin, "MmoZhiLin", QStringLiteral("交易指令："), 200);
    cmd->addWidget(MmoZhiLin, 1);
    // Created without a parent: the buttons already belong to PlZhiLin, and addLayout() below
    // hands this layout over to `cmd`.
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    BtnSetCmdFont = Button(PlZhiLin, "BtnSetCmdFont", QStringLiteral("字体设置"));
    BtnCreateZhiLin = Button(PlZhiLin, "BtnCreateZhiLin", QStringLiteral("格式化指令"));
    rzbtbtnClear = Button(PlZhiLin, "rzbtbtnClear", QStringLiteral("清除指令"));
    CbCmdWeibo = Named(new QCheckBox(QStringLiteral("微博"), PlZhiLin), "CbCmdWeibo",
                       QStringLiteral("微博"));
    // Starts ticked, unlike CbMesWeibo in the message bar, so an instruction is marked for the
    // microblog unless the user unticks it, while a message has to be ticked first.
    CbCmdWeibo->setChecked(true);
    BtnSendCmd = Button(PlZhiLin, "BtnSendCmd", QStringLiteral("发送指令"));
    for (QWidget* w : std::initializer_list<QWidget*>{BtnSetCmdFont, BtnCreateZhiLin, rzbtbtnClear,
                                                      CbCmdWeibo, BtnSendCmd})
        buttons->addWidget(w);
    cmd->addLayout(buttons);
    lab->addWidget(PlZhiLin);
    column->addWidget(GbZhilin, 1);
    column->addWidget(BuildRightBottom());
    return half;
}

QWidget* TfrmChat::BuildRightBottom() {
    // The window is only a provisional parent. BuildRightHalf() adds the returned widget to its
    // own column, and that moves it under the right half.
    PlRightBottom = new QWidget(this);
    PlRightBottom->setObjectName(QStringLiteral("PlRightBottom"));
    // This height is shared out among fixed parts. The state line takes 30 and the spacing 2,
    // which leaves 248 for the row above. There the history box takes 150 and the spacing 2,
    // leaving 96 for the user list; beside it the notice editor takes 110 and the spacing 2,
    // leaving 136 for the latest notice. Changing one fixed height moves these remainders.
    PlRightBottom->setFixedHeight(280);
    auto* column = Column(PlRightBottom, 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);

    PlUserList = new QWidget(PlRightBottom);
    PlUserList->setObjectName(QStringLiteral("PlUserList"));
    PlUserList->setFixedWidth(170);
    auto* users = Column(PlUserList, 0);
    GbUserList = Group(PlUserList, "GbUserList", QStringLiteral("在线人员列表"));
    ListViewUser = Named(new QListView(GbUserList), "ListViewUser", QStringLiteral("用户名"));
    ListViewUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewUser->setSelectionMode(QAbstractItemView::SingleSelection);
    // With this policy a right click makes the view emit customContextMenuRequested instead of
    // handling the menu itself; the menu appears only if a slot shows it.
    ListViewUser->setContextMenuPolicy(Qt::CustomContextMenu);
    ListViewUser->setIconSize(QSize(16, 16));
    Column(GbUserList)->addWidget(ListViewUser);
    users->addWidget(GbUserList, 1);
    GbZhuanJiaZl = Group(PlUserList, "GbZhuanJiaZl", QStringLiteral("查阅直播间历史"));
    GbZhuanJiaZl->setToolTip(QStringLiteral("点击查阅本直播间直播历史"));
    GbZhuanJiaZl->setFixedHeight(150);
    WebZhuanJia = Pane(GbZhuanJiaZl, "WebZhuanJia");
    Column(GbZhuanJiaZl)->addWidget(WebZhuanJia);
    users->addWidget(GbZhuanJiaZl);
    row->addWidget(PlUserList);

    auto* notice = new QWidget(PlRightBottom);
    notice->setObjectName(QStringLiteral("PlNotice"));
    auto* notices = Column(notice, 0);
    GbInputNotice = Group(notice, "GbInputNotice", QStringLiteral("编写直播间公告"));
    auto* write = new QHBoxLayout(GbInputNotice);
    write->setContentsMargins(2, 2, 2, 2);
    MmRoomNotice = Memo(GbInputNotice, "MmRoomNotice", QStringLiteral("编写直播间公告"), 200);
    write->addWidget(MmRoomNotice, 1);
    auto* noticeButtons = new QVBoxLayout;
    btnFontNotice = Button(GbInputNotice, "btnFontNotice", QStringLiteral("字体"));
    BtnSendNotice = Button(GbInputNotice, "BtnSendNotice", QStringLiteral("发送"));
    noticeButtons->addWidget(btnFontNotice);
    noticeButtons->addWidget(BtnSendNotice);
    noticeButtons->addStretch(1);
    write->addLayout(noticeButtons);
    GbInputNotice->setFixedHeight(110);
    notices->addWidget(GbInputNotice);
    GbKehuNotice = Group(notice, "GbKehuNotice", QStringLiteral("直播间最新公告"));
    WebNotice = Pane(GbKehuNotice, "WebNotice");
    Column(GbKehuNotice)->addWidget(WebNotice);
    notices->addWidget(GbKehuNotice, 1);
    row->addWidget(notice, 1);
    column->addLayout(row, 1);

    auto* state = new QWidget(PlRightBottom);
    state->setFixedHeight(30);
    auto* line = new QHBoxLayout(state);
    line->setContentsMargins(2, 0, 2, 0);
    BtnClearScreen = Button(state, "BtnClearScreen", QStringLiteral("记录"));
    chkSpjy = Named(new QCheckBox(QStringLiteral("关联交易模型"), state), "chkSpjy",
                    QStringLiteral("关联交易模型"));
    chkSpjy->hide();
    PlZhuanJiaState = Named(new QLabel(state), "PlZhuanJiaState", QStringLiteral("专家状态"));
    // By default a QLabel guesses whether its text is rich text. The plain format shows tags in a
    // name or state as ordinary characters; LbVideoState below is set the same way.
    PlZhuanJiaState->setTextFormat(Qt::PlainText);
    PlZhuanJiaState->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LbVideoState = Named(new QLabel(state), "LbVideoState", QStringLiteral("视频教学状态"));
    LbVideoState->setTextFormat(Qt::PlainText);
    LbVideoState->setStyleSheet(QStringLiteral("color:#FF0000"));
    LbVideoState->hide();
    line->addWidget(BtnClearScreen);
    line->addWidget(chkSpjy);
    line->addWidget(LbVideoState);
    // Stretch 1 gives the state label the rest of the line, and its right alignment keeps the text
    // at the window's edge whether or not the hidden controls before it are shown.
    line->addWidget(PlZhuanJiaState, 1);
    column->addWidget(state);
    return PlRightBottom;
}

// Builds three menus: the choice of send key, the actions on a user, and history and clearing for
// the three panes. Only the last is connected here.
void TfrmChat::BuildMenus() {
    PpMenuSend = new QMenu(this);
    PpMenuSend->setObjectName(QStringLiteral("PpMenuSend"));
    // An action group is exclusive by default: checking one of the two send keys unchecks the
    // other, so exactly one is in force once the first has been checked.
    auto* keys = new QActionGroup(PpMenuSend);
    mnEnter = PpMenuSend->addAction(QStringLiteral("按Enter发送"));
    mnEnter->setObjectName(QStringLiteral("mnEnter"));
    mnCtrlEnter = PpMenuSend->addAction(QStringLiteral("按Ctrl+Enter发送"));
    mnCtrlEnter->setObjectName(QStringLiteral("mnCtrlEnter"));
    for (QAction* a : {mnEnter, mnCtrlEnter}) {
        a->setCheckable(true);
        keys->addAction(a);
    }
    // Ctrl+Enter is the initial choice, which leaves plain Enter free for line breaks until
    // another setting is applied.
    mnCtrlEnter->setChecked(true);

    PpUser = new QMenu(this);
    PpUser->setObjectName(QStringLiteral("PpUser"));
    // The menu owns the action it creates, so the pointers kept in members stay valid as long as
    // the menu does.
    const auto item = [](QMenu* Menu, const char* Name, const QString& Caption) {
        QAction* a = Menu->addAction(Caption);
        a->setObjectName(QString::fromLatin1(Name));
        return a;
    };
    mnSetAssistant = item(PpUser, "mnSetAssistant", QStringLiteral("设为助理"));
    mnSetAssistant->setVisible(false);
    mnKick = item(PpUser, "mnKick", QStringLiteral("踢出互动区"));
    mnViewBackList = item(PpUser, "mnViewBackList", QStringLiteral("查看黑名单"));
    mnViewAssistant = item(PpUser, "mnViewAssistant", QStringLiteral("查看助理列表"));

    PpMenuHistory = new QMenu(this);
    PpMenuHistory->setObjectName(QStringLiteral("PpMenuHistory"));
    QMenu* history = PpMenuHistory->addMenu(QStringLiteral("历史记录"));
    QMenu* clear = PpMenuHistory->addMenu(QStringLiteral("清屏"));
    // Each row yields two actions with the same caption, one in the history submenu and one in the
    // clearing submenu, so their object names are what tells them apart. A further pane needs a
    // row here and a case in the choice of feed below.
    const struct {
        const char* History;
        const char* Clear;
        const char* Caption;
        THistoryType Type;
    } panes[] = {{"mnPubHistory", "mnPubClear", "公共交流区", HT_PubMes},
                 {"mnAloneHistory", "mnAloneClear", "私聊区域", HT_AloneMes},
                 {"mnZhilinHistory", "mnZhilinClear", "交易实验室", HT_ZhiLin}};
    for (const auto& p : panes) {
        // The handlers run long after `panes` and `p` are gone, so they capture a copy of the type
        // rather than a reference to the row.
        const THistoryType type = p.Type;
        connect(item(history, p.History, QString::fromUtf8(p.Caption)), &QAction::triggered, this,
                [this, type] { ShowHistoryOf(type); });
        // The feed is looked up when the action fires, not now, so the menus may be built before
        // the feeds exist. A type other than HT_PubMes and HT_AloneMes falls through to FZhilin.
        connect(
            item(clear, p.Clear, QString::fromUtf8(p.Caption)), &QAction::triggered, this,
            [this, type] {
                (type == HT_PubMes ? *FPublic : type == HT_AloneMes ? *FAlone : *FZhilin).Clear();
            });
    }
}

// Shows the room's user model twice: in the list through a proxy that adds icons, and in the
// recipient combo, which is a copy kept in step by the model's signals.
void TfrmChat::BindUsers() {
    auto* icons = new TRoleProxy(
        [](const QModelIndex& Source, int Role) -> QVariant {
            if (Role != Qt::DecorationRole)
                return QVariant();
            // Loaded at the first request for an icon and then shared by all room windows, so
            // image files exchanged later show only after a restart.
            static const QIcon man(PathInfo().GetManImageFile(true));
            static const QIcon woman(PathInfo().GetWoManImageFile(true));
            // 0 selects the man's picture and any other value the woman's. A row without a value
            // for SexRole also converts to 0.
            return Source.data(TRoomUserModel::SexRole).toInt() == 0 ? man : woman;
        },
        this);
    icons->setSourceModel(&FState.Users());
    ListViewUser->setModel(icons);
    // The combo follows the source model rather than the proxy, so the row numbers it receives are
    // those of FState.Users().
    TRoomUserModel& users = FState.Users();
    // First and Last are both included: 3 and 5 mean three new users, which belong at combo
    // indexes 4 to 6.
    connect(&users, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int First, int Last) { InsertRecipients(First, Last); });
    connect(&users, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int First, int Last) { RemoveRecipients(First, Last); });
    // A reset carries no row range, so the combo is rebuilt as a whole. A data change does carry
    // one, but it is ignored and also leads to a full rebuild.
    connect(&users, &QAbstractItemModel::modelReset, this, [this] { MirrorRecipients(); });
    connect(&users, &QAbstractItemModel::dataChanged, this, [this] { MirrorRecipients(); });
}
