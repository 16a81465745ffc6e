/*
 * Holds the room's user records in the order they were appended and offers them to Qt views
 * through roles. Append, Remove and Clear change the vector only between the matching begin and
 * end calls, which is what keeps attached views in step with the rows.
 */
#include "rooms/uRoomUserModel.h"

#include "link/uUserRights.h"
#include "rooms/uRoomRules.h"

TRoomUserModel::TRoomUserModel(QObject* Parent)
    : QAbstractListModel(Parent) {}

int TRoomUserModel::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : int(FUsers.size());
}

QVariant TRoomUserModel::data(const QModelIndex& Index, int Role) const {
    // Turns away invalid and out-of-range indexes, so the vector access below needs no check of
    // its own.
    if (!checkIndex(Index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const TMeInfo& u = *FUsers[size_t(Index.row())];
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return u.NickName + QLatin1Char('[') + u.UserId + QLatin1Char(']');
    case UserIdRole:
        return u.UserId;
    case SexRole:
        return u.Sex;
    case RecipientTextRole:
        return QLatin1Char('[') + RoleLabel(u.UserType, InBarList(FAssistantList, u.UserId)) +
               QLatin1Char(']') + u.NickName;
    }
    return QVariant();
}

void TRoomUserModel::SetAssistantList(const QString& List) {
    FAssistantList = List;
    // An empty model has no index(0) to announce. Only RecipientTextRole is named because no other
    // role reads FAssistantList.
    if (!FUsers.empty())
        emit dataChanged(index(0), index(int(FUsers.size()) - 1), {RecipientTextRole});
}

// The pointer lasts until its row is removed or the model cleared; growth of the vector moves the
// owning pointers, not the records.
const TMeInfo* TRoomUserModel::User(int Row) const {
    return Row >= 0 && Row < int(FUsers.size()) ? FUsers[size_t(Row)].get() : nullptr;
}

int TRoomUserModel::FindRow(const QString& UserID) const {
    // If an ID is present twice, the one appended last is found.
    for (int i = int(FUsers.size()) - 1; i >= 0; --i) {
        if (SameId(FUsers[size_t(i)]->UserId, UserID))
            return i;
    }
    return -1;
}

void TRoomUserModel::Append(std::unique_ptr<TMeInfo> User) {
    const int row = int(FUsers.size());
    beginInsertRows(QModelIndex(), row, row);
    FUsers.push_back(std::move(User));
    endInsertRows();
}

void TRoomUserModel::Remove(int Row) {
    if (Row < 0 || Row >= int(FUsers.size()))
        return;
    beginRemoveRows(QModelIndex(), Row, Row);
    FUsers.erase(FUsers.begin() + Row);
    endRemoveRows();
}

void TRoomUserModel::Clear() {
    if (FUsers.empty())
        return;
    beginResetModel();
    FUsers.clear();
    endResetModel();
}
