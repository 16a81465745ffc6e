// The main window's friend column: the tree, its search box with the floating result list, and
// the context menu with its visibility rules and actions.

#include "backoffice/fAdviserInfo.h"
#include "backoffice/fLoginLog.h"
#include "link/uKestAppClient.h"
#include "link/uUserRights.h"
#include "main/uFriendRules.h"
#include "main/uTalkRules.h"
#include "main/ufrmFriendTree.h"
#include "main/ufrmMain.h"
#include "main/ufrmTalk.h"
#include "phone/ufrmSendPhoneMes.h"
#include "platform/uMessageBox.h"
#include "render/uDataManage.h"
#include "render/ufrmViewHistory.h"
#include "rooms/ufrmDisConnectUser.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// Builds the contact column and turns what the user does there into calls on the rest of the
// window. Typed text becomes a list of hits, a double click on a friend or a hit opens a
// conversation, and a right click works out which menu entries fit before the menu opens. The menu
// entries carry no friend: each looks up the tree's current node when it is triggered, so the
// right click has to move the current node first. BuildFriendControls comes before all else here,
// since it creates the widgets that the other methods use unchecked.
constexpr int ResultUserIdRole = Qt::UserRole;

void SetTextColor(QLineEdit* Edit, Qt::GlobalColor Color) {
    QPalette palette = Edit->palette();
    palette.setColor(QPalette::Text, Color);
    Edit->setPalette(palette);
}

} // namespace

// FAppClient must exist by now, since the tree is built on a reference to it.
void TfrmMain::BuildFriendControls(QWidget* FriendBox) {
    auto* layout = new QVBoxLayout(FriendBox);
    edSearch = new QLineEdit(FriendBox);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setPlaceholderText(QStringLiteral("请输入昵称或者ID"));
    edSearch->setAccessibleName(QStringLiteral("请输入昵称或者ID"));
    SetTextColor(edSearch, Qt::gray);
    // Sends the box's events through eventFilter of this window, which handles its clicks and
    // focus changes without a subclass.
    edSearch->installEventFilter(this);
    tvFriend = new TFriendTree(*FAppClient, FriendBox);
    tvFriend->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(edSearch);
    layout->addWidget(tvFriend, 1);

    // Left out of the layout on purpose: it floats over the tree at a fixed place, x 2 to 182 and
    // y 45 to 244, and takes no room while hidden.
    lbSearch = new QListWidget(FriendBox);
    lbSearch->setObjectName(QStringLiteral("lbSearch"));
    lbSearch->setGeometry(2, 45, 181, 200);
    lbSearch->hide();
    lbSearch->installEventFilter(this);

    connect(edSearch, &QLineEdit::textChanged, this, &TfrmMain::SearchFriends);
    connect(lbSearch, &QListWidget::itemDoubleClicked, this, &TfrmMain::SearchResultChosen);
    // A group node has no info, so a double click on it opens nothing here.
    connect(tvFriend, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* Node) {
        if (const TMeInfo* info = TFriendTree::NodeInfo(Node))
            ShowTalkForm(info->UserId, true);
    });
    // Built before the right-click handler is connected, as that handler uses menuImUser and its
    // actions.
    BuildFriendMenu();
    // The click position is in viewport coordinates. The node under the mouse becomes current
    // before UpdateFriendMenu reads it; on empty space the current node becomes null and the
    // selection is cleared, so no earlier friend stays the target.
    connect(tvFriend, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        tvFriend->setCurrentItem(tvFriend->itemAt(At));
        if (!tvFriend->itemAt(At))
            tvFriend->clearSelection();
        // A menu without a visible entry would open as an unseen popup that keeps the mouse
        // until the next click: it is not opened at all.
        if (UpdateFriendMenu())
            menuImUser->popup(tvFriend->viewport()->mapToGlobal(At));
    });
}

