/*
 * Runs a select statement into a query model and adds a current row and an editable copy of it.
 * The usual order is SetSql, Open, then SetRecNo, Edit or Append, SetFieldValue or SetFieldText,
 * and finally Post or Cancel. Edits live in FBuffer, with the touched field names in FChanged,
 * until Post writes them to the base table. Post does not run the select again, so the model's
 * rows keep their old values until the next Open. Bound controls follow through RecordChanged and
 * StateChanged.
 */
#include "backoffice/uDataSet.h"

#include "backoffice/uRecordModel.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

QString Lower(const QString& Text) {
    return Text.toLower();
}

// Values bind by position, so their order must be that of the question marks in the statement.
void Bind(QSqlQuery& Query, const QVariantList& Params) {
    for (const QVariant& value : Params)
        Query.addBindValue(TSqlDialect::Bound(value));
}

// The base table a window's dataset posts to and its key, by the dataset's name.
struct TPostTable {
    const char* DataSet;
    const char* Table;
    const char* Key;
};
const TPostTable PostTables[] = {
    {"adtDept", "T_Dept", "DeptID"},
    {"adqCustomer", "t_customer", "No"},
    {"adqCustTrace", "t_custtrace", "No"},
    {"adqExpert", "t_expert", "No"},
    {"adtTOperator", "t_operator", "OperID"},
    {"adqSmsManage_Dept", "T_SmsManage_Dept", "PID"},
    {"adqSmsManage_Operator", "T_SmsManage_Operator", "PID"},
    {"adqWriter", "T_Writer", "PID"},
};

// A cheap test of the shape before parsing, so ordinary texts are not taken for dates:
// "2024-03-05" passes, "20240305" does not. The length test comes first because the others index
// up to position 9.
bool LooksLikeDate(const QString& Text) {
    return Text.size() >= 10 && Text[4] == u'-' && Text[7] == u'-' && Text[0].isDigit() &&
           Text[5].isDigit() && Text[8].isDigit() && Text[9].isDigit();
}

} // namespace

