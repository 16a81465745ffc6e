#pragma once

// The rooms the server announced, one row per record, in the order they came. A row owns its
// record. Look-ups by room id search from the last row, as duplicate ids may come.

#include "link/DataUnit.h"

#include <QAbstractTableModel>
#include <memory>
#include <vector>

class TRoomListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn {
        ColRoomID,
        ColNeedPwd,
        ColRoomName,
        ColNickName,
        ColOnline,
        ColUserCount,
        ColCreateTime,
        ColMark,
        ColumnCount
    };
    enum TRole {
        RowColorRole = Qt::UserRole + 1, // quint32 0x00RRGGBB
        RowImageRole,                    // 1 while a course ran when the row came, else 0
        CreateUserRole,
    };
    static int ColumnWidth(int Column);
    static Qt::Alignment ColumnAlignment(int Column);

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation,
                        int Role = Qt::DisplayRole) const override;

    TRoomItem* Item(int Row) const;
    // Row of the room, searching from the end; -1 when absent.
    int FindRow(int RoomID) const;
    TRoomItem* Find(int RoomID) const;

    void Add(std::unique_ptr<TRoomItem> Item);
    std::unique_ptr<TRoomItem> Take(int Row);
    void Clear();

    void RefreashRoomUserCount(int RoomID, int UserCount);
    void SetRoomCreatorOnline(int RoomID, bool Flag);
    // Name, password flag, password and remark of an edited room. The edit answer carries no
    // presence, so the "在线" column keeps what it showed.
    void UpdateRoomListItem(const TRoomItem& Edited);
    QString RoomIDToRoomName(int RoomID) const;

private:
    struct TRow {
        std::unique_ptr<TRoomItem> Item;
        int Image = 0;
    };
    void RowChanged(int Row);

    std::vector<TRow> FRows;
};