// Serves three kinds of watched object: conversation windows, whose activation clears their unread
// count, the search box and the result list. It only reacts and consumes nothing.
bool TfrmMain::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::WindowActivate)
        if (auto* talk = qobject_cast<TfrmTalk*>(Watched))
            ClearUnread(TalkTarget(talk->ToUserID()));
    if (Watched == edSearch) {
        // A click searches at once; the box coming back with its window only turns black.
        if (Event->type() == QEvent::MouseButtonPress) {
            SetTextColor(edSearch, Qt::black);
            SearchFriends(edSearch->text());
        } else if (Event->type() == QEvent::FocusIn) {
            SetTextColor(edSearch, Qt::black);
        } else if (Event->type() == QEvent::FocusOut && QApplication::focusWidget() != lbSearch) {
            // Qt has already moved focusWidget when FocusOut arrives, so the test above sees where
            // the focus went. Without it, the first click on a result would hide the list before
            // the double click could finish.
            HideSearchList();
            SetTextColor(edSearch, Qt::gray);
        }
    } else if (Watched == lbSearch && Event->type() == QEvent::FocusOut &&
               QApplication::focusWidget() != edSearch) {
        // Leaving the result list for elsewhere leaves the search as leaving the box does.
        HideSearchList();
        SetTextColor(edSearch, Qt::gray);
    }
    // The base class decides the result, so a click handled above still reaches the box and places
    // the cursor.
    return QMainWindow::eventFilter(Watched, Event);
}

// Rebuilds the result list from scratch on each change of the text. Clearing deletes the old
// items, so no pointer to one may be kept across a search.
void TfrmMain::SearchFriends(const QString& Text) {
    lbSearch->clear();
    for (QTreeWidgetItem* node : tvFriend->Search(Text)) {
        auto* item = new QListWidgetItem(node->text(0), lbSearch);
        // Counts on Search returning friend nodes only, since the info is used unchecked. The item
        // stores the id itself and no pointer to the node.
        item->setData(ResultUserIdRole, TFriendTree::NodeInfo(node)->UserId);
    }
    if (lbSearch->count() == 0) {
        lbSearch->hide();
        return;
    }
    // Raised above its siblings, or the tree could cover it.
    lbSearch->show();
    lbSearch->raise();
}

void TfrmMain::HideSearchList() {
    lbSearch->hide();
}

void TfrmMain::SearchResultChosen(QListWidgetItem* Item) {
    if (!Item)
        return;
    // The id comes from the item's data, because the caption is only display text.
    const QString userId = Item->data(ResultUserIdRole).toString();
    HideSearchList();
    ShowTalkForm(userId, false);
}

void TfrmMain::BuildFriendMenu() {
    menuImUser = new QMenu(this);
    menuImUser->setObjectName(QStringLiteral("menuImUser"));
    // Every entry gets an object name, by which UpdateFriendMenu finds it again. A null action
    // leaves the entry disabled.
    const auto item = [this](const char* name, const char* caption,
                             void (TfrmMain::*action)(const TMeInfo&)) {
        QAction* a = menuImUser->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        if (action)
            connect(a, &QAction::triggered, this, [this, action] { SelectedFriendAction(action); });
        else
            a->setEnabled(false); // its window is not part of the program yet
        return a;
    };
    item("mnSendIm", "发送即时消息", &TfrmMain::OpenFriendTalk);
    // Passed without an action and enabled by hand: its handler also serves group nodes, which
    // SelectedFriendAction would ignore.
    QAction* phone = item("mnSendPhone", "发送手机短信", nullptr);
    phone->setEnabled(true);
    connect(phone, &QAction::triggered, this, &TfrmMain::SendPhoneToSelected);
    item("mnShareFiles", "查看共享文件", &TfrmMain::OpenFriendShareFiles);
    item("mnForceOffline", "强制对方下线", &TfrmMain::OpenForceOffline);
    item("mnHistory", "查看聊天记录", &TfrmMain::OpenFriendHistory);
    item("mnAdviser", "所属财富顾问", &TfrmMain::OpenFriendAdviser)->setVisible(false);
    item("mnLoginLog", "查看上线记录", &TfrmMain::OpenFriendLoginLog)->setVisible(false);
    // On a right click this is the second update: the first decides whether to open at all, this
    // one covers any other way of showing the menu.
    connect(menuImUser, &QMenu::aboutToShow, this, &TfrmMain::UpdateFriendMenu);
}

