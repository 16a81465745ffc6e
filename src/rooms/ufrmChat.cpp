/*
 * Runs one room's window: message, instruction and notice editors, the panes that show what
 * arrives, the user list and the recipient combo. FState holds the room's data and builds what is
 * sent, FClient sends it, and FControls holds the visibility rules that ApplyControls writes to
 * the widgets. Incoming lines enter through WriteStrToWeb and go to the pane of their type.
 * Abilities from elsewhere are callbacks in Features(), looked up when used. FSyncing marks the
 * stretches where code, not the user, changes a selection.
 */
#include "rooms/ufrmChat.h"

#include "compose/uImageList.h"
#include "compose/ufrmComposeBox.h"
#include "link/uKestAppClient.h"
#include "link/uUserRights.h"
#include "platform/uFontChooser.h"
#include "platform/uMessageBox.h"
#include "platform/uRatioSplitter.h"
#include "platform/uVideoClient.h"
#include "platform/uWebPane.h"
#include "render/uClientFuns.h"
#include "render/uDataManage.h"
#include "render/ufrmViewHistory.h"
#include "rooms/uRoomConfig.h"
#include "rooms/ufrmUserList.h"
#include "shell/uAppConfig.h"
#include "shell/uPathInfo.h"
#include "tools/uMusicPlay.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QUrl>

namespace {

// Put into the public pane by IntWeb, ahead of the room's messages.
const QString Guide =
    QStringLiteral("<div style=\"padding:10px;font-size:12px;color:#003399\"><span "
                   "style=\"font-size:14px;color:#FF0000\">【直播间使用指南】</span><br/><br/"
                   ">【公共交流区】共同分享"
                   "交易经验，探讨交易话题，提高交易水平。<br/"
                   ">【交易实验室】内容仅供观摩学习，杜绝跟随操作，风险自负！ "
                   "<br/></div>");

// Both the main and the keypad Enter count. With EnterSends, Enter sends and Ctrl+Enter is left to
// the editor; without it the two swap. Only Ctrl is looked at, so Shift+Enter acts like plain
// Enter.
bool IsSendKey(const QKeyEvent* Key, bool EnterSends) {
    if (Key->key() != Qt::Key_Return && Key->key() != Qt::Key_Enter)
        return false;
    const bool ctrl = Key->modifiers() & Qt::ControlModifier;
    return EnterSends ? !ctrl : ctrl;
}

// Called after each page load, because these settings belong to the body of the page and a newly
// loaded page brings a new body.
void Dress(TWebPane* Pane) {
    Pane->SetBodyBorder(QStringLiteral("none"));
    Pane->SetBodyMargin(QStringLiteral("0px"));
}

} // namespace

// One set shared by all room windows, created on first use.
TfrmChat::TFeatures& TfrmChat::Features() {
    static TFeatures features;
    return features;
}

