#pragma once

// Makes received HTML safe to show: parsed as HTML5 (libgumbo) and written back with only the
// markup message clients produce. Kept elements: div span font a img br b i u p; kept
// attributes: style color size face href target src width height border id. Scripts, styles,
// frames, forms, objects and their content are dropped; other elements give way to their
// content. Addresses must be absolute http, https, ftp or mailto (src: http or https). Style
// values that load or run anything and attribute values over 4096 characters are dropped.
// Input with more than 5000 tags is not parsed but shown as escaped text.

#include <QString>

QString SanitizeHtml(const QString& Html);