// The current node counts only while it is also selected, since a tree can keep a current node
// after its selection is cleared.
bool TfrmMain::UpdateFriendMenu() {
    QTreeWidgetItem* node = tvFriend->currentItem();
    if (node && !node->isSelected())
        node = nullptr;
    const TMeInfo* info = TFriendTree::NodeInfo(node);
    const TFriendNodeKind kind = !node  ? TFriendNodeKind::None
                                 : info ? TFriendNodeKind::Friend
                                        : TFriendNodeKind::Group;
    // For a group or an empty selection the friend's type is passed as 0, so the kind has to tell
    // these cases apart.
    const TFriendMenuState m =
        FriendMenuState(FAppClient->MeInfo.UserType, kind, info ? info->UserType : 0);
    Action(QStringLiteral("mnSendIm"))->setVisible(m.SendIm);
    Action(QStringLiteral("mnSendPhone"))->setVisible(m.SendPhone);
    Action(QStringLiteral("mnShareFiles"))->setVisible(m.ShareFiles);
    // Visibility follows the user types, while enabling follows the program: the entry stays grey
    // until a file-share opener is registered.
    Action(QStringLiteral("mnShareFiles"))->setEnabled(HasFileShareForm());
    Action(QStringLiteral("mnForceOffline"))->setVisible(m.ForceOffline);
    Action(QStringLiteral("mnHistory"))->setVisible(m.History);
    Action(QStringLiteral("mnAdviser"))->setVisible(m.ShowAdviser);
    Action(QStringLiteral("mnLoginLog"))->setVisible(m.ShowLoginLog);
    return !m.Empty();
}

// Looks the friend up at the moment of the click; a group node or no node does nothing. The
// parameter hides the Action lookup method inside this body.
void TfrmMain::SelectedFriendAction(void (TfrmMain::*Action)(const TMeInfo& Friend)) {
    if (const TMeInfo* info = TFriendTree::NodeInfo(tvFriend->currentItem()))
        (this->*Action)(*info);
}

void TfrmMain::OpenForceOffline(const TMeInfo& Friend) {
    const QTreeWidgetItem* node = tvFriend->FriendNode(Friend);
    // Shows the name as the tree has it, or the nickname when the friend has no node.
    ShowDisConnectUser(*FAppClient, Friend.UserId, node ? node->text(0) : Friend.NickName, this);
}

// A friend node: that friend's number; a group node: everybody in the group.
void TfrmMain::SendPhoneToSelected() {
    if (!MaySendPhoneMessages(FAppClient->MeInfo.EnumModule)) {
        ShowMessageBox(this, QStringLiteral("您没有权限使用短信功能！"), QStringLiteral("提示"),
                       TMsgIcon::Error);
        return;
    }
    const QTreeWidgetItem* node = tvFriend->currentItem();
    if (const TMeInfo* info = TFriendTree::NodeInfo(node))
        ShowSendPhoneMes(*FAppClient, info->NickName, info->PhoneNum);
    else if (node) {
        // Takes direct children only; a child without info is skipped. The list borrows the
        // records and does not own them.
        QList<const TMeInfo*> members;
        for (int i = 0; i < node->childCount(); ++i)
            if (const TMeInfo* member = TFriendTree::NodeInfo(node->child(i)))
                members.append(member);
        ShowSendPhoneMesToGroup(*FAppClient, members);
    }
}

void TfrmMain::OpenFriendTalk(const TMeInfo& Friend) {
    ShowTalkForm(Friend.UserId, true);
}

// True means refused and the user already told, so callers just stop.
bool TfrmMain::RefuseWithoutVip(const TMeInfo& Friend) {
    if (!NeedsVipFor(FAppClient->MeInfo, Friend.UserType))
        return false;
    ShowMessageBox(this, QString::fromUtf8(VipOnlyText), QStringLiteral("提示"), TMsgIcon::Error);
    return true;
}

void TfrmMain::OpenFriendShareFiles(const TMeInfo& Friend) {
    if (!RefuseWithoutVip(Friend))
        ShowFileShareForm(Friend.UserId);
}

void TfrmMain::OpenFriendHistory(const TMeInfo& Friend) {
    if (!RefuseWithoutVip(Friend))
        ShowHistory(*FDataManage, FAppClient->MeInfo.UserId, Friend.UserId, HT_ImMes, this);
}

void TfrmMain::OpenFriendAdviser(const TMeInfo& Friend) {
    ShowAdviserInfo(Friend.UserId, this);
}

void TfrmMain::OpenFriendLoginLog(const TMeInfo& Friend) {
    ShowLoginLog(Friend.UserId, this);
}