QDateTime ToDateTime(const QVariant& Value) {
    if (Value.isNull())
        return {};
    if (Value.typeId() == QMetaType::QDateTime)
        return Value.toDateTime();
    if (Value.typeId() == QMetaType::QDate)
        return QDateTime(Value.toDate(), QTime(0, 0));
    QString text = Value.toString().trimmed();
    if (!LooksLikeDate(text))
        return {};
    // A bare date gets the time 0:00, which DateTimeText later leaves out. Text of the right shape
    // but with an impossible date, such as month 13, still comes back invalid.
    if (text.size() == 10)
        return QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    if (text[10] == u' ')
        text[10] = u'T';
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

QString DateTimeText(const QDateTime& Value) {
    if (!Value.isValid())
        return {};
    if (Value.time() == QTime(0, 0))
        return Value.toString(QStringLiteral("yyyy-MM-dd"));
    return Value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

TDataSet::TDataSet(const QString& Name, TConnection Connection, QObject* Parent)
    : QSqlQueryModel(Parent)
    , FName(Name)
    , FConnection(std::move(Connection))
    , FRecord(new TRecordModel(this)) {
    // Dataset names are compared with case here, although field names are not. A name found in
    // neither list gets no codes and no base table until SetFieldCode or SetUpdateTable is called.
    for (const TFieldCode& code : FieldCodes())
        if (FName == QLatin1String(code.DataSet))
            SetFieldCode(QString::fromLatin1(code.Field), code.Kind);
    for (const TPostTable& table : PostTables)
        if (FName == QLatin1String(table.DataSet))
            SetUpdateTable(QString::fromLatin1(table.Table), QString::fromLatin1(table.Key));
}

void TDataSet::SetSql(const QString& Sql, const QVariantList& Params) {
    FSql = Sql;
    FParams = Params;
}

bool TDataSet::Fail(const QString& Error) {
    FLastError = Error.isEmpty() ? QStringLiteral("数据库操作失败") : Error;
    return false;
}

bool TDataSet::Run(QSqlQuery& Query) {
    FLastError.clear();
    // The connection is asked for on every run instead of being kept, so a reconnect takes effect
    // at the next Open.
    const QSqlDatabase db = FConnection();
    if (!db.isOpen())
        return Fail(QStringLiteral("数据库没有连接"));
    Query = QSqlQuery(db);
    if (!Query.prepare(FSql))
        return Fail(Query.lastError().text());
    Bind(Query, FParams);
    if (!Query.exec())
        return Fail(Query.lastError().text());
    return true;
}

bool TDataSet::Open() {
    Close();
    // A query without a result is tied to no connection, whereas a default-constructed one would
    // reach for the default database. Run replaces it once the connection is known to be open.
    QSqlQuery query(static_cast<QSqlResult*>(nullptr));
    if (!Run(query))
        return false;
    setQuery(std::move(query));
    if (lastError().isValid())
        return Fail(lastError().text());
    if (TSqlDialect::Of(FConnection()).ReadsWhole())
        FetchAll();
    // LoadBuffer reads FRecNo, so the row is set first. StateChanged goes out before the buffer is
    // filled and RecordChanged after it, so record values should be read on the latter.
    FRecNo = rowCount() > 0 ? 0 : -1;
    SetState(TDataSetState::Browse);
    LoadBuffer();
    emit RecordChanged();
    return true;
}

void TDataSet::Close() {
    // Taken before the state is reset, so closing a dataset that is already closed does not emit
    // RecordChanged.
    const bool wasActive = Active();
    // A query of no connection: the data module may remove its connection while the model
    // lives on, and a cleared query would still reach for that connection's driver.
    setQuery(QSqlQuery(static_cast<QSqlResult*>(nullptr)));
    FRecNo = -1;
    FBuffer = QSqlRecord();
    FChanged.clear();
    SetState(TDataSetState::Inactive);
    if (wasActive)
        emit RecordChanged();
}

void TDataSet::SetState(TDataSetState State) {
    if (FState == State)
        return;
    FState = State;
    emit StateChanged();
}

void TDataSet::FetchAll() {
    // The model may hold only a first batch of rows, and each fetchMore call adds another.
    while (canFetchMore())
        fetchMore();
}

int TDataSet::RecordCount() {
    FetchAll();
    return rowCount();
}

int TDataSet::FieldIndex(const QString& Field) const {
    return QSqlQueryModel::record().indexOf(Field);
}

QString TDataSet::FieldName(int Column) const {
    return QSqlQueryModel::record().fieldName(Column);
}

QVariant TDataSet::Value(int Row, const QString& Field) const {
    const int column = FieldIndex(Field);
    // rowCount covers only the rows fetched so far; a row beyond them reads as an empty value.
    if (column < 0 || Row < 0 || Row >= rowCount())
        return {};
    return QSqlQueryModel::data(QSqlQueryModel::index(Row, column), Qt::EditRole);
}

QString TDataSet::DisplayText(const QString& Field, const QVariant& Value) const {
    // A null value of a typed field would otherwise read as "0".
    if (Value.isNull())
        return {};
    // The mapping comes before the date test and plain text last, so a coded field never shows its
    // raw number.
    if (const TCodeText* code = FieldCode(Field))
        return code->GetText(Value);
    const QDateTime when = ToDateTime(Value);
    if (when.isValid())
        return DateTimeText(when);
    return Value.toString();
}

QString TDataSet::Text(int Row, const QString& Field) const {
    return DisplayText(Field, Value(Row, Field));
}

void TDataSet::SetFieldCode(const QString& Field, TCodeKind Kind) {
    FCodes.insert(Lower(Field), Kind);
}

const TCodeText* TDataSet::FieldCode(const QString& Field) const {
    const auto it = FCodes.constFind(Lower(Field));
    return it == FCodes.constEnd() ? nullptr : &CodeText(*it);
}

void TDataSet::SetRecNo(int Row) {
    // Moving is refused while editing, since LoadBuffer would overwrite the unsaved values. Row -1
    // is allowed and means no current record.
    if (Editing() || Row < -1 || Row >= rowCount() || Row == FRecNo)
        return;
    FRecNo = Row;
    LoadBuffer();
    emit RecordChanged();
}

int TDataSet::Locate(const QString& Field, const QVariant& Value) {
    // Without this a match in a row not yet fetched would be missed. The current row does not
    // move; callers pass the result to SetRecNo if they want that.
    FetchAll();
    for (int row = 0; row < rowCount(); ++row) {
        const QVariant v = this->Value(row, Field);
        // If either side is text both are compared as text, so the text "12" finds the number 12.
        if (v.typeId() == QMetaType::QString || Value.typeId() == QMetaType::QString) {
            if (v.toString().compare(Value.toString(), Qt::CaseInsensitive) == 0)
                return row;
        } else if (v == Value) {
            return row;
        }
    }
    return -1;
}

void TDataSet::LoadBuffer() {
    // With no current row the buffer still gets the columns, only without values, so fields can be
    // looked up by name.
    FBuffer = FRecNo >= 0 ? QSqlQueryModel::record(FRecNo) : record();
    if (FRecNo < 0)
        FBuffer.clearValues();
    FChanged.clear();
}

void TDataSet::SetUpdateTable(const QString& Table, const QString& Key) {
    FUpdateTable = Table;
    FKey = Key;
}

bool TDataSet::Append() {
    if (!Active() || Editing())
        return false;
    // FRecNo keeps its row during an insert, which lets Cancel return to the record shown before.
    FBuffer = record();
    FBuffer.clearValues();
    FChanged.clear();
    SetState(TDataSetState::Insert);
    emit RecordChanged();
    return true;
}

bool TDataSet::Edit() {
    if (!Active() || FRecNo < 0)
        return false;
    // A second call while editing succeeds without reloading, so values already entered survive.
    // During an insert the call is refused.
    if (FState == TDataSetState::Edit)
        return true;
    if (Editing())
        return false;
    LoadBuffer();
    // Kept apart from the buffer so that the update still finds its row after the key field itself
    // has been changed.
    FEditKey = FBuffer.value(FKey);
    SetState(TDataSetState::Edit);
    return true;
}

// Each failure returns before FChanged and the state are reset, so a repeated Post sends the same
// fields again.
bool TDataSet::Post() {
    if (!Editing())
        return true;
    FLastError.clear();
    const QSqlDatabase db = FConnection();
    if (!db.isOpen())
        return Fail(QStringLiteral("数据库没有连接"));
    const TSqlDialect dialect = TSqlDialect::Of(db);
    // The select may carry joined or computed columns; the base table's own column list decides
    // which changed fields can be written.
    const QSqlRecord table = db.record(dialect.TableName(FUpdateTable));
    if (table.isEmpty())
        return Fail(QStringLiteral("没有可写入的表：") + FUpdateTable);
    QStringList columns;
    QVariantList values;
    for (int i = 0; i < FBuffer.count(); ++i) {
        const QString name = FBuffer.fieldName(i);
        const int column = table.indexOf(name);
        if (!FChanged.contains(Lower(name)) || column < 0)
            continue;
        // Columns and values grow together, which keeps each value at the position of its
        // placeholder.
        columns << table.fieldName(column);
        values << FBuffer.value(i);
    }
    QSqlQuery query(db);
    if (FState == TDataSetState::Insert) {
        if (!query.prepare(dialect.Insert(FUpdateTable, columns, FKey)))
            return Fail(query.lastError().text());
        Bind(query, values);
        if (!query.exec())
            return Fail(query.lastError().text());
        // If the dialect has no separate statement for reading the key, the row fetched next comes
        // from the insert itself.
        const QString readKey = dialect.InsertedKey(FUpdateTable, FKey);
        if (!readKey.isEmpty() && !query.exec(readKey))
            return Fail(query.lastError().text());
        FLastKey = query.next() ? query.value(0) : QVariant();
        query.finish();
        FBuffer.setValue(FKey, FLastKey);
    } else if (!columns.isEmpty()) {
        QStringList sets;
        for (const QString& column : columns)
            sets << column + QStringLiteral(" = ?");
        if (!query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                               .arg(FUpdateTable, sets.join(QLatin1String(", ")), FKey)))
            return Fail(query.lastError().text());
        // The key goes last because its placeholder stands in the WHERE clause, after those of the
        // SET list.
        Bind(query, values + QVariantList{FEditKey});
        if (!query.exec())
            return Fail(query.lastError().text());
    }
    // Reads the key from the buffer, so a changed key is reported with its new value.
    if (FState == TDataSetState::Edit)
        FLastKey = FBuffer.value(FKey);
    FChanged.clear();
    SetState(TDataSetState::Browse);
    emit RecordChanged();
    return true;
}

void TDataSet::Cancel() {
    // Reloading the buffer from the model drops the edits, and after Append it brings back the
    // previously current row.
    if (!Editing())
        return;
    LoadBuffer();
    SetState(TDataSetState::Browse);
    emit RecordChanged();
}

QVariant TDataSet::FieldValue(const QString& Field) const {
    return FBuffer.value(Field);
}

QString TDataSet::FieldText(const QString& Field) const {
    return DisplayText(Field, FieldValue(Field));
}

bool TDataSet::SetFieldValue(const QString& Field, const QVariant& Value) {
    const int index = FBuffer.indexOf(Field);
    if (!Editing() || index < 0)
        return false;
    FBuffer.setValue(index, Value);
    // The new value is not compared with the old one, so a field set to the value it already had
    // is still written by Post.
    FChanged.insert(Lower(FBuffer.fieldName(index)));
    emit RecordChanged();
    return true;
}

bool TDataSet::SetFieldText(const QString& Field, const QString& Text) {
    // For the Trait field the text "老虎" is stored as 2.
    if (const TCodeText* code = FieldCode(Field))
        return SetFieldValue(Field, code->SetText(Text));
    return SetFieldValue(Field, Text.isEmpty() ? QVariant() : QVariant(Text));
}
