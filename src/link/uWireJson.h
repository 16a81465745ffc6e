#pragma once

// JSON as the chat server speaks it. Writing follows the wire rules exactly: compact, members in
// the order they are added, and only the quotation mark, backslash, slash and U+0000 escaped
// (line breaks, tabs and non-ASCII characters go out raw). Reading is lenient like the peers:
// raw control characters inside strings are accepted and a missing member reads as 0, empty or
// false.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringView>
#include <utility>

namespace wire {

// Appends `s` as a quoted JSON string with the wire's escaping.
void AppendString(QString& out, QStringView s);
QString QuoteString(QStringView s);
// Appends the GBK bytes of AppendString's output, without the text in between.
void AppendGbkString(QByteArray& out, QStringView s);

// Builds one JSON object; keys keep the order of the calls.
class TJsonWriter {
public:
    TJsonWriter& Add(const char* key, QStringView value);
    TJsonWriter& Add(const char* key, const QString& value) { return Add(key, QStringView(value)); }
    TJsonWriter& Add(const char* key, const char* utf8) {
        return Add(key, QString::fromUtf8(utf8));
    }
    TJsonWriter& Add(const char* key, const char16_t* utf16) {
        return Add(key, QStringView(utf16));
    }
    TJsonWriter& Add(const char* key, int value);
    TJsonWriter& Add(const char* key, qint64 value);
    TJsonWriter& Add(const char* key, bool value);
    // `json` is already valid JSON text (an array or object written by another writer).
    TJsonWriter& AddRaw(const char* key, QStringView json);

    QString Text() const& { return FText + QLatin1Char('}'); }
    // The text without a copy, from a writer done with.
    QString Text() && {
        FText += QLatin1Char('}');
        return std::move(FText);
    }
    bool IsEmpty() const { return FText.size() == 1; }

private:
    void Key(const char* key);
    QString FText = QStringLiteral("{");
};

// Builds one JSON array of already written elements or of strings.
class TJsonArrayWriter {
public:
    TJsonArrayWriter& AddRaw(QStringView json);
    TJsonArrayWriter& Add(QStringView value);
    QString Text() const { return FText + QLatin1Char(']'); }

private:
    void Comma();
    QString FText = QStringLiteral("[");
};

// Parses `text` as a JSON object. On failure `error` (when given) gets the parser's message and
// an empty object is returned; a JSON value that is not an object gives an empty object too.
QJsonObject ParseObject(QStringView text, bool* ok = nullptr, QString* error = nullptr);

// The text of a member that may hold either a JSON text string or an embedded object/array.
QString TextOf(const QJsonValue& v);

inline QString Str(const QJsonObject& o, QLatin1String key) {
    return o.value(key).toString();
}
inline int Int(const QJsonObject& o, QLatin1String key) {
    return o.value(key).toInt();
}
inline qint64 Int64(const QJsonObject& o, QLatin1String key) {
    return o.value(key).toInteger();
}
inline bool Bool(const QJsonObject& o, QLatin1String key) {
    return o.value(key).toBool();
}
inline QJsonArray Array(const QJsonObject& o, QLatin1String key) {
    return o.value(key).toArray();
}

} // namespace wire