TfrmChat::TfrmChat(TKestAppClient& Client, TDataManage& Store, QWidget* Parent)
    : QWidget(Parent)
    , FClient(Client)
    , FStore(Store)
    , FState(Client.MeInfo) {
    setObjectName(QStringLiteral("frmChat"));
    setWindowTitle(QStringLiteral("交易互动平台"));
    // Closing destroys the window, so the destructor is where settings are saved and music is
    // stopped.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(840, 459);
    // Comes first: the feeds below take the panes this creates, and later steps use its editors
    // and buttons.
    BuildControls();
    FPublic = std::make_unique<TPaneFeed>(WebPublic);
    FAlone = std::make_unique<TPaneFeed>(WebAlone);
    FZhilin = std::make_unique<TPaneFeed>(WebZhilin);
    BindUsers();
    DressPanes();

    // The creation rules have to be in FControls before ApplyControls, and before any
    // UpdateControl, which builds on them.
    FControls = CreationControls(FClient.MeInfo);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                          QStringLiteral("  ") + GetWeekName(0);
    gbInputMes->setTitle(QStringLiteral("消息内容------当前日期:") + today);
    GbZhilin->setTitle(QStringLiteral("交易实验室------当前日期:") + today);
    ApplyControls();

    // MmRoomNotice is watched too, though eventFilter gives it no send key.
    for (QWidget* memo : std::initializer_list<QWidget*>{MmoMesContent, MmoZhiLin, MmRoomNotice})
        memo->installEventFilter(this);
    MmoMesContent->OnPastePicture = [this](const TImageItem& ImageItem) {
        // Tested at the moment of pasting, so a picture is ignored as long as no handler is set.
        if (Features().InsertImage)
            Features().InsertImage(*this, ImageItem);
    };
    connect(BtnSendMes, &QPushButton::clicked, this, &TfrmChat::BtnSendMesClick);
    connect(BtnSendCmd, &QPushButton::clicked, this, &TfrmChat::BtnSendCmdClick);
    connect(BtnSendNotice, &QPushButton::clicked, this, &TfrmChat::BtnSendNoticeClick);
    connect(rzbtbtnClear, &QPushButton::clicked, this, &TfrmChat::rzbtbtnClearClick);
    connect(BtnSendkeyPopup, &QPushButton::clicked, this,
            [this] { PpMenuSend->popup(QCursor::pos()); });
    connect(BtnClearScreen, &QPushButton::clicked, this,
            [this] { PpMenuHistory->popup(QCursor::pos()); });
    connect(BtnMesFont, &QPushButton::clicked, this,
            [this] { ChooseMemoFont(MmoMesContent, BtnMesFont); });
    connect(BtnSetCmdFont, &QPushButton::clicked, this,
            [this] { ChooseMemoFont(MmoZhiLin, nullptr); });
    connect(btnFontNotice, &QPushButton::clicked, this,
            [this] { ChooseMemoFont(MmRoomNotice, nullptr); });
    connect(BtnCreateZhiLin, &QPushButton::clicked, this, [this] {
        QString text;
        QString heyue;
        // When the callback returns false, the instruction editor and HeyueStr stay as they were.
        if (Features().CreateZhiLin && Features().CreateZhiLin(*this, text, heyue))
            SetFormattedInstruction(text, heyue);
    });
    // Takes a pointer to the member, not a copy of the function, so each click finds the callback
    // set at that time, even one added after this window was built.
    const auto feature = [this](QPushButton* Button,
                                std::function<void(TfrmChat&)> TFeatures::*Member) {
        connect(Button, &QPushButton::clicked, this, [this, Member] {
            if (Features().*Member)
                (Features().*Member)(*this);
        });
    };
    feature(BtnMusic, &TFeatures::Music);
    feature(BtnMesFace, &TFeatures::Face);
    feature(BtnOPenImg, &TFeatures::OpenImage);
    feature(BtnCutScreen, &TFeatures::CutScreen);
    feature(BtnCutScreenMenu, &TFeatures::CutScreenMenu);
    connect(mnKick, &QAction::triggered, this, [this] {
        // The user is read when the item is triggered, not when the menu opens; if the selection
        // has gone by then, nothing is sent.
        const QString user = FState.GetSelectedUserID();
        if (!user.isEmpty())
            FClient.KickUser(FState.RoomID, user, FState.Roomdeptid);
    });
    connect(mnSetAssistant, &QAction::triggered, this, [this] {
        const QString user = FState.GetSelectedUserID();
        if (!user.isEmpty())
            FClient.SetAssistant(FState.RoomID, user, FState.Roomdeptid);
    });
    connect(mnViewBackList, &QAction::triggered, this, [this] {
        // Handed the list as it stands at the click.
        ShowBackList(FClient, FState.RoomID, FState.Roomdeptid, FState.BackList, this);
    });
    connect(mnViewAssistant, &QAction::triggered, this, [this] {
        ShowAssistantList(FClient, FState.RoomID, FState.Roomdeptid, FState.AssistantList(), this);
    });
    connect(ListViewUser, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { PopupUserMenu(ListViewUser->viewport()->mapToGlobal(At)); });
    connect(ListViewUser, &QAbstractItemView::clicked, this, [this](const QModelIndex& Index) {
        if (!FSyncing)
            FState.SelectRow(Index.row());
    });
    // Covers only the loss of a selection, which clicked does not report; choosing a row is
    // handled above.
    connect(ListViewUser->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!FSyncing && !ListViewUser->selectionModel()->hasSelection())
            FState.SelectRow(-1);
    });
    // The signal also fires when code changes the index. Without the FSyncing test, refilling the
    // combo would pick a different recipient.
    connect(CbbUserList, &QComboBox::currentIndexChanged, this, [this](int Index) {
        if (!FSyncing)
            FState.SelectRecipient(Index);
    });
    // The way back from the state: a choice in the list or the combo goes to FState, and
    // SyncRecipient then sets both widgets to the result.
    connect(&FState, &TChatRoomState::RecipientChanged, this, &TfrmChat::SyncRecipient);
    connect(&FState, &TChatRoomState::StateLineChanged, PlZhuanJiaState, &QLabel::setText);
    connect(&FState, &TChatRoomState::UserCountChanged, GbUserList, &QGroupBox::setTitle);
    connect(WebPublic, &TWebPane::CommandLinkClicked, this, [this] { ShowHistoryOf(HT_PubMes); });
    connect(WebAlone, &TWebPane::CommandLinkClicked, this, [this] { ShowHistoryOf(HT_AloneMes); });
    connect(WebZhilin, &TWebPane::CommandLinkClicked, this, [this] { ShowHistoryOf(HT_ZhiLin); });
    LoadRoomConfig();
}

