#pragma once

// Panes may not read local files, so the installation's images folder is reached through its
// own URL scheme, served by the browser pane layer. Only files inside the images folder have
// such an address.

#include <QString>
#include <QUrl>

extern const char* const LocalImageScheme; // "vximg"

// "vximg:/face/01.Gif" for <images folder>/face/01.Gif; empty for a path outside the folder.
// A folder path gives its address with a trailing "/".
QString LocalImageUrl(const QString& LocalPath);
// The file a "vximg:" address names, or empty when it leads outside the images folder.
QString LocalImageFile(const QUrl& Url);
