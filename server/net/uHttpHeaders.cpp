/*
 * Parses and builds HTTP header values and decodes percent escapes, as free functions that share
 * no state. ParseRange reports in two ways: its return value tells whether the range can be
 * served, and `range` stays empty when the whole file is to be sent.
 */
#include "net/uHttpHeaders.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <algorithm>

namespace httpheaders {

bool ParseRange(const QByteArray& header, qint64 size, std::optional<TByteRange>* range) {
    range->reset();
    if (!header.startsWith("bytes="))
        return true;
    const QByteArray spec = header.mid(6).trimmed();
    if (spec.contains(','))
        return false;
    const int dash = spec.indexOf('-');
    if (dash < 0)
        return true;
    bool okFirst = true, okLast = true;
    const QByteArray first = spec.left(dash).trimmed(), last = spec.mid(dash + 1).trimmed();
    const qint64 from = first.isEmpty() ? -1 : first.toLongLong(&okFirst);
    const qint64 to = last.isEmpty() ? -1 : last.toLongLong(&okLast);
    // A malformed range, or a lone "-", is ignored and the whole file goes out.
    if (!okFirst || !okLast || (from < 0 && to < 0))
        return true;
    if (from < 0) { // the last `to` bytes
        // In a file of 1000 bytes, "-200" gives 800 to 999 and "-2000" is cut to 0 to 999.
        if (to <= 0 || size <= 0)
            return false;
        *range = TByteRange{std::max<qint64>(0, size - to), size - 1};
        return true;
    }
    // With 1000 bytes, "900-2000" becomes 900 to 999, while "1000-" starts behind the end and is
    // refused.
    if (from >= size || (to >= 0 && to < from))
        return false;
    *range = TByteRange{from, to < 0 || to >= size ? size - 1 : to};
    return true;
}

QByteArray ContentType(const QString& file) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("asp") || suffix == QLatin1String("aspx"))
        return "text/html";
    return QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).name().toUtf8();
}

bool IsPicture(const QByteArray& type) {
    return type.startsWith("image/") && type != "image/svg+xml";
}

QByteArray Attachment(const QString& name) {
    QByteArray plain;
    // Quotes, backslashes, control characters and non-ASCII units become '_', so the name cannot
    // end the quoted string or the header line early.
    for (const QChar c : name)
        plain += c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('"') &&
                         c != QLatin1Char('\\')
                     ? char(c.unicode())
                     : '_';
    return "attachment; filename=\"" + plain + "\"; filename*=UTF-8''" +
           name.toUtf8().toPercentEncoding();
}

bool HasToken(const QByteArray& value, const char* token) {
    for (const QByteArray& part : value.split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

size_t UnescapeKeepingNul(char* s) {
    char* out = s;
    for (const char* in = s; *in; ++in) {
        const auto hex = [](char c) {
            return c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : -1;
        };
        // The tests run left to right, so an escape cut short by the end of the string stops at
        // its NUL: "%4" is copied as it stands. Output never overtakes input, since three
        // characters become one.
        if (in[0] == '%' && hex(in[1]) >= 0 && hex(in[2]) >= 0 && (in[1] != '0' || in[2] != '0')) {
            *out++ = char(hex(in[1]) * 16 + hex(in[2]));
            in += 2;
        } else {
            *out++ = *in;
        }
    }
    *out = 0;
    return size_t(out - s);
}

} // namespace httpheaders
