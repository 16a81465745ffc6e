/*
 * Reads a flat JSON object in one forward pass over the caller's characters and picks the three
 * envelope fields from it. Scan moves a cursor through braces, keys and values and stores the
 * members in text order, and Find then looks them up by key. A step that meets something
 * unexpected returns false and the whole scan is given up.
 */
#include "link/uEnvelopeScan.h"

namespace {

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Keeps bare pointers into the text, so the text must outlive the scanner.
class TScanner {
public:
    explicit TScanner(QStringView text)
        : FAt(text.data())
        , FEnd(text.data() + text.size()) {}

    using TKind = TFlatObject::TKind;

    void SkipSpace() {
        while (FAt < FEnd && (*FAt == u' ' || *FAt == u'\t' || *FAt == u'\n' || *FAt == u'\r'))
            ++FAt;
    }

    bool Take(char16_t c) {
        SkipSpace();
        if (FAt == FEnd || *FAt != c)
            return false;
        ++FAt;
        return true;
    }

    bool AtEnd() {
        SkipSpace();
        return FAt == FEnd;
    }

    // After the opening quote; raw control characters are accepted, as the peers send them.
    bool String(QString& out) {
        // The first pass finds the closing quote, stepping over the character after each backslash
        // so that \" does not end the string. It also proves that every backslash has a character
        // behind it, which lets the second pass read ahead without a bounds check.
        const QChar* close = FAt;
        while (close < FEnd && *close != u'"') {
            if (*close == u'\\' && ++close == FEnd)
                return false;
            ++close;
        }
        if (close == FEnd)
            return false;
        // An escape turns two characters into one, so the raw length is the upper limit: a\nb
        // takes four characters here and is cut to three after the loop.
        out.resize(close - FAt);
        QChar* to = out.data();
        for (; FAt < close; ++FAt) {
            if (*FAt != u'\\') {
                *to++ = *FAt;
                continue;
            }
            switch ((++FAt)->unicode()) {
            case u'"':
            case u'\\':
            case u'/':
                *to++ = *FAt;
                break;
            case u'b':
                *to++ = u'\b';
                break;
            case u'f':
                *to++ = u'\f';
                break;
            case u'n':
                *to++ = u'\n';
                break;
            case u'r':
                *to++ = u'\r';
                break;
            case u't':
                *to++ = u'\t';
                break;
            default:
                return false;
            }
        }
        out.truncate(to - out.constData());
        ++FAt;
        return true;
    }

    // -?digits with no leading zero, at most nine digits so that it is an int.
    bool Integer(int& out) {
        const bool negative = FAt < FEnd && *FAt == u'-';
        if (negative)
            ++FAt;
        const QChar* first = FAt;
        int value = 0;
        // Nine digits reach at most 999999999, which fits an int. A tenth digit stays unread and
        // makes the last check below decline the number.
        while (FAt < FEnd && IsDigit(*FAt) && FAt - first < 9)
            value = value * 10 + (FAt++->unicode() - u'0');
        const qsizetype digits = FAt - first;
        if (digits == 0 || (digits > 1 && *first == u'0'))
            return false;
        if (FAt < FEnd && (IsDigit(*FAt) || *FAt == u'.' || *FAt == u'e' || *FAt == u'E'))
            return false;
        out = negative ? -value : value;
        return true;
    }

    // Moves the cursor only on a match, so Value can try null after false from the same place.
    // What follows the word is left to Scan, which declines trueX because neither a comma nor a
    // brace comes next.
    bool Literal(QLatin1String word) {
        if (QStringView(FAt, FEnd - FAt).startsWith(word)) {
            FAt += word.size();
            return true;
        }
        return false;
    }

    // One scalar value; `text` gets a string's contents, `number` an integer's value.
    bool Value(TKind& kind, QString& text, int& number) {
        SkipSpace();
        if (FAt == FEnd)
            return false;
        if (*FAt == u'"') {
            ++FAt;
            kind = TKind::String;
            return String(text);
        }
        if (*FAt == u'-' || IsDigit(*FAt)) {
            kind = TKind::Integer;
            return Integer(number);
        }
        kind = TKind::True;
        if (Literal(QLatin1String("true")))
            return true;
        kind = TKind::Other;
        return Literal(QLatin1String("false")) || Literal(QLatin1String("null"));
    }

private:
    const QChar* FAt;
    const QChar* FEnd;
};

} // namespace

bool TFlatObject::Scan(QStringView text) {
    TScanner scan(text);
    // Lets one object be scanned into repeatedly. After a false result the members read so far
    // remain and must not be used.
    Members.clear();
    if (!scan.Take(u'{'))
        return false;
    if (!scan.Take(u'}')) {
        // A comma commits the loop to another member, so {"a":1,} is declined for want of a key.
        do {
            TMember& m = Members.emplace_back();
            if (!scan.Take(u'"') || !scan.String(m.Key) || !scan.Take(u':') ||
                !scan.Value(m.Kind, m.Text, m.Number))
                return false;
        } while (scan.Take(u','));
        if (!scan.Take(u'}'))
            return false;
    }
    return scan.AtEnd();
}

const TFlatObject::TMember* TFlatObject::Find(QLatin1String key) const {
    for (auto m = Members.crbegin(); m != Members.crend(); ++m)
        if (m->Key == key)
            return &*m;
    return nullptr;
}

bool ScanEnvelope(QStringView Text, int& Code, QString& Data, int& Version) {
    // Missing members and members of another type read as 0 or empty, as in the general reader.
    TFlatObject envelope;
    if (!envelope.Scan(Text))
        return false;
    const auto integer = [&](const char* key) {
        const TFlatObject::TMember* m = envelope.Find(QLatin1String(key));
        return m && m->Kind == TFlatObject::TKind::Integer ? m->Number : 0;
    };
    // Nothing can fail from here on, so the outputs are set together or not at all.
    const TFlatObject::TMember* data = envelope.Find(QLatin1String("data"));
    Code = integer("protocol");
    Data = data && data->Kind == TFlatObject::TKind::String ? data->Text : QString();
    Version = integer("version");
    return true;
}
