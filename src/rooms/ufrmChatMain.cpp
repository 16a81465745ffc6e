/*
 * Shows the list of rooms and a tab for each room entered, and supplies the hub with the window
 * operations it needs. The user's choices go to FHub as a row or a room id; the callbacks set in
 * WireHub() let the hub open, activate, flash, rename and remove tabs and ask questions. Tab 0 is
 * the list, and each later tab carries its room id as tab data, which is how tabs and rooms find
 * each other. The constructor builds widgets, menu and callbacks before it connects the client, so
 * that no event finds them absent.
 */
#include "rooms/ufrmChatMain.h"

#include "link/uUserRights.h"
#include "platform/uMessageBox.h"
#include "platform/uRoleProxy.h"
#include "platform/uVideoClient.h"
#include "rooms/ufrmAdminCreateRoom.h"
#include "rooms/ufrmChat.h"
#include "rooms/ufrmInputPwd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The list's row pictures: 0 a room without a course now, 1 a room whose course runs.
QIcon RoomImage(int Index) {
    // The picture is painted in code, so no image file is needed. The rectangle runs from (3, 6)
    // with size 26 x 18, which puts its centre at (16, 15), exactly where the red dot of a running
    // course is drawn.
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x33, 0x55, 0x88), 2));
    p.setBrush(QColor(0xE8, 0xF0, 0xFA));
    p.drawRoundedRect(QRectF(3, 6, 26, 18), 3, 3);
    p.drawLine(11, 28, 21, 28);
    if (Index == 1) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE0, 0x20, 0x20));
        p.drawEllipse(QPointF(16, 15), 5, 5);
    }
    return QIcon(picture);
}

// A tab without data, such as the list's, gives 0 here because an invalid QVariant converts to 0.
int RoomIdOfTab(const QTabWidget* Tabs, int Index) {
    return Tabs->tabBar()->tabData(Index).toInt();
}

} // namespace

TfrmChatMain::TfrmChatMain(TKestAppClient& Client, TDataManage& Store, QWidget* Parent)
    : QWidget(Parent)
    , FHub(Client, Store)
    , FStore(Store) {
    setObjectName(QStringLiteral("frmChatMain"));
    setWindowTitle(QStringLiteral("交易互动平台"));
    // Closing the window also deletes it, so it must be created with new, and pointers to it are
    // dead after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    BuildControls();
    BuildMenu();
    WireHub();
    // Has to stay last: the hub's callbacks must be in place before the connection can bring
    // anything that uses them.
    Client.Connect();
}

TfrmChatMain::~TfrmChatMain() = default;

void TfrmChatMain::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControlChat = new QTabWidget(this);
    PageControlChat->setObjectName(QStringLiteral("PageControlChat"));
    PageControlChat->setTabsClosable(true);
    PageControlChat->setStyleSheet(QStringLiteral(
        "QTabWidget::pane{background:rgb(231,237,243)}QTabBar::tab{height:22px;width:150px}"));
    layout->addWidget(PageControlChat);

    // Added before any room, so this page keeps index 0. The tests for a tab above 0 throughout
    // the code rest on that.
    TsSystem = new QWidget(PageControlChat);
    TsSystem->setObjectName(QStringLiteral("TsSystem"));
    auto* page = new QVBoxLayout(TsSystem);
    page->setContentsMargins(0, 0, 0, 0);
    ListViewChatList = new QTableView(TsSystem);
    ListViewChatList->setObjectName(QStringLiteral("ListViewChatList"));
    ListViewChatList->setAccessibleName(QStringLiteral("专家直播间列表"));
    auto* look = new TRoleProxy(
        [](const QModelIndex& Source, int Role) -> QVariant {
            if (Role == Qt::BackgroundRole)
                return QColor::fromRgb(Source.data(TRoomListModel::RowColorRole).value<quint32>());
            // Only the room id column carries a picture; without the column test it would appear
            // in every cell of the row.
            if (Role == Qt::DecorationRole && Source.column() == TRoomListModel::ColRoomID) {
                static const QIcon images[] = {RoomImage(0), RoomImage(1)};
                // Values other than 1 fall back to picture 0, which also keeps the index inside
                // the array.
                return images[Source.data(TRoomListModel::RowImageRole).toInt() == 1 ? 1 : 0];
            }
            return QVariant();
        },
        this);
    look->setSourceModel(&FHub.Rooms());
    ListViewChatList->setModel(look);
    ListViewChatList->setShowGrid(true);
    ListViewChatList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewChatList->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewChatList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewChatList->setIconSize(QSize(32, 32));
    ListViewChatList->verticalHeader()->hide();
    ListViewChatList->verticalHeader()->setDefaultSectionSize(34);
    ListViewChatList->horizontalHeader()->setSectionsClickable(false);
    ListViewChatList->horizontalHeader()->setHighlightSections(false);
    // The room id column gets 36 pixels more to make room for the 32-pixel picture: a width of 60
    // would become 96.
    for (int c = 0; c < TRoomListModel::ColumnCount; ++c)
        ListViewChatList->setColumnWidth(c, TRoomListModel::ColumnWidth(c) +
                                                (c == TRoomListModel::ColRoomID ? 36 : 0));
    ListViewChatList->setContextMenuPolicy(Qt::CustomContextMenu);
    page->addWidget(ListViewChatList);
    PageControlChat->addTab(TsSystem, QStringLiteral("专家直播间列表"));

    // The view's row is used directly as the hub's row, so the proxy in between must neither sort
    // nor filter.
    connect(ListViewChatList, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& Index) { EnterRow(Index.row()); });
    connect(ListViewChatList, &QWidget::customContextMenuRequested, this,
            &TfrmChatMain::ShowListMenu);
    connect(PageControlChat, &QTabWidget::tabCloseRequested, this, &TfrmChatMain::CloseRoomTab);
    connect(PageControlChat, &QTabWidget::currentChanged, this, [this](int Index) {
        // A room tab that lit up for news gets its colour back when shown.
        PageControlChat->tabBar()->setTabTextColor(Index, QColor());
        UpdateTabCloseButtons();
    });
    // The list tab was added before currentChanged was connected, so its close button has to be
    // hidden by this direct call.
    UpdateTabCloseButtons();
}

