/*
 * Lets a view read and write a dataset's current record by field name. The field list grows as
 * Column is asked for names, and a column number indexes that list in every later call. Reads and
 * writes go straight to the dataset, so no value is kept here; either dataset signal makes Changed
 * announce the whole row.
 */
#include "backoffice/uRecordModel.h"

#include "backoffice/uDataSet.h"

TRecordModel::TRecordModel(TDataSet* DataSet)
    : QAbstractTableModel(DataSet)
    , FDataSet(DataSet) {
    connect(DataSet, &TDataSet::RecordChanged, this, &TRecordModel::Changed);
    connect(DataSet, &TDataSet::StateChanged, this, &TRecordModel::Changed);
}

int TRecordModel::Column(const QString& Field) {
    for (int column = 0; column < FFields.size(); ++column)
        if (FFields[column].compare(Field, Qt::CaseInsensitive) == 0)
            return column;
    // New fields go at the end, so column numbers already handed out stay valid. With "Name" at 0,
    // asking for "NAME" gives 0 again.
    beginInsertColumns({}, int(FFields.size()), int(FFields.size()));
    FFields << Field;
    endInsertColumns();
    return int(FFields.size()) - 1;
}

int TRecordModel::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : 1;
}

int TRecordModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : int(FFields.size());
}

QVariant TRecordModel::data(const QModelIndex& Index, int Role) const {
    if (!FDataSet || !Index.isValid())
        return {};
    const QString& field = FFields[Index.column()];
    if (Role == Qt::DisplayRole)
        return FDataSet->FieldText(field);
    if (Role == Qt::EditRole)
        return FDataSet->FieldValue(field);
    return {};
}

bool TRecordModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
    // Writes are refused outside editing even if a caller ignores flags.
    if (!FDataSet || !Index.isValid() || !FDataSet->Editing())
        return false;
    const QString& field = FFields[Index.column()];
    if (Role == Qt::DisplayRole)
        return FDataSet->SetFieldText(field, Value.toString());
    return Role == Qt::EditRole && FDataSet->SetFieldValue(field, Value);
}

Qt::ItemFlags TRecordModel::flags(const QModelIndex& Index) const {
    if (!Index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return FDataSet && FDataSet->Editing() ? flags | Qt::ItemIsEditable : flags;
}

void TRecordModel::Changed() {
    // Without fields there is no last column to name in the range.
    if (!FFields.isEmpty())
        emit dataChanged(index(0, 0), index(0, int(FFields.size()) - 1));
}
