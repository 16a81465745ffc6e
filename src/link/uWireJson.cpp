#include "link/uWireJson.h"

#include "shell/uGbk.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>

namespace wire {

namespace {

// The escape of a character the wire escapes, or an empty string.
QLatin1String Escape(char16_t c) {
    switch (c) {
    case '"':
        return QLatin1String("\\\"");
    case '\\':
        return QLatin1String("\\\\");
    case '/':
        return QLatin1String("\\/");
    case 0:
        return QLatin1String("\\u0000");
    default:
        return QLatin1String();
    }
}

} // namespace

void AppendString(QString& out, QStringView s) {
    // No reserve here: a writer appends many, and an exact reserve each time would copy the whole
    // text for every value instead of growing it in steps.
    out += QLatin1Char('"');
    // Runs without anything to escape go in whole: most texts are one run.
    qsizetype run = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QLatin1String escaped = Escape(s[i].unicode());
        if (escaped.isEmpty())
            continue;
        out += s.sliced(run, i - run);
        out += escaped;
        run = i + 1;
    }
    out += s.sliced(run);
    out += QLatin1Char('"');
}

void AppendGbkString(QByteArray& out, QStringView s) {
    qsizetype room = gbk::MaxBytes(s.size()) + 2;
    for (const QChar c : s)
        room += Escape(c.unicode()).size();
    const qsizetype at = out.size();
    out.resize(at + room);
    char* w = out.data() + at;
    *w++ = '"';
    qsizetype run = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QLatin1String escaped = Escape(s[i].unicode());
        if (escaped.isEmpty())
            continue;
        w = gbk::Write(w, s.sliced(run, i - run));
        w = std::copy(escaped.begin(), escaped.end(), w);
        run = i + 1;
    }
    w = gbk::Write(w, s.sliced(run));
    *w++ = '"';
    out.truncate(w - out.constData());
}

QString QuoteString(QStringView s) {
    QString out;
    out.reserve(s.size() + 2);
    AppendString(out, s);
    return out;
}

void TJsonWriter::Key(const char* key) {
    if (FText.size() > 1)
        FText += QLatin1Char(',');
    // Keys are the program's own words: plain ASCII ones need neither decoding nor escaping.
    const QLatin1String latin(key);
    const bool plain = std::all_of(latin.begin(), latin.end(), [](char ch) {
        return ch > 0 && ch != '"' && ch != '\\' && ch != '/';
    });
    if (plain) {
        FText += QLatin1Char('"');
        FText += latin;
        FText += QLatin1Char('"');
    } else {
        AppendString(FText, QString::fromUtf8(key));
    }
    FText += QLatin1Char(':');
}

TJsonWriter& TJsonWriter::Add(const char* key, QStringView value) {
    Key(key);
    AppendString(FText, value);
    return *this;
}

TJsonWriter& TJsonWriter::Add(const char* key, int value) {
    Key(key);
    FText += QString::number(value);
    return *this;
}

TJsonWriter& TJsonWriter::Add(const char* key, qint64 value) {
    Key(key);
    FText += QString::number(value);
    return *this;
}

TJsonWriter& TJsonWriter::Add(const char* key, bool value) {
    Key(key);
    FText += value ? QLatin1String("true") : QLatin1String("false");
    return *this;
}

// The text goes in unchecked, so malformed JSON here spoils the whole object.
TJsonWriter& TJsonWriter::AddRaw(const char* key, QStringView json) {
    Key(key);
    FText += json;
    return *this;
}

void TJsonArrayWriter::Comma() {
    if (FText.size() > 1)
        FText += QLatin1Char(',');
}

TJsonArrayWriter& TJsonArrayWriter::AddRaw(QStringView json) {
    Comma();
    FText += json;
    return *this;
}

TJsonArrayWriter& TJsonArrayWriter::Add(QStringView value) {
    Comma();
    AppendString(FText, value);
    return *this;
}

namespace {

// The reader takes only an object or an array as the whole text; a lone number, string, true,
// false or null is valid JSON all the same, just not an object.
bool IsLoneValue(const QByteArray& utf8) {
    QJsonParseError err;
    // Inside brackets 5 becomes [5], with one element. The size check refuses an empty text (no
    // elements) and 1,2 (two elements), which would otherwise pass as arrays.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray('[' + utf8 + ']'), &err);
    return err.error == QJsonParseError::NoError && doc.array().size() == 1;
}

} // namespace

QJsonObject ParseObject(QStringView text, bool* ok, QString* error) {
    const QByteArray utf8 = text.toUtf8();
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(utf8, &err);
    // `err` still belongs to the first parse, so the message describes the text as received and
    // not the bracketed copy.
    const bool parsed = err.error == QJsonParseError::NoError || IsLoneValue(utf8);
    if (ok)
        *ok = parsed;
    if (!parsed) {
        if (error)
            *error = err.errorString();
        return {};
    }
    return doc.object();
}

// An embedded {"a": 1} comes back as the compact text {"a":1}. Numbers, booleans, null and a
// missing member give an empty text, because toString converts only strings.
QString TextOf(const QJsonValue& v) {
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    return v.toString();
}

} // namespace wire