TfrmChat::~TfrmChat() {
    // There may be no player, in which case there is nothing to stop.
    if (TMusicPlay* player = MusicPlayOf(FClient))
        FState.Stop(*player);
    // The child widgets still exist here, as QWidget deletes them after this body; the fonts and
    // the send key can therefore still be read from them.
    SaveRoomConfig();
    if (Features().ClearImageList)
        Features().ClearImageList(*this);
}

// --- what the room list calls ---

void TfrmChat::SetRoomName(const QString& Name) {
    FState.RoomName = Name;
    setWindowTitle(Name);
}

void TfrmChat::SetRoomID(int RoomID) {
    FState.RoomID = RoomID;
    // Settings are kept per room, so those loaded in the constructor are replaced once the ID is
    // set.
    LoadRoomConfig();
}

void TfrmChat::EnableAllControl(bool ABool) {
    FEnabled = ABool;
    PlWait->setVisible(!ABool);
    if (!ABool) {
        // Centred and raised on each showing, so that it lies above the controls being disabled.
        CenterWait();
        PlWait->raise();
    }
    // Searches the whole widget tree, so controls nested in panels and group boxes are included.
    const auto all = findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (qobject_cast<QPushButton*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
            qobject_cast<QTextEdit*>(w) || qobject_cast<QGroupBox*>(w) ||
            qobject_cast<TWebPane*>(w) || qobject_cast<QCheckBox*>(w))
            w->setEnabled(ABool);
    }
    // Must follow the loop, which has just enabled every button, including those whose feature is
    // absent.
    ApplyFeatures();
    // Enabling also starts the panes afresh: earlier lines are cleared, and the guide and the
    // expert's page are loaded again.
    if (ABool) {
        IntWeb();
        ShowZhuanJiaWeb();
    }
}

void TfrmChat::UpdateControl(int AUserType, const QString& ACreateUser) {
    // Works on the FControls kept since creation, so fields that the rule does not touch keep
    // their earlier value.
    ApplyUpdateControl(FControls, FClient.MeInfo, AUserType, ACreateUser, FState.AssistantList());
    if (FControls.MusicReady)
        FState.SetIsCreator();
    ApplyControls();
}

// Writes the whole of FControls, ticks and the chosen item included, so these go back to the
// rule's values and not to what the user last set.
void TfrmChat::ApplyControls() {
    const TRoomControls& c = FControls;
    CbMesWeibo->setVisible(c.MesWeiboVisible);
    // A tick needs the microblog callback; otherwise the box would promise a posting that cannot
    // happen.
    CbMesWeibo->setChecked(c.MesWeiboTicked && Features().Microblog);
    CbCmdWeibo->setVisible(c.CmdWeiboVisible);
    CbCmdWeibo->setChecked(c.CmdWeiboTicked && Features().Microblog);
    cmbItem->setVisible(c.ItemVisible);
    cmbItem->setCurrentIndex(c.ItemIndex);
    cbbGoodsType->setVisible(c.GoodsTypeVisible);
    chkSpjy->setVisible(c.TradeModelVisible);
    chkSpjy->setChecked(c.TradeModelTicked);
    PlZhiLin->setVisible(!c.Reader);
    GbUserList->setVisible(!c.Reader);
    GbInputNotice->setVisible(!c.Reader);
    FXHint->setVisible(c.Reader);
    PlRightBottom->setFixedHeight(c.Reader ? 185 : 280);
    GbZhuanJiaZl->setVisible(c.HistoryPageVisible);
    BtnMusic->setVisible(c.MusicVisible);
    // Repeated here because visibility and ticks say nothing about whether a control may be used.
    ApplyFeatures();
}

