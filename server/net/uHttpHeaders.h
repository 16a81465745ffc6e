#pragma once

// What the HTTP publisher reads from request headers and writes into answers.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>

namespace httpheaders {

// One range of bytes within a file, first and last inclusive.
struct TByteRange {
    qint64 First = 0;
    qint64 Last = 0;
};

// The one range the Range header `header` asks within a file of `size`, none for the whole
// file, or false when it cannot be served: several ranges, which could make the answer many
// times the file, and ranges outside the file are refused. A range that runs past the end is cut
// to the file. A header that is not a byte range is ignored, as HTTP allows.
bool ParseRange(const QByteArray& header, qint64 size, std::optional<TByteRange>* range);

// The content type of a published file, by its name. The web site's script pages (".asp",
// ".aspx") are pages too when published as files.
QByteArray ContentType(const QString& file);

// Pictures of the chat are only ever shown as pictures; a drawing that can carry script is not
// one.
bool IsPicture(const QByteArray& type);

// Content-Disposition "attachment" with the name in plain ASCII for old clients and in full per
// RFC 6266 (filename*, UTF-8).
QByteArray Attachment(const QString& name);

// Whether the comma-separated header `value` holds `token`, in any case.
bool HasToken(const QByteArray& value, const char* token);

// Decodes "%HH" in place as usual but keeps "%00", so no NUL ever cuts a path short; the new
// length.
size_t UnescapeKeepingNul(char* s);

} // namespace httpheaders
