#pragma once

// Names of uploaded files on the file server: the lower-case hexadecimal MD5 of the content,
// followed by the local file's extension. Names that come from the server or a packet are checked
// with these before they become part of a path or an address.

#include <QString>

// Lower-case hexadecimal MD5 of the file's bytes; empty when the file cannot be read.
QString FileMd5(const QString& FileName);
// `Md5` followed by the extension of `LocalFile` (with its dot; nothing when it has none).
QString Md5SaveName(const QString& Md5, const QString& LocalFile);
// 32 lower-case hexadecimal digits, then "." and 1 to 10 letters or digits (optional unless
// `NeedExtension`).
bool IsMd5SaveName(const QString& Name, bool NeedExtension = false);
// The part after the last "/" or backslash.
QString FileNamePart(const QString& Path);
