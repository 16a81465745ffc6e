#pragma once

// Makes received HTML safe to show: parsed as HTML5 (libgumbo) and written back with only markup
// that lays out and styles text. Kept elements: div span font a img br p, the text elements
// b i u s strike strong em small big sub sup code pre blockquote center hr, headings, lists
// (ul ol li dl dt dd) and tables (table caption colgroup col thead tbody tfoot tr th td). Kept
// attributes: style color face href src width height border align valign colspan rowspan
// cellpadding cellspacing bgcolor, size of font, and target="_blank". Scripts, styles, frames,
// forms, objects, foreign (svg, math) content and their content are dropped; other elements give
// way to their content. Links must be absolute http, https, ftp or mailto; pictures load only
// from the current PictureSources (uPictureSources.h). Style values that load or run anything
// are dropped, positioning declarations (position, top, left, z-index, transform, ...), the
// font shorthand and zoom taken out; font sizes held to 8..36pt (relative ones worked out
// against 12pt), font size attributes to 1..7, widths and heights to 2000 pixels or 100%;
// sizes that are not plain numbers are dropped, as are attribute values over 4096 characters.
// Input with more than 5000 tags is not parsed but shown as escaped text.

#include <QString>

QString SanitizeHtml(const QString& Html);

struct TSanitizedHtml {
    QString Shown;
    QString Stored; // any web picture stays: the store applies the rule when it shows them
};
// Both forms of received content from one parse.
TSanitizedHtml SanitizeReceivedHtml(const QString& Html);
// SanitizeHtml for content the local store kept: its emoticons are already expanded, so the
// installation's own emoticon pictures stay as well.
QString SanitizeStoredHtml(const QString& Html);
