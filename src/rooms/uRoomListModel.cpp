/*
 * Feeds a Qt table view from the announced room records: a static column table supplies captions,
 * widths and alignments, and data() works out cells and extra roles from the record behind the
 * row. The model owns its records, so Add takes ownership and Take hands it back, while Item and
 * Find lend raw pointers that last until the row is taken or the list cleared. Changes made by the
 * methods here are announced through Qt's insert, remove, reset or dataChanged signals, which
 * keeps attached views in step.
 */
#include "rooms/uRoomListModel.h"

#include "render/uClientFuns.h"
#include "rooms/uRoomRules.h"

namespace {

struct TColumnInfo {
    const char* Caption;
    int Width;
    Qt::Alignment Alignment;
};

// Indexed by TColumn, so the entries must stand in the order of that enum. A new enum value
// without an entry here would get a null caption and width 0.
const TColumnInfo Columns[TRoomListModel::ColumnCount] = {
    {"频道", 55, Qt::AlignLeft},        {"密码", 40, Qt::AlignHCenter},
    {"直播间", 190, Qt::AlignLeft},     {"专家", 100, Qt::AlignLeft},
    {"在线", 40, Qt::AlignHCenter},     {"观众", 40, Qt::AlignHCenter},
    {"创建时间", 80, Qt::AlignHCenter}, {"描述", 140, Qt::AlignLeft},
};

} // namespace

int TRoomListModel::ColumnWidth(int Column) {
    return Column >= 0 && Column < ColumnCount ? Columns[Column].Width : 0;
}

Qt::Alignment TRoomListModel::ColumnAlignment(int Column) {
    return Column >= 0 && Column < ColumnCount ? Columns[Column].Alignment : Qt::AlignLeft;
}

// A valid parent is a cell, and cells of a flat table have no children, hence 0.
int TRoomListModel::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : int(FRows.size());
}

int TRoomListModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : ColumnCount;
}

QVariant TRoomListModel::data(const QModelIndex& Index, int Role) const {
    // Rejects invalid indexes, those of another model and rows past the end, because the vector
    // access below is unchecked.
    if (!checkIndex(Index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const TRow& row = FRows[size_t(Index.row())];
    const TRoomItem& r = *row.Item;
    switch (Role) {
    case Qt::DisplayRole:
        switch (Index.column()) {
        case ColRoomID:
            return QString::number(r.RoomID);
        case ColNeedPwd:
            return BoolToYesNo(r.NeedPwd);
        case ColRoomName:
            return r.RoomName;
        case ColNickName:
            return r.NickName;
        case ColOnline:
            return BoolToYesNo(r.IsCreateUserOnline);
        case ColUserCount:
            return QString::number(r.UserCount);
        case ColCreateTime:
            return r.CreateTime;
        case ColMark:
            return r.Mark;
        }
        break;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ColumnAlignment(Index.column()) | Qt::AlignVCenter);
    case RowColorRole:
        // Worked out from the name at each call and the same for each column, so a renamed room
        // changes colour with its next repaint.
        return RoomRowColor(r.RoomName);
    case RowImageRole:
        return Index.column() == ColRoomID ? QVariant(row.Image) : QVariant();
    case CreateUserRole:
        return r.CreateUser;
    }
    return QVariant();
}

QVariant TRoomListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= ColumnCount)
        return QVariant();
    if (Role == Qt::DisplayRole)
        return QString::fromUtf8(Columns[Section].Caption);
    if (Role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Columns[Section].Alignment | Qt::AlignVCenter);
    return QVariant();
}

TRoomItem* TRoomListModel::Item(int Row) const {
    return Row >= 0 && Row < int(FRows.size()) ? FRows[size_t(Row)].Item.get() : nullptr;
}

int TRoomListModel::FindRow(int RoomID) const {
    // The signed counter starts at -1 for an empty list, which skips the loop.
    for (int i = int(FRows.size()) - 1; i >= 0; --i) {
        if (FRows[size_t(i)].Item->RoomID == RoomID)
            return i;
    }
    return -1;
}

TRoomItem* TRoomListModel::Find(int RoomID) const {
    // An absent room gives row -1, which Item turns into null.
    return Item(FindRow(RoomID));
}

void TRoomListModel::Add(std::unique_ptr<TRoomItem> Item) {
    if (!Item)
        return;
    const int row = int(FRows.size());
    beginInsertRows(QModelIndex(), row, row);
    // Must be read before the move below empties Item. UpdateRoomListItem does not work it out
    // again.
    const int image = Item->IsHaveCourse() ? 1 : 0;
    FRows.push_back({std::move(Item), image});
    endInsertRows();
}

std::unique_ptr<TRoomItem> TRoomListModel::Take(int Row) {
    if (Row < 0 || Row >= int(FRows.size()))
        return nullptr;
    beginRemoveRows(QModelIndex(), Row, Row);
    // The record is moved out first, so erase destroys only an empty pointer and the caller
    // becomes the owner.
    std::unique_ptr<TRoomItem> item = std::move(FRows[size_t(Row)].Item);
    FRows.erase(FRows.begin() + Row);
    endRemoveRows();
    return item;
}

void TRoomListModel::Clear() {
    if (FRows.empty())
        return;
    beginResetModel();
    FRows.clear();
    endResetModel();
}

void TRoomListModel::RowChanged(int Row) {
    emit dataChanged(index(Row, 0), index(Row, ColumnCount - 1));
}

void TRoomListModel::RefreashRoomUserCount(int RoomID, int UserCount) {
    // Runs through the whole list without stopping: with ids 5, 7, 5 both rows 0 and 2 get the
    // count, whereas SetRoomCreatorOnline changes row 2 only.
    for (int i = 0; i < int(FRows.size()); ++i) {
        if (FRows[size_t(i)].Item->RoomID == RoomID) {
            FRows[size_t(i)].Item->UserCount = UserCount;
            RowChanged(i);
        }
    }
}

void TRoomListModel::SetRoomCreatorOnline(int RoomID, bool Flag) {
    const int row = FindRow(RoomID);
    if (row < 0)
        return;
    FRows[size_t(row)].Item->IsCreateUserOnline = Flag;
    RowChanged(row);
}

void TRoomListModel::UpdateRoomListItem(const TRoomItem& Edited) {
    const int row = FindRow(Edited.RoomID);
    if (row < 0)
        return;
    TRoomItem& r = *FRows[size_t(row)].Item;
    r.RoomName = Edited.RoomName;
    r.NeedPwd = Edited.NeedPwd;
    r.RoomPwd = Edited.RoomPwd;
    r.Mark = Edited.Mark;
    RowChanged(row);
}

QString TRoomListModel::RoomIDToRoomName(int RoomID) const {
    const TRoomItem* r = Find(RoomID);
    // An unknown id gives a null string, which reads the same as a room without a name.
    return r ? r->RoomName : QString();
}
