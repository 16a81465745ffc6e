#pragma once

// The record a dataset edits, as a one-row model for a widget mapper: a column for each field
// asked for by name (before or after the dataset opens), its text in the display role (coded
// fields through their mapping) and its value in the edit role. Editable only while the dataset
// edits; what is written goes into the dataset's record buffer.

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

class TDataSet;

class TRecordModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TRecordModel(TDataSet* DataSet);

    // The column of `Field`, added at the end when it has none yet.
    int Column(const QString& Field);

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

private:
    void Changed();

    QPointer<TDataSet> FDataSet;
    QStringList FFields;
};