// Controls whose feature another part of the program brings stay disabled until it is there.
void TfrmChat::ApplyFeatures() {
    const TFeatures& f = Features();
    // Both conditions count: a present feature is still disabled while FEnabled is false.
    const bool microblog = FEnabled && f.Microblog;
    CbMesWeibo->setEnabled(microblog);
    CbCmdWeibo->setEnabled(microblog);
    BtnCreateZhiLin->setEnabled(FEnabled && f.CreateZhiLin);
    BtnMusic->setEnabled(FEnabled && f.Music);
    BtnMesFace->setEnabled(FEnabled && f.Face);
    BtnOPenImg->setEnabled(FEnabled && f.OpenImage);
    BtnCutScreen->setEnabled(FEnabled && f.CutScreen);
    BtnCutScreenMenu->setEnabled(FEnabled && f.CutScreenMenu);
    chkSpjy->setEnabled(FEnabled);
}

void TfrmChat::SetRoomItem(const TRoomItem& RoomItem) {
    // Stored even when false, as closeEvent reads it to decide about the course client.
    FState.HasCourse = RoomItem.IsHaveCourse();
    if (!FState.HasCourse)
        return;
    const TMeInfo& me = FClient.MeInfo;
    // Only the expert who created the room teaches; another expert joins like any other user.
    const bool teacher = me.UserType == usertype::Expert && SameId(RoomItem.CreateUser, me.UserId);
    if (teacher)
        BtnMusic->show();
    PlVideo->show();
    // Kept after the first start, so entering the room again reuses the object.
    if (!FVideo)
        FVideo = new TVideoClient(this);
    TVideoClientParams params;
    params.Host = FClient.Host();
    params.UserId = me.UserId;
    params.NickName = me.NickName;
    params.IsTeacher = teacher;
    // winId() makes Qt create a native window if there is none yet, so both handles exist before
    // Start.
    params.PanelHandle = PlVideo->winId();
    params.WindowHandle = winId();
    if (FVideo->Start(params))
        return;
    PlVideo->hide();
    // Said once per room in a run, on the room's own line: entering again, or again after a
    // reconnect, must not stop the room behind a box each time.
    static QSet<int> told;
    if (told.contains(RoomItem.RoomID))
        return;
    // The set is static and so shared by all room windows: after a failure in room 12, reopening
    // room 12 just hides the panel, while room 13 still gets its line.
    told.insert(RoomItem.RoomID);
    LbVideoState->setText(QStringLiteral("调用语音屏幕教学插件失败！"));
    LbVideoState->show();
}

// Arrivals and departures share the public pane with public messages. The three feeds append,
// whereas a notice replaces the page shown before.
void TfrmChat::WriteStrToWeb(TInfoType InfoType, const QString& Str) {
    switch (InfoType) {
    case IT_PubMes:
    case IT_UserLogin:
    case IT_UserLogout:
        FPublic->Append(Str);
        break;
    case IT_AloneMes:
        FAlone->Append(Str);
        break;
    case IT_ZhiLin:
        FZhilin->Append(Str);
        break;
    case IT_Notice: {
        // One page per room: two rooms' notices written at once must not swap.
        const QString folder = PathInfo().GetUserPath(FClient.MeInfo.UserId);
        // Room 12 gets RoomNotice12.html in the user's own folder. Without a folder the name stays
        // empty, so the page is not written to the current directory.
        const QString file = folder.isEmpty()
                                 ? QString()
                                 : folder + QStringLiteral("RoomNotice%1.html").arg(FState.RoomID);
        // Navigates only after a successful save; otherwise the pane keeps the notice it has.
        if (SaveHtmlPage(file, Str))
            WebNotice->Navigate(file);
        break;
    }
    }
}

// The leading :: in the call picks the free function; without it the name would find this member,
// which takes other arguments. Only the public and private panes are passed.
void TfrmChat::LoadCustomImage(const QString& vMd5FileName) {
    ::LoadCustomImage({WebPublic, WebAlone}, FClient.ImageWebRoot, vMd5FileName);
}

