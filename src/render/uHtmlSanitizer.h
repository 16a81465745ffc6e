#pragma once

// Makes received HTML safe to show: parsed as HTML5 (libgumbo) and written back with only markup
// that lays out and styles text. Kept elements: div span font a img br p, the text elements
// b i u s strike strong em small big sub sup code pre blockquote center hr, headings, lists
// (ul ol li dl dt dd) and tables (table caption colgroup col thead tbody tfoot tr th td). Kept
// attributes: style color size face href src width height border align valign colspan rowspan
// cellpadding cellspacing bgcolor, and target="_blank". Scripts, styles, frames, forms, objects,
// foreign (svg, math) content and their content are dropped; other elements give way to their
// content. Addresses must be absolute http, https, ftp or mailto (src: http or https). Style
// values that load or run anything are dropped, positioning declarations (position, top, left,
// z-index, transform, ...) taken out; attribute values over 4096 characters are dropped. Input
// with more than 5000 tags is not parsed but shown as escaped text.

#include <QString>

QString SanitizeHtml(const QString& Html);
// The same for content the local store kept: its emoticons are already expanded, so the
// installation's own emoticon pictures stay as well.
QString SanitizeStoredHtml(const QString& Html);
