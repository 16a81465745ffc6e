#pragma once

// The friend tree of the main window: one group node per user type the viewer may talk to,
// friends below it (online first), "[online/members]" counts on the groups.

#include <QHash>
#include <QTreeWidget>

class TKestAppClient;
class TMeInfo;

class TFriendTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TFriendTree(TKestAppClient& AppClient, QWidget* Parent = nullptr);

    // Clears the client's contact list and the tree, then fills both from the user's UserList.
    void Rebuild();
    // A node for a record of the contact list, under the group of its user type (when shown).
    void AddFriendNode(TMeInfo& Info);
    // Moves the friend's node for a presence change; false when the user is not a friend.
    bool UserState(const QString& UserID, bool IsOnline);
    // The link is gone: every friend shows offline, in the groups' order of today.
    void AllOffline();
    void RefreshGroupCounts();
    // Friend nodes whose record matches the search text, in tree order.
    QList<QTreeWidgetItem*> Search(const QString& Text) const;

    QTreeWidgetItem* GroupNode(int UserType) const { return FGroupNodeList.value(UserType); }
    // The record a friend node shows, or none for a group node.
    static TMeInfo* NodeInfo(const QTreeWidgetItem* Node);
    // The node showing a record of the contact list, or none.
    QTreeWidgetItem* FriendNode(const TMeInfo& Info) const { return FFriendNodes.value(&Info); }

private:
    void SetNodePicture(QTreeWidgetItem* Node, int Picture);

    TKestAppClient& FAppClient;
    // FGroupNodeList: group nodes keyed by user type.
    QHash<int, QTreeWidgetItem*> FGroupNodeList;
    // The friend nodes by the record they show.
    QHash<const TMeInfo*, QTreeWidgetItem*> FFriendNodes;
};