bool TfrmChat::TradeModelLinked() const {
    // isVisible() is also false when the window itself is hidden. The tick alone is not enough,
    // since the box can be ticked while its role hides it.
    return chkSpjy->isVisible() && chkSpjy->isChecked();
}

// --- panes ---

void TfrmChat::DressPanes() {
    connect(WebPublic, &TWebPane::PageLoaded, this, [this] { Dress(WebPublic); });
    connect(WebAlone, &TWebPane::PageLoaded, this, [this] { Dress(WebAlone); });
    connect(WebZhilin, &TWebPane::PageLoaded, this, [this] {
        WebZhilin->SetBackgroundColor(QStringLiteral("#FFFFFF"));
        Dress(WebZhilin);
    });
    connect(WebNotice, &TWebPane::PageLoaded, this, [this] {
        WebNotice->SetBodyScroll(QStringLiteral("auto"));
        Dress(WebNotice);
    });
    connect(WebZhuanJia, &TWebPane::PageLoaded, this, [this] {
        WebZhuanJia->SetBodyScroll(QStringLiteral("no"));
        // The link in the page is given its target after loading, built from the room ID: for room
        // 12 it ends in roomid=12.
        WebZhuanJia->SetElementHref(QStringLiteral("roomurl"),
                                    TAppConfig().WebSite + QStringLiteral("/hudong.asp?roomid=") +
                                        QString::number(FState.RoomID));
        Dress(WebZhuanJia);
    });
}

void TfrmChat::IntWeb() {
    // The feeds are reset before their panes are emptied, and the guide is appended only after
    // that, or the reset would fall on it as well.
    FPublic->Reset();
    FAlone->Reset();
    FZhilin->Reset();
    WebPublic->Navigate(QStringLiteral("about:blank"));
    FPublic->Append(Guide);
    // The expert's page is not in this list; ShowZhuanJiaWeb loads it.
    for (TWebPane* pane : {WebAlone, WebZhilin, WebNotice})
        pane->Navigate(QStringLiteral("about:blank"));
}

void TfrmChat::ShowZhuanJiaWeb() {
    // The creator's ID becomes part of the path below, so an unusable one is turned away first.
    // The pane then keeps its present page.
    if (FClient.FtpHost.isEmpty() || !TPathInfo::IsUsableUserId(FState.CreateUser))
        return;
    QUrl page;
    page.setScheme(QStringLiteral("http"));
    page.setHost(FClient.FtpHost);
    page.setPath(QStringLiteral("/expert/") + FState.CreateUser + QStringLiteral(".html"));
    if (page.isValid())
        WebZhuanJia->Navigate(page.toString());
}

// --- settings ---

void TfrmChat::LoadRoomConfig() {
    TRoomConfig config;
    // The editors' present fonts are the starting values, so with RoomID 0 they are written back
    // unchanged.
    config.MesFont = EditFont(MmoMesContent);
    config.CmdFont = EditFont(MmoZhiLin);
    config.NoticeFont = EditFont(MmRoomNotice);
    if (FState.RoomID != 0)
        config.Load(PathInfo().GetUserConfigFile(FClient.MeInfo.UserId), FState.RoomID);
    (config.SendKeyIsEnter ? mnEnter : mnCtrlEnter)->setChecked(true);
    SetEditFont(MmoMesContent, config.MesFont);
    SetEditFont(MmoZhiLin, config.CmdFont);
    SetEditFont(MmRoomNotice, config.NoticeFont);
}

void TfrmChat::SaveRoomConfig() {
    // Settings are filed under the room ID, so without one there is no place to keep them.
    if (FState.RoomID == 0)
        return;
    TRoomConfig config;
    config.SendKeyIsEnter = mnEnter->isChecked();
    config.MesFont = EditFont(MmoMesContent);
    config.CmdFont = EditFont(MmoZhiLin);
    config.NoticeFont = EditFont(MmRoomNotice);
    config.Save(PathInfo().GetUserConfigFile(FClient.MeInfo.UserId), FState.RoomID);
}

