#pragma once

// A dataset of a back-office window: a query model over a statement with bound values,
// its coded fields read as text, a current record and a record buffer that posts inserts and
// updates to one base table in the engine's dialect. Values are always bound, never pasted into
// the statement. Grids show it through a sorting proxy and a delegate of their own.

#include "backoffice/uCodeText.h"
#include "shell/uSqlDialect.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <functional>

class TRecordModel;

enum class TDataSetState { Inactive, Browse, Edit, Insert };

class TDataSet : public QSqlQueryModel {
    Q_OBJECT
public:
    using TConnection = std::function<QSqlDatabase()>;
    // The coded fields FieldCodes declares for `Name` are coded from the start, and a dataset
    // of a window that posts knows its base table by its name.
    TDataSet(const QString& Name, TConnection Connection, QObject* Parent = nullptr);

    const QString& Name() const { return FName; }

    // The statement and its bound values; Open runs it (statements that return no rows run on
    // queries of their own, see uDbQuery).
    void SetSql(const QString& Sql, const QVariantList& Params = {});
    void SetSql(const TSqlText& Text) { SetSql(Text.Sql, Text.Params); }
    const QString& Sql() const { return FSql; }
    const QVariantList& Params() const { return FParams; }
    // False with LastError; the dataset is then closed.
    bool Open();
    void Close();
    bool Active() const { return FState != TDataSetState::Inactive; }
    const QString& LastError() const { return FLastError; }

    // Reads every row (a snapshot's record count).
    int RecordCount();
    int FieldIndex(const QString& Field) const; // -1 when absent; names ignore case
    QString FieldName(int Column) const;
    QVariant Value(int Row, const QString& Field) const;
    // What a grid shows: coded fields as text, dates as "yyyy-MM-dd" (with the time when not 0:00).
    QString Text(int Row, const QString& Field) const;
    // … of this value of the field.
    QString DisplayText(const QString& Field, const QVariant& Value) const;

    void SetFieldCode(const QString& Field, TCodeKind Kind);
    const TCodeText* FieldCode(const QString& Field) const;

    // Reads every row that is not fetched yet.
    void FetchAll();

    // The current row (-1 when none); the record buffer follows it while browsing.
    int RecNo() const { return FRecNo; }
    void SetRecNo(int Row);
    // The first row whose field equals `Value` (texts without regard to case), or -1.
    int Locate(const QString& Field, const QVariant& Value);

    // Posting writes the changed fields that are columns of `Table`; `Key` identifies the row
    // (an update finds the row by the key it was read with).
    void SetUpdateTable(const QString& Table, const QString& Key);
    TDataSetState State() const { return FState; }
    bool Editing() const {
        return FState == TDataSetState::Edit || FState == TDataSetState::Insert;
    }
    // Append starts an empty record; Edit the current one. Both need an open dataset.
    bool Append();
    bool Edit();
    // Inserts or updates; false with LastError, the record still being edited.
    bool Post();
    void Cancel();
    // The key of the row last posted.
    const QVariant& LastKey() const { return FLastKey; }

    QVariant FieldValue(const QString& Field) const;
    QString FieldText(const QString& Field) const;
    // Only while editing; false for an unknown field.
    bool SetFieldValue(const QString& Field, const QVariant& Value);
    // Through the field's mapping when it is coded; empty text stores null otherwise.
    bool SetFieldText(const QString& Field, const QString& Text);
    // The record buffer as a model, for the controls that show and edit it.
    TRecordModel* Record() const { return FRecord; }

signals:
    // The current record or its buffer changed: bound controls read it again.
    void RecordChanged();
    void StateChanged();

private:
    // Prepares the statement on the connection, binds its values and runs it.
    bool Run(QSqlQuery& Query);
    void SetState(TDataSetState State);
    void LoadBuffer();
    bool Fail(const QString& Error);

    QString FName;
    TConnection FConnection;
    QString FSql;
    QVariantList FParams;
    QString FLastError;
    TDataSetState FState = TDataSetState::Inactive;
    QHash<QString, TCodeKind> FCodes; // lower-case field name
    int FRecNo = -1;
    QString FUpdateTable;
    QString FKey;
    QSqlRecord FBuffer;
    QSet<QString> FChanged; // lower-case field names
    QVariant FEditKey;      // the key of the row being edited, as it was read
    QVariant FLastKey;
    TRecordModel* FRecord;
};

// A date-time read from either engine (SQLite keeps ISO texts); invalid when it is none.
QDateTime ToDateTime(const QVariant& Value);
// "yyyy-MM-dd", with " hh:mm:ss" when the time is not 0:00.
QString DateTimeText(const QDateTime& Value);