void TfrmChatMain::BuildMenu() {
    PpMenuRoomList = new QMenu(this);
    PpMenuRoomList->setObjectName(QStringLiteral("PpMenuRoomList"));
    const auto item = [this](const char* Name, const QString& Caption) {
        QAction* a = PpMenuRoomList->addAction(Caption);
        a->setObjectName(QString::fromLatin1(Name));
        return a;
    };
    mnEnterRoom = item("mnEnterRoom", QStringLiteral("进入直播间"));
    mnEditRoom = item("mnEditRoom", QStringLiteral("编辑直播间"));
    mnDelRoom = item("mnDelRoom", QStringLiteral("删除直播间"));
    mnCreateRoom = item("mnCreateRoom", QStringLiteral("新建直播间"));
    mnCreateRoom->setVisible(false);
    connect(mnEnterRoom, &QAction::triggered, this, [this] { EnterRow(SelectedRow()); });
    connect(mnEditRoom, &QAction::triggered, this, &TfrmChatMain::EditSelectedRoom);
    connect(mnDelRoom, &QAction::triggered, this, [this] { FHub.AskDeleteRoom(SelectedRow()); });
    connect(mnCreateRoom, &QAction::triggered, this, [this] {
        // The right is tested again at the moment of the click, since hiding the menu entry
        // governs only what is shown. EditSelectedRoom() does the same.
        const TMeInfo& me = FHub.Client().MeInfo;
        if (IsStaffAdmin(me.UserType))
            ShowAdminCreateRoom(FHub.Client(), me.NickName, window());
    });
}

void TfrmChatMain::WireHub() {
    FHub.CreateRoomView = [this](const TRoomItem& RoomItem) { return CreateRoomView(RoomItem); };
    FHub.DestroyRoomView = [this](TRoomView* View) { DestroyRoomView(View); };
    FHub.ActivateRoomTab = [this](TRoomView* View) {
        // The hub knows its views only as TRoomView, so the cast tells whether this one is a chat
        // window that has a tab here.
        if (auto* chat = dynamic_cast<TfrmChat*>(View))
            PageControlChat->setCurrentIndex(FindRoomTab(chat->State().RoomID));
    };
    FHub.FlashRoomTab = [this](TRoomView* View) { FlashRoomTab(View); };
    FHub.SetRoomTabCaption = [this](int RoomID, const QString& Caption) {
        const int tab = FindRoomTab(RoomID);
        // Rules out both the -1 of a room without a tab and the list tab, whose caption must stay.
        if (tab > 0)
            PageControlChat->setTabText(tab, Caption);
    };
    FHub.SetAdminMenuVisible = [this](bool Visible) {
        for (QAction* a : {mnEditRoom, mnDelRoom, mnCreateRoom})
            a->setVisible(Visible);
    };
    FHub.MessageBox = [this](const QString& Text, const QString& Title, TMsgIcon Icon) {
        return ShowMessageBox(this, Text, Title, Icon);
    };
    FHub.AskRoomPassword = [this](QString& Password) { return InputRoomPwd(Password, this); };
}