void TfrmChat::ChooseMemoFont(QWidget* Memo, QPushButton* Recolor) {
    TFont font = EditFont(Memo);
    // Cancelling leaves the editor and the button as they were.
    if (!ChooseFont(this, font))
        return;
    SetEditFont(Memo, font);
    // Only the message font passes a button, whose caption then takes the chosen text colour; the
    // other two callers pass null.
    if (Recolor) {
        QPalette palette = Recolor->palette();
        palette.setColor(QPalette::ButtonText, ToQColor(font.Color));
        Recolor->setPalette(palette);
    }
}

// --- users ---

void TfrmChat::MirrorRecipients() {
    // clear() and the first addItem both move the current index, which must not count as the
    // user's choice.
    FSyncing = true;
    CbbUserList->clear();
    CbbUserList->addItem(QStringLiteral("所有用户"));
    FSyncing = false;
    // With no users this is the range 0 to -1: the loop adds nothing, but the recipient is still
    // synchronised.
    InsertRecipients(0, FState.Users().rowCount() - 1);
}

// Users come and go all day: only their own items change, not the whole combo.
void TfrmChat::InsertRecipients(int First, int Last) {
    FSyncing = true;
    const TRoomUserModel& users = FState.Users();
    // Item 0 is "所有用户", so row r is item r + 1: rows 3 and 4 become items 4 and 5. Going upwards
    // keeps each position valid when the next one is inserted.
    for (int row = First; row <= Last; ++row)
        CbbUserList->insertItem(
            row + 1, users.index(row).data(TRoomUserModel::RecipientTextRole).toString());
    FSyncing = false;
    // The guard is released first because SyncRecipient sets and clears FSyncing itself; the flag
    // does not nest, so a call from inside a guarded stretch would end the protection early.
    SyncRecipient(FState.Recipient());
}

void TfrmChat::RemoveRecipients(int First, int Last) {
    FSyncing = true;
    // Goes downwards because each removal shifts the items after it. For rows 2 and 3 it removes
    // item 4, then item 3; upwards, removing item 3 first would make the old item 5 the next to
    // go.
    for (int row = Last; row >= First; --row)
        CbbUserList->removeItem(row + 1);
    FSyncing = false;
    SyncRecipient(FState.Recipient());
}

void TfrmChat::SyncRecipient(int Recipient) {
    FSyncing = true;
    CbbUserList->setCurrentIndex(Recipient);
    // Recipient 3 is row 2. Recipient 0, everyone, gives row -1 and thus an invalid index, which
    // clears the selection.
    const QModelIndex row = ListViewUser->model()->index(Recipient - 1, 0);
    if (row.isValid())
        ListViewUser->setCurrentIndex(row);
    else
        ListViewUser->clearSelection();
    FSyncing = false;
}

void TfrmChat::PopupUserMenu(const QPoint& GlobalPos) {
    const TMeInfo& me = FClient.MeInfo;
    // Users who do not see the whole room get no menu at all, so the rule below is asked only for
    // those who do.
    if (!SeesEveryone(me, FState.AssistantList()))
        return;
    const TUserMenu m =
        UserMenuRule(me, FState.AssistantList(), FState.Users().User(FState.SelectedRow()));
    mnSetAssistant->setVisible(m.SetAssistant);
    mnKick->setVisible(m.Kick);
    if (m.ViewBackList)
        mnViewBackList->setVisible(*m.ViewBackList);
    if (m.ViewAssistant)
        mnViewAssistant->setVisible(*m.ViewAssistant);
    PpUser->popup(GlobalPos);
}

// --- sending ---

void TfrmChat::BtnSendMesClick() {
    // Fetched before the message is built, because it is part of the item; without the callback it
    // is empty.
    const QString imgData =
        Features().BuildImageData ? Features().BuildImageData(*this) : QString();
    TMessageItem item;
    // Kept in a variable because the editor is cleared before the microblog needs the text.
    const QString text = MmoMesContent->MarkupText();
    switch (FState.BuildMessage(text, EditFont(MmoMesContent), cmbItem->currentText(),
                                cbbGoodsType->currentText(), imgData, item)) {
    case TChatRoomState::TSendCheck::Empty:
        // The editor is left untouched in this case and the next, so the user can go on from what
        // is there.
        MmoMesContent->setFocus();
        return;
    case TChatRoomState::TSendCheck::ToSelf:
        ShowMessageBox(this, QStringLiteral("不能给自己发消息！"), QStringLiteral("提示"),
                       TMsgIcon::Information);
        return;
    case TChatRoomState::TSendCheck::Ok:
        break;
    }
    // The message goes first; the microblog answers later.
    FClient.SendMes(item);
    MmoMesContent->clear();
    // The pictures belonged to the message just sent; left in the list, they could go out with the
    // next one.
    if (Features().ClearImageList)
        Features().ClearImageList(*this);
    if (CbMesWeibo->isChecked() && Features().Microblog)
        Features().Microblog(*this, false, text);
}

