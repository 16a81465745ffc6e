#include "render/uHtmlSanitizer.h"

#include "render/uFont.h"
#include "render/uLocalImageUrl.h"
#include "render/uPictureSources.h"

#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gumbo.h>
#include <string>
#include <vector>

namespace {

const std::size_t MaxAttributeLength = 4096;
// The parser's time grows with the square of the nesting depth (20000 nested tags take about a
// second); beyond this many tags the input is shown as text.
const qsizetype MaxTags = 5000;

// Markup that only lays out and styles text: what message clients and notices use, plus tables,
// lists, headings and the inline text elements.
bool IsKept(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_SPAN:
    case GUMBO_TAG_FONT:
    case GUMBO_TAG_A:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_P:
    case GUMBO_TAG_B:
    case GUMBO_TAG_I:
    case GUMBO_TAG_U:
    case GUMBO_TAG_S:
    case GUMBO_TAG_STRIKE:
    case GUMBO_TAG_STRONG:
    case GUMBO_TAG_EM:
    case GUMBO_TAG_SMALL:
    case GUMBO_TAG_BIG:
    case GUMBO_TAG_SUB:
    case GUMBO_TAG_SUP:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_CODE:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_COLGROUP:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_TD:
        return true;
    default:
        return false;
    }
}

// Elements whose content is code, a document of its own or a control: nothing of them is shown.
bool IsDroppedWithContent(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_FRAME:
    case GUMBO_TAG_FRAMESET:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_APPLET:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_OPTION:
    case GUMBO_TAG_OPTGROUP:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_ISINDEX:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_SVG:
    case GUMBO_TAG_MATH:
    case GUMBO_TAG_AUDIO:
    case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
    case GUMBO_TAG_CANVAS:
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_META:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_PLAINTEXT:
        return true;
    default:
        return false;
    }
}

bool IsVoid(GumboTag tag) {
    return tag == GUMBO_TAG_IMG || tag == GUMBO_TAG_BR || tag == GUMBO_TAG_HR ||
           tag == GUMBO_TAG_COL;
}

std::string Lower(const char* s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The scheme as the browser reads it: white space and control characters inside are ignored.
std::string SchemeOf(const char* url) {
    std::string scheme;
    for (const char* p = url; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c <= 0x20 || c == 0x7F)
            continue;
        if (c == ':')
            return Lower(scheme.c_str());
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '+' || c == '-' || c == '.'))
            return std::string();
        scheme += static_cast<char>(c);
    }
    return std::string(); // relative
}

// What the sanitised text may load as a picture: the current picture sources, those and the
// installation's emoticons, or (for the local store, which applies the rule when it shows its
// content) any web address.
enum class TPictures { Sources, SourcesAndFaces, AnyWeb };

// An emoticon of the installation as the face expansion writes it: "vximg:/face/07.Gif".
bool IsFacePicture(const char* url) {
    const std::string prefix = std::string(LocalImageScheme) + ":/face/";
    if (std::strncmp(url, prefix.c_str(), prefix.size()) != 0)
        return false;
    const char* p = url + prefix.size();
    int digits = 0;
    while (*p >= '0' && *p <= '9' && digits < 4) {
        ++p;
        ++digits;
    }
    return digits >= 2 && Lower(p) == ".gif";
}

bool IsSafeAddress(const char* url, bool picture, TPictures pictures) {
    const std::string scheme = SchemeOf(url);
    if (picture && pictures == TPictures::AnyWeb)
        return scheme == "http" || scheme == "https";
    if (picture)
        return PictureSources().Allows(QString::fromUtf8(url)) ||
               (pictures == TPictures::SourcesAndFaces && IsFacePicture(url));
    return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto";
}

// Properties that take a box out of the text flow or move it over the pane: a received block
// could otherwise cover the whole pane with a fake of something else.
bool IsPositioning(const std::string& property) {
    static const char* const names[] = {"position", "top",     "right",     "bottom",
                                        "left",     "z-index", "transform", "translate",
                                        "rotate",   "scale",   "offset",    "inset"};
    for (const char* n : names) {
        const std::size_t length = std::strlen(n);
        if (property.compare(0, length, n) == 0 &&
            (property.size() == length || property[length] == '-'))
            return true;
    }
    return false;
}

std::string Trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t\r\n\f");
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(" \t\r\n\f") + 1 - first);
}