// Returns -1 when nothing is selected; the callers pass that on or test for it.
int TfrmChatMain::SelectedRow() const {
    const QModelIndexList rows = ListViewChatList->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TfrmChatMain::EnterRow(int Row) {
    FHub.EnterRoom(Row);
}

void TfrmChatMain::ShowListMenu(const QPoint& At) {
    // What counts is the selected row, not the point clicked: a right click on empty space still
    // offers the actions if a row remains selected.
    const bool selected = SelectedRow() >= 0;
    for (QAction* a : {mnEnterRoom, mnEditRoom, mnDelRoom})
        a->setEnabled(selected);
    PpMenuRoomList->popup(ListViewChatList->viewport()->mapToGlobal(At));
}

void TfrmChatMain::EditSelectedRoom() {
    // The row can be -1 here, so Item() has to answer null for a row outside the list; the test
    // below depends on it.
    const TRoomItem* room = FHub.Rooms().Item(SelectedRow());
    const int type = FHub.Client().MeInfo.UserType;
    if (!room || !IsStaffAdmin(type))
        return;
    ShowAdminEditRoom(FHub.Client(), room->RoomName, room->RoomPwd, room->Mark, room->CreateUser,
                      room->Deptid, room->RoomID, window());
}

// --- room tabs ---

TfrmChat* TfrmChatMain::FindRoomForm(int RoomID) const {
    return dynamic_cast<TfrmChat*>(FHub.FindRoomForm(RoomID));
}

int TfrmChatMain::FindRoomTab(int RoomID) const {
    // Stops before index 0, so a room id of 0 can never match the list tab. With four tabs it
    // looks at 3, 2 and 1.
    for (int i = PageControlChat->count() - 1; i > 0; --i) {
        if (RoomIdOfTab(PageControlChat, i) == RoomID)
            return i;
    }
    return -1;
}

TRoomView* TfrmChatMain::CreateRoomView(const TRoomItem& RoomItem) {
    auto* page = new QWidget(PageControlChat);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    const int tab = PageControlChat->addTab(page, RoomTabCaption(RoomItem.RoomName));
    PageControlChat->setTabToolTip(tab, RoomItem.CreateUser);
    // From here on FindRoomTab() can find the room; without the id the tab could be neither
    // renamed, flashed nor removed.
    PageControlChat->tabBar()->setTabData(tab, RoomItem.RoomID);
    PageControlChat->setCurrentIndex(tab);

    // The page owns the chat window, so deleting the page deletes both. The hub receives a pointer
    // that it must not delete itself.
    auto* chat = new TfrmChat(FHub.Client(), FStore, page);
    chat->SetRoomName(RoomItem.RoomName);
    chat->SetRoomID(RoomItem.RoomID);
    // The list entry's data is copied into the state before the window is shown, so its first
    // display already knows the creator and the assistants.
    TChatRoomState& s = chat->State();
    s.Roomdeptid = RoomItem.Deptid;
    s.CreateUser = RoomItem.CreateUser;
    s.NickName = RoomItem.NickName;
    s.BackList = RoomItem.BackList;
    s.SetAssistantList(RoomItem.AssistantList);
    s.SetIsCreateUserOnline(RoomItem.IsCreateUserOnline);
    layout->addWidget(chat);
    chat->show();
    return chat;
}

void TfrmChatMain::DestroyRoomView(TRoomView* View) {
    auto* chat = dynamic_cast<TfrmChat*>(View);
    if (!chat)
        return;
    // Looked up before close(), while the room's state is certain to be intact.
    const int tab = FindRoomTab(chat->State().RoomID);
    chat->close();
    if (tab <= 0)
        return;
    // removeTab() takes the page out without deleting it, and the index is then no longer valid
    // for it, so the pointer is fetched first.
    QWidget* page = PageControlChat->widget(tab);
    // Leads back to the list instead of letting the tab widget choose a neighbouring room.
    if (PageControlChat->currentIndex() == tab)
        PageControlChat->setCurrentIndex(0);
    PageControlChat->removeTab(tab);
    // Deleted once control is back in the event loop: the window may be inside one of its own
    // handlers (a modal box) when the server ends the room.
    page->deleteLater();
}

// Only asks the hub to leave the room; the tab itself goes in DestroyRoomView(). Index 0, the
// list, cannot be closed.
void TfrmChatMain::CloseRoomTab(int Index) {
    if (Index <= 0)
        return;
    FHub.LeaveRoom(RoomIdOfTab(PageControlChat, Index));
}

// Leaves a close button only on the current room's tab: with tab 2 of four in front, those of 0, 1
// and 3 are hidden, and with the list in front all are. Buttons that the style does not place on
// the right are skipped.
void TfrmChatMain::UpdateTabCloseButtons() {
    QTabBar* bar = PageControlChat->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        if (QWidget* button = bar->tabButton(i, QTabBar::RightSide))
            button->setVisible(i != 0 && i == bar->currentIndex());
}

// Two independent signals: the tab is coloured if another one is in front, and the window asks for
// attention for a second if it is not active. Both can happen at once.
void TfrmChatMain::FlashRoomTab(TRoomView* View) {
    auto* chat = dynamic_cast<TfrmChat*>(View);
    const int tab = chat ? FindRoomTab(chat->State().RoomID) : -1;
    if (tab > 0 && tab != PageControlChat->currentIndex())
        PageControlChat->tabBar()->setTabTextColor(tab, QColor(0x00, 0x66, 0xCC));
    if (!window()->isActiveWindow())
        QApplication::alert(window(), 1000);
}

// The hub ends its work first, while the room windows still exist; accepting the event then lets
// the window be deleted.
void TfrmChatMain::closeEvent(QCloseEvent* Event) {
    FHub.DoEventOnFree();
    KillVideoClient();
    Event->accept();
}
