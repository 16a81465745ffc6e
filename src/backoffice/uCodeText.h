#pragma once

// Coded columns of the back-office tables, shown and edited as text. One table holds every
// mapping; the datasets look their coded fields up in FieldCodes.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

enum class TCodeKind {
    Sex,
    Property,
    Trait,
    TradeMethod,
    Mo,
    MarketType,
    PGoodsType,
    YesNo,
    IfTrade,
    IfVornex
};

struct TCodeText {
    QList<QPair<int, QString>> Items; // code and text, in the order edit controls offer them
    QString OtherShows;               // text of a non-null code that Items do not list
    int EmptyStores = 0;              // code stored for an empty text
    int OtherStores = 0;              // code stored for a text that Items do not list

    // A null value shows as empty text.
    QString GetText(const QVariant& Value) const;
    int SetText(const QString& Text) const;
    QStringList Texts() const;
};

const TCodeText& CodeText(TCodeKind Kind);

// The coded fields of the data module's datasets (dataset and field names as the module
// declares them; fields compare without regard to case).
struct TFieldCode {
    const char* DataSet;
    const char* Field;
    TCodeKind Kind;
};
const QList<TFieldCode>& FieldCodes();
