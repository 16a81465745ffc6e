#include "main/ufrmFriendTree.h"

#include "link/uKestAppClient.h"
#include "link/uUserRights.h"
#include "main/uFriendRules.h"
#include "shell/uPathInfo.h"

#include <QHeaderView>
#include <QIcon>

namespace {
constexpr int InfoRole = Qt::UserRole;
constexpr int GroupTypeRole = Qt::UserRole + 1;
constexpr int PictureRole = Qt::UserRole + 2;

// Pictures 0 and 1 ask for the image with true, 2 and 3 with false; any other number gives an
// empty icon.
QIcon PictureIcon(int Picture) {
    const TPathInfo& paths = PathInfo();
    switch (Picture) {
    case 0:
    case 2:
        return QIcon(paths.GetManImageFile(Picture == 0));
    case 1:
    case 3:
        return QIcon(paths.GetWoManImageFile(Picture == 1));
    default:
        return QIcon();
    }
}
} // namespace

TFriendTree::TFriendTree(TKestAppClient& AppClient, QWidget* Parent)
    : QTreeWidget(Parent)
    , FAppClient(AppClient) {
    setObjectName(QStringLiteral("tvFriend"));
    setHeaderHidden(true);
    setColumnCount(1);
}

TMeInfo* TFriendTree::NodeInfo(const QTreeWidgetItem* Node) {
    // A group node has no InfoRole data, so the empty variant converts to 0 and the result is
    // null.
    return Node ? reinterpret_cast<TMeInfo*>(Node->data(0, InfoRole).value<quintptr>()) : nullptr;
}

void TFriendTree::SetNodePicture(QTreeWidgetItem* Node, int Picture) {
    Node->setData(0, PictureRole, Picture);
    Node->setIcon(0, PictureIcon(Picture));
}

void TFriendTree::Rebuild() {
    const TMeInfo& me = FAppClient.MeInfo;
    FAppClient.ClearFriendList();
    clear();
    FGroupNodeList.clear();
    FFriendNodes.clear();
    if (me.UserList.trimmed().isEmpty())
        return;
    setUpdatesEnabled(false);
    for (const TFriendGroup& group : FriendGroups(me.UserType)) {
        auto* node = new QTreeWidgetItem(this, {group.Name + QStringLiteral("[]")});
        node->setData(0, GroupTypeRole, group.UserType);
        SetNodePicture(node, GroupPicture);
        FGroupNodeList.insert(group.UserType, node);
    }
    for (auto& record : ParseFriendList(me.UserList, me.UserId))
        AddFriendNode(*FAppClient.AddFriendInfo(std::move(record)));
    RefreshGroupCounts();
    for (int type : ExpandedFriendGroups(me.UserType))
        if (QTreeWidgetItem* node = GroupNode(type))
            node->setExpanded(true);
    setUpdatesEnabled(true);
}

void TFriendTree::AddFriendNode(TMeInfo& Info) {
    QTreeWidgetItem* group = Info.UserType == usertype::Admin ? nullptr : GroupNode(Info.UserType);
    if (!group)
        return;
    const QString text = FriendNodeText(FAppClient.MeInfo.UserType, Info);
    auto* node = new QTreeWidgetItem({text});
    node->setToolTip(0, text); // the whole name where the column cuts it short
    node->setData(0, InfoRole, QVariant::fromValue(reinterpret_cast<quintptr>(&Info)));
    SetNodePicture(node, FriendPicture(Info));
    if (Info.IsOnline)
        group->insertChild(0, node);
    else
        group->addChild(node);
    FFriendNodes.insert(&Info, node);
}

bool TFriendTree::UserState(const QString& UserID, bool IsOnline) {
    TMeInfo* info = FAppClient.FindFriendInfoByID(UserID);
    if (!info)
        return false;
    info->IsOnline = IsOnline;
    if (QTreeWidgetItem* node = FriendNode(*info); node && node->parent()) {
        QTreeWidgetItem* group = node->parent();
        group->removeChild(node);
        if (IsOnline)
            group->insertChild(0, node);
        else
            group->addChild(node);
        SetNodePicture(node, FriendPicture(*info));
    }
    RefreshGroupCounts();
    return true;
}

void TFriendTree::AllOffline() {
    for (int i = 0; i < FAppClient.FriendCount(); ++i) {
        TMeInfo* info = FAppClient.GetFriendInfo(i);
        info->IsOnline = false;
        if (QTreeWidgetItem* node = FriendNode(*info))
            SetNodePicture(node, FriendPicture(*info));
    }
    RefreshGroupCounts();
}

void TFriendTree::RefreshGroupCounts() {
    for (auto it = FGroupNodeList.cbegin(); it != FGroupNodeList.cend(); ++it) {
        QTreeWidgetItem* node = it.value();
        // The name is taken back out of the current text, so the group needs no separate copy of
        // it.
        node->setText(0, GroupNodeText(GroupNodeName(node->text(0)),
                                       FAppClient.GetOnlieUserCountByType(it.key()),
                                       node->childCount()));
    }
}

QList<QTreeWidgetItem*> TFriendTree::Search(const QString& Text) const {
    QList<QTreeWidgetItem*> found;
    for (int g = 0; g < topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (const TMeInfo* info = NodeInfo(group->child(i)); info && FriendMatches(*info, Text))
                found << group->child(i);
    }
    return found;
}