// A plain non-negative number ("12", "10.5") at the start of `s`; its length, or 0.
std::size_t NumberAt(const std::string& s, double& number) {
    std::size_t i = 0;
    number = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i < 9)
        number = number * 10 + (s[i++] - '0');
    const std::size_t digits = i;
    if (i < s.size() && s[i] == '.') {
        double scale = 0.1;
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10)
            number += (s[i] - '0') * scale;
        if (i == digits + 1)
            return 0;
    }
    return i;
}

const double MinFontPoints = MinShownFontSize;
const double MaxFontPoints = MaxShownFontSize;
// Relative sizes are taken against the panes' usual text; nested relative sizes would
// otherwise multiply without bound.
const double BasePoints = 12;

struct TUnit {
    const char* Name;
    double Points; // points per unit
    bool Relative;
};

// The points a font-size value asks for and whether it was written in points or another
// absolute unit; false when it is not a plain size (calc(), var(), viewport units, ...).
bool FontSizePoints(const std::string& value, double& points, bool& absolute) {
    static const TUnit units[] = {{"pt", 1, false},
                                  {"px", 0.75, false},
                                  {"pc", 12, false},
                                  {"in", 72, false},
                                  {"cm", 72 / 2.54, false},
                                  {"mm", 72 / 25.4, false},
                                  {"q", 72 / 101.6, false},
                                  {"em", BasePoints, true},
                                  {"rem", BasePoints, true},
                                  {"ex", BasePoints / 2, true},
                                  {"ch", BasePoints / 2, true},
                                  {"%", BasePoints / 100, true}};
    static const TUnit keywords[] = {{"xx-small", 7, true},  {"x-small", 7.5, true},
                                     {"small", 10, true},    {"medium", 12, true},
                                     {"large", 13.5, true},  {"x-large", 18, true},
                                     {"xx-large", 24, true}, {"xxx-large", 36, true},
                                     {"smaller", 10, true},  {"larger", 14, true}};
    std::string v = value;
    const std::size_t important = v.find("!important");
    if (important != std::string::npos)
        v = Trimmed(v.substr(0, important));
    for (const TUnit& k : keywords) {
        if (v == k.Name) {
            points = k.Points;
            absolute = false;
            return true;
        }
    }
    double number = 0;
    const std::size_t length = NumberAt(v, number);
    if (length == 0)
        return false;
    const std::string unit = v.substr(length);
    if (unit.empty() && number == 0) {
        points = 0;
        absolute = true;
        return true;
    }
    for (const TUnit& u : units) {
        if (unit == u.Name) {
            points = number * u.Points;
            absolute = !u.Relative;
            return true;
        }
    }
    return false;
}

// What a declaration keeps: nothing (false), itself (`replacement` empty) or `replacement`.
bool KeptDeclaration(const std::string& property, const std::string& value,
                     std::string& replacement) {
    // The shorthand and zoom could size the text past the clamp below.
    if (IsPositioning(property) || property == "font" || property == "zoom")
        return false;
    if (property != "font-size")
        return true;
    double points = 0;
    bool absolute = false;
    if (!FontSizePoints(value, points, absolute))
        return false;
    if (absolute && points >= MinFontPoints && points <= MaxFontPoints)
        return true;
    // Tenths written by hand: the C library's formats follow the user's locale.
    const long tenths = std::lround(std::clamp(points, MinFontPoints, MaxFontPoints) * 10);
    replacement = "font-size:" + std::to_string(tenths / 10);
    if (tenths % 10)
        replacement += "." + std::to_string(tenths % 10);
    replacement += "pt";
    return true;
}

// The style value without positioning declarations and with readable font sizes; false when
// nothing of it may stay (a value that could load or run anything is dropped whole).
bool KeptStyle(const char* value, std::string& kept) {
    static const char* const blocked[] = {"url(",    "expression", "javascript", "vbscript", "\\",
                                          "@import", "behavior",   "binding",    "image",    "/*"};
    const std::string style = Lower(value);
    for (const char* b : blocked) {
        if (style.find(b) != std::string::npos)
            return false;
    }
    kept.clear();
    bool changed = false;
    std::string replacement;
    std::size_t from = 0;
    while (from <= style.size()) {
        std::size_t end = style.find(';', from);
        if (end == std::string::npos)
            end = style.size();
        const std::string declaration = style.substr(from, end - from);
        const std::size_t colon = declaration.find(':');
        replacement.clear();
        const bool keep = colon == std::string::npos ||
                          KeptDeclaration(Trimmed(declaration.substr(0, colon)),
                                          Trimmed(declaration.substr(colon + 1)), replacement);
        if (!keep || !replacement.empty())
            changed = true;
        if (keep && end > from) {
            if (!kept.empty())
                kept += ';';
            if (replacement.empty())
                kept.append(value + from, end - from);
            else
                kept += replacement;
        }
        from = end + 1;
    }
    if (!changed)
        kept = value;
    return !kept.empty();
}

