#pragma once

// The users present in a room as the own user may see them, one row per user; a row owns its
// record. The recipient combo of the room window shows the same records after its first item
// "所有用户", so the two can never disagree.

#include "link/DataUnit.h"

#include <QAbstractListModel>
#include <memory>
#include <vector>

class TRoomUserModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum TRole {
        UserIdRole = Qt::UserRole + 1,
        SexRole,
        RecipientTextRole, // "[" + role label + "]" + nickname
    };

    explicit TRoomUserModel(QObject* Parent = nullptr);

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;

    // Labels of advisers depend on the room's assistant list.
    void SetAssistantList(const QString& List);

    const TMeInfo* User(int Row) const;
    // Searching from the end, without regard to case; -1 when absent.
    int FindRow(const QString& UserID) const;
    void Append(std::unique_ptr<TMeInfo> User);
    void Remove(int Row);
    void Clear();

private:
    std::vector<std::unique_ptr<TMeInfo>> FUsers;
    QString FAssistantList;
};
