#include "uCliRecordJson.h"

#include "link/uRecordFields.h"

#include <QJsonValue>
#include <QStringList>
#include <cmath>
#include <limits>

namespace cli {
namespace {

struct TWriter {
    QJsonObject o;
    void operator()(const char* k, const QString& x) { o.insert(QLatin1String(k), x); }
    void operator()(const char* k, int x) { o.insert(QLatin1String(k), x); }
    // Without this overload a bool would be promoted to int and print as 1 instead of true.
    void operator()(const char* k, bool x) { o.insert(QLatin1String(k), x); }
    // Widened because a value such as 4000000000 does not fit an int.
    void operator()(const char* k, quint32 x) { o.insert(QLatin1String(k), qint64(x)); }
    void operator()(const char* k, TPlayType x) { o.insert(QLatin1String(k), int(x)); }
    // An invalid time still writes its key, with an empty string. The hours are 24-hour, so five
    // past two in the afternoon gives 14:05:00.
    void operator()(const char* k, const QDateTime& x) {
        o.insert(QLatin1String(k),
                 x.isValid() ? x.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString());
    }
};

// Both bounds are inclusive. 3.0 passes and 3.5 fails, since its floor is 3; a non-number reads as
// 0 but is stopped by isDouble().
bool IntegralIn(const QJsonValue& v, double Low, double High) {
    const double d = v.toDouble();
    return v.isDouble() && std::floor(d) == d && d >= Low && d <= High;
}

// Holds a reference, so the object must outlive the reader. The overloads take non-const
// references, so a member of a type not listed here fails to compile instead of being converted
// silently.
struct TReader {
    const QJsonObject& o;
    QString Error;

    // The member if present and no error so far; a wrong type records the error.
    bool Take(const char* k, bool TypeOk, const char* TypeName) {
        // A missing key is no error and leaves the member as it was. An explicit null counts as
        // present and fails the type check. After the first error the remaining fields are
        // skipped, so that message is the one reported.
        if (!Error.isEmpty() || !o.contains(QLatin1String(k)))
            return false;
        if (!TypeOk)
            Error = QStringLiteral("field %1 must be %2")
                        .arg(QLatin1String(k), QLatin1String(TypeName));
        return TypeOk;
    }
    // An absent key gives an undefined value, which fails every type test; callers can thus
    // evaluate the test before Take checks for presence.
    const QJsonValue Value(const char* k) const { return o.value(QLatin1String(k)); }

    void operator()(const char* k, QString& x) {
        if (Take(k, Value(k).isString(), "a string"))
            x = Value(k).toString();
    }
    void operator()(const char* k, int& x) {
        // The range check comes first because toInt() would quietly return 0 for 3000000000 or
        // 1.5.
        if (Take(k,
                 IntegralIn(Value(k), std::numeric_limits<int>::min(),
                            std::numeric_limits<int>::max()),
                 "an integer"))
            x = Value(k).toInt();
    }
    void operator()(const char* k, bool& x) {
        if (Take(k, Value(k).isBool(), "a boolean"))
            x = Value(k).toBool();
    }
    void operator()(const char* k, qint64& x) {
        // The limit is 2 to the power 53: IntegralIn compares doubles, which hold every whole
        // number exactly up to there.
        if (Take(k, IntegralIn(Value(k), -9007199254740992.0, 9007199254740992.0), "an integer"))
            x = Value(k).toInteger();
    }
    void operator()(const char* k, TPlayType& x) {
        // Checked before the cast, so a number such as 4 never becomes an enum value.
        if (Take(k, IntegralIn(Value(k), PT_Play, PT_Stop), "a play type 0 to 3"))
            x = TPlayType(Value(k).toInt());
    }
};

// Field names with their JSON types, for the help text.
struct TNamer {
    QStringList Out;
    void Add(const char* k, const char* type) {
        Out << QLatin1String(k) + QLatin1Char(':') + QLatin1String(type);
    }
    void operator()(const char* k, const QString&) { Add(k, "string"); }
    void operator()(const char* k, int) { Add(k, "integer"); }
    void operator()(const char* k, bool) { Add(k, "boolean"); }
    void operator()(const char* k, quint32) { Add(k, "integer"); }
    void operator()(const char* k, qint64) { Add(k, "integer"); }
    void operator()(const char* k, TPlayType) { Add(k, "integer 0-3"); }
    void operator()(const char* k, const QDateTime&) { Add(k, "\"yyyy-MM-dd hh:mm:ss\""); }
};

template <typename R> QString FieldsLine(const char* Name) {
    const R r{};
    TNamer namer;
    records::Fields(r, namer, static_cast<const R*>(nullptr));
    return QStringLiteral("  %1: %2\n")
        .arg(QLatin1String(Name), namer.Out.join(QStringLiteral(", ")));
}

template <typename R> QJsonObject Write(const R& r) {
    TWriter w;
    records::Fields(r, w, static_cast<const R*>(nullptr));
    return w.o;
}

template <typename R> bool Read(const QJsonObject& o, R& r, QString& Error) {
    TReader reader{o, {}};
    records::Fields(r, reader, static_cast<const R*>(nullptr));
    Error = reader.Error;
    return Error.isEmpty();
}

} // namespace

// The promise about missing fields holds only if callers pass FromJson a fresh record, since Read
// leaves absent members untouched. MeInfo and RoomItem are listed although this code only writes
// them.
QString RecordFieldsHelp() {
    return QStringLiteral("Record fields (objects keyed by field name; a missing field is empty, 0 "
                          "or false):\n") +
           FieldsLine<TMessageItem>("MessageItem") + FieldsLine<TOrderItem>("OrderItem") +
           FieldsLine<TPhoneMesItem>("PhoneMesItem") + FieldsLine<TFileItem>("FileItem") +
           FieldsLine<TMusicItem>("MusicItem") + FieldsLine<TMeInfo>("MeInfo, UserInfo") +
           FieldsLine<TRoomItem>("RoomItem");
}

QJsonObject ToJson(const TMeInfo& Info) {
    return Write(Info);
}
QJsonObject ToJson(const TRoomItem& Room) {
    return Write(Room);
}
QJsonObject ToJson(const TMessageItem& Item) {
    return Write(Item);
}
QJsonObject ToJson(const TOrderItem& Item) {
    return Write(Item);
}
QJsonObject ToJson(const TPhoneMesItem& Item) {
    return Write(Item);
}
QJsonObject ToJson(const TMusicItem& Item) {
    return Write(Item);
}

bool FromJson(const QJsonObject& o, TMessageItem& Item, QString& Error) {
    return Read(o, Item, Error);
}
bool FromJson(const QJsonObject& o, TOrderItem& Item, QString& Error) {
    return Read(o, Item, Error);
}
bool FromJson(const QJsonObject& o, TPhoneMesItem& Item, QString& Error) {
    return Read(o, Item, Error);
}
bool FromJson(const QJsonObject& o, TMusicItem& Item, QString& Error) {
    return Read(o, Item, Error);
}
bool FromJson(const QJsonObject& o, TFileItem& Item, QString& Error) {
    return Read(o, Item, Error);
}

} // namespace cli