// HTML font sizes run from 1 to 7; "+n" and "-n" count from 3. Anything else is dropped.
bool KeptFontSize(const char* value, std::string& kept) {
    std::string v = Trimmed(value);
    int base = 0;
    int sign = 1;
    if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
        base = 3;
        sign = v[0] == '-' ? -1 : 1;
        v.erase(0, 1);
    }
    double number = 0;
    if (v.empty() || NumberAt(v, number) != v.size() || v.find('.') != std::string::npos)
        return false;
    kept = std::to_string(std::clamp(base + sign * static_cast<int>(number), 1, 7));
    return true;
}

// Widths and heights in pixels or per cent, at most what a screen shows.
bool KeptBoxSize(const char* value, std::string& kept) {
    const int MaxPixels = 2000;
    const std::string v = Trimmed(value);
    double number = 0;
    const std::size_t length = NumberAt(v, number);
    const std::string unit = Lower(v.substr(length).c_str());
    if (length == 0 || !(unit.empty() || unit == "px" || unit == "%"))
        return false;
    const double limit = unit == "%" ? 100 : MaxPixels;
    if (number <= limit) {
        kept = value;
        return true;
    }
    kept = std::to_string(static_cast<int>(limit)) + (unit == "%" ? "%" : "");
    return true;
}

// The value an attribute keeps, or false when it is dropped.
bool KeptAttribute(const GumboAttribute& a, GumboTag tag, TPictures pictures, std::string& value) {
    if (std::strlen(a.value) > MaxAttributeLength)
        return false;
    const char* n = a.name;
    value = a.value;
    if (!std::strcmp(n, "href"))
        return IsSafeAddress(a.value, false, pictures);
    if (!std::strcmp(n, "src"))
        return IsSafeAddress(a.value, true, pictures);
    if (!std::strcmp(n, "style"))
        return KeptStyle(a.value, value);
    if (!std::strcmp(n, "size"))
        return tag == GUMBO_TAG_FONT && KeptFontSize(a.value, value);
    if (!std::strcmp(n, "width") || !std::strcmp(n, "height"))
        return KeptBoxSize(a.value, value);
    // Links open outside the pane anyway; any other target could reach the window around it.
    if (!std::strcmp(n, "target"))
        return Lower(a.value) == "_blank";
    // No "id" or "name": the pane finds its own pictures by them.
    static const char* const plain[] = {"color",       "face",    "border",  "align",
                                        "valign",      "colspan", "rowspan", "cellpadding",
                                        "cellspacing", "bgcolor"};
    for (const char* p : plain) {
        if (!std::strcmp(n, p))
            return true;
    }
    return false;
}

void AppendEscaped(std::string& out, const char* text, bool attribute) {
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        case '\xC2':
            // U+00A0 came from "&nbsp;"; written back the way the message text spells it.
            if (p[1] == '\xA0') {
                out += "&nbsp;";
                ++p;
            } else {
                out += *p;
            }
            break;
        default:
            out += *p;
        }
    }
}

void OpenTag(std::string& out, const GumboElement& e, TPictures pictures) {
    out += '<';
    out += gumbo_normalized_tagname(e.tag);
    std::string value;
    for (unsigned i = 0; i < e.attributes.length; ++i) {
        const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
        if (!KeptAttribute(*a, e.tag, pictures, value))
            continue;
        out += ' ';
        out += a->name;
        out += "=\"";
        AppendEscaped(out, value.c_str(), true);
        out += '"';
    }
    out += '>';
}

struct TFrame {
    const GumboNode* Node;
    unsigned Next; // next child to visit
    bool Kept;     // an open tag was written
};