void TfrmChat::BtnSendCmdClick() {
    TOrderItem item;
    // On failure the text, HeyueStr and the read-only state all stay, and only the focus moves.
    if (!FState.BuildOrder(MmoZhiLin->toPlainText(), EditFont(MmoZhiLin), HeyueStr, item)) {
        MmoZhiLin->setFocus();
        return;
    }
    FClient.SendCmd(item);
    // Has to come before the clear below, as it reads the text from the editor.
    if (CbCmdWeibo->isChecked() && Features().Microblog)
        Features().Microblog(*this, true, MmoZhiLin->toPlainText());
    MmoZhiLin->clear();
    HeyueStr.clear();
    // A formatted instruction had locked the editor; after sending, free typing is possible again.
    MmoZhiLin->setReadOnly(false);
}

// The text and HeyueStr belong together. The editor is locked so that typing cannot make them
// differ; sending or the clear button unlocks it.
void TfrmChat::SetFormattedInstruction(const QString& Text, const QString& Heyue) {
    MmoZhiLin->setPlainText(Text);
    HeyueStr = Heyue;
    MmoZhiLin->setFocus();
    MmoZhiLin->setReadOnly(true);
}

void TfrmChat::rzbtbtnClearClick() {
    // Dropped together with the text, or the next typed instruction would carry the old HeyueStr.
    HeyueStr.clear();
    MmoZhiLin->clear();
    MmoZhiLin->setReadOnly(false);
    MmoZhiLin->setFocus();
}

void TfrmChat::BtnSendNoticeClick() {
    const QString content =
        TChatRoomState::BuildNotice(MmRoomNotice->toPlainText(), EditFont(MmRoomNotice));
    if (content.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("请输入公告内容！"), QStringLiteral("提示"),
                       TMsgIcon::Information);
        // Set after the box is closed, so the cursor ends up in the notice editor.
        MmRoomNotice->setFocus();
        return;
    }
    FClient.SendNotice(FState.RoomID, 2, content);
    MmRoomNotice->clear();
}

void TfrmChat::ShowHistoryOf(THistoryType HistoryType) {
    // Private history is asked for with the own ID, instructions with the room creator's, and
    // public messages with an empty sender.
    const QString from = HistoryType == HT_AloneMes ? FClient.MeInfo.UserId
                         : HistoryType == HT_ZhiLin ? FState.CreateUser
                                                    : QString();
    ShowRoomHistory(FStore, FState.Roomdeptid, FState.RoomID, from, HistoryType, this);
}

// --- keys, size, close ---

bool TfrmChat::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(Watched, Event);
    const auto* key = static_cast<QKeyEvent*>(Event);
    if (Watched == MmoMesContent && IsSendKey(key, mnEnter->isChecked())) {
        // click() does nothing while the button is disabled, so the key cannot get round
        // EnableAllControl. Returning true swallows the key, and no line break enters the text.
        BtnSendMes->click();
        return true;
    }
    // The false fixes Ctrl+Enter for instructions whatever the menu says; plain Enter starts a new
    // line there.
    if (Watched == MmoZhiLin && IsSendKey(key, false)) {
        BtnSendCmd->click();
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

void TfrmChat::CenterWait() {
    // The size has to be settled before the position is worked out: a panel 200 wide in a window
    // 840 wide goes to x = 320.
    PlWait->adjustSize();
    PlWait->move((width() - PlWait->width()) / 2, (height() - PlWait->height()) / 2);
}

void TfrmChat::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    // The panel is placed by hand and in no layout, so each new window size needs a new position.
    CenterWait();
}

void TfrmChat::closeEvent(QCloseEvent* Event) {
    // Only rooms with a course stop the video client; closing another room leaves it alone.
    if (FState.HasCourse)
        KillVideoClient();
    Event->accept();
}