// Walks the tree without recursion: received HTML may nest as deep as it likes.
std::string Serialize(const GumboNode* body, TPictures pictures) {
    std::string out;
    std::vector<TFrame> stack{{body, 0, false}};
    while (!stack.empty()) {
        TFrame& top = stack.back();
        const GumboVector& children = top.Node->v.element.children;
        if (top.Next >= children.length) {
            if (top.Kept && !IsVoid(top.Node->v.element.tag)) {
                out += "</";
                out += gumbo_normalized_tagname(top.Node->v.element.tag);
                out += '>';
            }
            stack.pop_back();
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(children.data[top.Next++]);
        switch (child->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            AppendEscaped(out, child->v.text.text, false);
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboElement& e = child->v.element;
            if (e.tag_namespace != GUMBO_NAMESPACE_HTML || IsDroppedWithContent(e.tag))
                break;
            const bool kept = IsKept(e.tag);
            if (kept)
                OpenTag(out, e, pictures);
            stack.push_back({child, 0, kept});
            break;
        }
        default:
            break;
        }
    }
    return out;
}

const GumboNode* FindBody(const GumboNode* html) {
    const GumboVector& children = html->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* n = static_cast<const GumboNode*>(children.data[i]);
        if (n->type == GUMBO_NODE_ELEMENT && n->v.element.tag == GUMBO_TAG_BODY)
            return n;
    }
    return nullptr;
}

bool StartsWith(QStringView s, qsizetype at, QLatin1String token,
                Qt::CaseSensitivity cs = Qt::CaseSensitive) {
    return s.mid(at).startsWith(token, cs);
}

// True when `s` is exactly what the message text encoder writes: text without markup apart
// from "<br>" and links <a href="http://..." target="_blank"><font color="#0000ff">...</font></a>.
// Such text is already in the safe form, and most messages are such text, so the parser is
// spared for them; anything else, however slightly different, goes through the parser.
bool IsEncodedMessageText(QStringView s) {
    static const QLatin1String br("<br>");
    static const QLatin1String linkStart("<a href=\"");
    static const QLatin1String linkEnd("\" target=\"_blank\"><font color=\"#0000ff\">");
    static const QLatin1String close("</font></a>");
    bool inLink = false;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s.at(i);
        if (c.unicode() == 0)
            return false;
        if (c != u'<') {
            ++i;
            continue;
        }
        if (StartsWith(s, i, br)) {
            i += br.size();
        } else if (inLink && StartsWith(s, i, close)) {
            i += close.size();
            inLink = false;
        } else if (!inLink && StartsWith(s, i, linkStart) &&
                   StartsWith(s, i + linkStart.size(), QLatin1String("http://"),
                              Qt::CaseInsensitive)) {
            const qsizetype url = i + linkStart.size();
            qsizetype end = url;
            while (end < s.size() && s.at(end) != u'"' && s.at(end) != u'<' && s.at(end) != u'>' &&
                   s.at(end).unicode() != 0)
                ++end;
            if (end - url > qsizetype(MaxAttributeLength) || !StartsWith(s, end, linkEnd))
                return false;
            i = end + linkEnd.size();
            inLink = true;
        } else {
            return false;
        }
    }
    return !inLink;
}

// One safe form of `Html` for each picture rule, from one parse.
QStringList Sanitize(const QString& Html, std::initializer_list<TPictures> Rules) {
    QStringList forms;
    const bool tooMany = Html.count(u'<') > MaxTags;
    if (Html.isEmpty() || tooMany || IsEncodedMessageText(Html)) {
        const QString same = tooMany ? Html.toHtmlEscaped() : Html;
        for (std::size_t i = 0; i < Rules.size(); ++i)
            forms += same;
        return forms;
    }
    const QByteArray utf8 = Html.toUtf8();
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* output =
        gumbo_parse_with_options(&options, utf8.constData(), static_cast<size_t>(utf8.size()));
    const GumboNode* body = FindBody(output->root);
    // The rules differ only in "src" attributes: without one every form is the first.
    const bool pictures = Html.contains(QLatin1String("src"), Qt::CaseInsensitive);
    for (TPictures rule : Rules) {
        if (!forms.isEmpty() && !pictures)
            forms += forms.first();
        else
            forms += body ? QString::fromStdString(Serialize(body, rule)) : QString();
    }
    gumbo_destroy_output(&options, output);
    return forms;
}

} // namespace

QString SanitizeHtml(const QString& Html) {
    return Sanitize(Html, {TPictures::Sources}).first();
}

QString SanitizeStoredHtml(const QString& Html) {
    return Sanitize(Html, {TPictures::SourcesAndFaces}).first();
}

TSanitizedHtml SanitizeReceivedHtml(const QString& Html) {
    const QStringList forms = Sanitize(Html, {TPictures::Sources, TPictures::AnyWeb});
    return {forms.at(0), forms.at(1)};
}
