/*
 * Turns chat text, fonts and picture markups into the HTML that panes show, and adds small file,
 * sound and date helpers. Received text runs through SanitizeHtml or SanitizeReceivedHtml, then
 * ReplaceFaceCode, then a block builder that puts a header above a styled body, and WriteHtmlToWeb
 * appends the block to a pane. Whole pages go to disk through SaveHtmlPage before a pane navigates
 * to them. The chat server address and the sound player are the state shared between calls; both
 * live in function-local statics without a lock.
 */
#include "render/uClientFuns.h"

#include "link/uUserRights.h"
#include "link/uWireJson.h"
#include "render/uHtmlPane.h"
#include "render/uHtmlSanitizer.h"
#include "render/uLocalImageUrl.h"
#include "shell/uGbk.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>
#include <algorithm>

namespace {

// The style attribute is left open on purpose: PlainHeader and BoldHeader add the colour and then
// the closing quote and bracket.
const QString HeaderStart = QStringLiteral(
    "<DIV style=\"padding-bottom:0px; padding-left:5px; padding-top:6px;font-size:10pt;");

// A face name goes into a style attribute: keep it from closing the attribute or the rule.
QString CssFontName(const QString& Name) {
    QString out;
    out.reserve(Name.size());
    // Characters are dropped, not escaped, so a name such as A";x comes out as Ax and the rest of
    // the style list stays intact.
    for (QChar c : Name) {
        if (c.unicode() >= 0x20 && !QStringView(u"\"'<>&;{}\\").contains(c))
            out += c;
    }
    return out;
}

// Yields a run of declarations to append inside an open style attribute. The leading semicolon
// ends whatever declaration the caller wrote before it.
QString FontStyle(const TFont& Font) {
    // A descriptor comes from the sender.
    const int size = std::clamp(Font.Size, MinShownFontSize, MaxShownFontSize);
    QString s = QLatin1String(";font-family:") + CssFontName(Font.Name) + QLatin1String(";color:") +
                ColorToHtml(Font.Color) + QLatin1String(";font-size:") + QString::number(size) +
                QLatin1String("pt");
    if (Font.Bold)
        s += QLatin1String(";font-weight:bold");
    if (Font.Italic)
        s += QLatin1String(";font-style:italic");
    // The property name is written in both cases; without underline its value stays empty, and a
    // browser ignores such a declaration.
    s += QLatin1String(";text-decoration:");
    if (Font.Underline)
        s += QLatin1String(" underline ");
    return s;
}

QString PlainHeader(const QString& Name, const QString& Time) {
    return HeaderStart + QLatin1String("color:#000000\">") + SanitizeHtml(Name) +
           QLatin1String("&nbsp;&nbsp;") + SanitizeHtml(Time) + QLatin1String("</DIV>");
}

// Suffix holds the closing bracket and an optional role title. It is decoded as UTF-8 because it
// is not Latin-1 text, while Color is plain ASCII.
QString BoldHeader(const char* Color, const QString& Name, const char* Suffix,
                   const QString& Time) {
    return HeaderStart + QLatin1String("font-weight:bold;color:") + QLatin1String(Color) +
           QString::fromUtf8("\">【") + SanitizeHtml(Name) + QString::fromUtf8(Suffix) +
           QLatin1String("&nbsp;&nbsp;") + SanitizeHtml(Time) + QLatin1String("</DIV>");
}

// Content is inserted as HTML without a check, so callers must pass text that is already
// sanitised. The font descriptor needs no such care: StrToFont falls back to a default and
// FontStyle filters name and size.
QString MessageBody(const QString& Content, const QString& FontString) {
    return QLatin1String("<DIV style=\"line-height:100%;padding-left:10px; "
                         "padding-bottom:0px;padding-top:2px;") +
           FontStyle(StrToFont(FontString)) +
           QLatin1String("\"><span style=\"line-height:130%;\">") + Content +
           QLatin1String("</span></DIV>");
}

// Opening must end inside an open style attribute. Text is encoded rather than sanitised, so
// markup typed in it shows as characters and only http links become active.
QString StyledTextBlock(const char* Opening, const QString& Text, const TFont& Font) {
    return QLatin1String(Opening) + FontStyle(Font) + QLatin1String("\">") +
           EncodeMesText(Text, true) + QLatin1String(" </DIV>");
}

// Accepts lower-case hexadecimal digits only and is true for empty text; the caller fixes the
// length at 32 beforehand.
bool IsPictureName(QStringView Name) {
    for (QChar c : Name) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

// The first picture markup becomes a linked picture of the chat server. Only a real digest is
// taken: the name goes into unquoted attributes.
QString LinkFirstPicture(const QString& Content) {
    const qsizetype at = Content.indexOf(QLatin1String("[img:"));
    // The markup is 38 characters long: 5 for the opening, 32 for the name and 1 for the bracket
    // at offset 37. The size test must come first, since it keeps the at() call within the text.
    if (at < 0 || Content.size() < at + 38 || Content.at(at + 37) != u']')
        return Content;
    const QString name = Content.mid(at + 5, 32);
    if (!IsPictureName(name))
        return Content;
    const QString picture =
        ChatWebAddress() + QLatin1String("/chat/images/") + name + QLatin1String(".jpg");
    QString out = Content;
    out.replace(at, 38,
                QLatin1String("<a href=") + picture + QLatin1String(" target=_blank><img src=") +
                    picture + QLatin1String("></img></a>"));
    return out;
}

// The setting is read once, on the first call, so later edits of the file have no effect.
// Returning a reference lets SetChatWebAddress overwrite the same value.
QString& ChatWebAddressValue() {
    static QString value =
        QLatin1String("http://") +
        TIniFile(PathInfo().ConfigFile())
            .ReadString(QStringLiteral("Server"), QStringLiteral("Host"), QString());
    return value;
}

// Starts as an empty function, which tests false until SetSoundPlayer installs one.
TSoundPlayer& SoundPlayer() {
    static TSoundPlayer player;
    return player;
}

// Also compares the brackets, colon and dot of the markup, which toLower leaves unchanged. An
// index past the end gives false, so a markup cut short needs no separate length test.
bool IsAsciiLetterAt(const QString& s, qsizetype i, char lower) {
    return i < s.size() && s.at(i).toLower() == QLatin1Char(lower);
}

QString FaceNumber(int Number) {
    return QStringLiteral("%1").arg(Number, 2, 10, QLatin1Char('0'));
}

// Length of an emoticon markup at `at` ("[face:NN.gif]", any case) and its number, or 0.
qsizetype FaceMarkupAt(const QString& s, qsizetype at, int& number) {
    static const char prefix[] = "[face:";
    for (int k = 0; k < 6; ++k) {
        if (!IsAsciiLetterAt(s, at + k, prefix[k]))
            return 0;
    }
    qsizetype i = at + 6;
    const qsizetype digitsStart = i;
    number = 0;
    // At most three digits are read, so the number cannot overflow; a fourth digit then fails the
    // suffix test.
    while (i < s.size() && i - digitsStart < 3 && s.at(i) >= u'0' && s.at(i) <= u'9')
        number = number * 10 + (s.at(i++).unicode() - '0');
    // The file names are the number with at least two digits: 01..09, 10..120.
    if (number < 1 || number > 120 ||
        QStringView(s).mid(digitsStart, i - digitsStart) != FaceNumber(number))
        return 0;
    static const char suffix[] = ".gif]";
    for (int k = 0; k < 5; ++k) {
        if (!IsAsciiLetterAt(s, i + k, suffix[k]))
            return 0;
    }
    return i + 5 - at;
}

} // namespace

// The keys must stay the same as those StrToFont reads, or a font loses that property on its way
// through the descriptor.
QString FontToStr(const TFont& Font) {
    return wire::TJsonWriter()
        .Add("name", Font.Name)
        .Add("size", Font.Size)
        .Add("color", Font.Color)
        .Add("bold", Font.Bold)
        .Add("italic", Font.Italic)
        .Add("underline", Font.Underline)
        .Text();
}

TFont StrToFont(const QString& Text) {
    bool ok = false;
    const QJsonObject o = wire::ParseObject(Text, &ok);
    if (!ok || o.isEmpty())
        return TFont();
    // Each default of TFont is overwritten here, also by a missing key. A descriptor with only a
    // name therefore gets size 0, which FontStyle raises to 8 points.
    TFont font;
    font.Name = wire::Str(o, QLatin1String("name"));
    font.Size = wire::Int(o, QLatin1String("size"));
    font.Color = wire::Int(o, QLatin1String("color"));
    font.Bold = wire::Bool(o, QLatin1String("bold"));
    font.Italic = wire::Bool(o, QLatin1String("italic"));
    font.Underline = wire::Bool(o, QLatin1String("underline"));
    return font;
}

QString ColorToHtml(int Color) {
    // The red byte is lowest in the value but comes first in HTML, so 255 gives #FF0000. The
    // unsigned cast keeps the shifts well defined for negative values, and the top byte is
    // ignored.
    const auto c = static_cast<quint32>(Color);
    return QStringLiteral("#%1%2%3")
        .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString FaceCode(const QString& FileName) {
    return (QLatin1String("[Face:") + FileName + QLatin1Char(']')).toLower();
}

// Lower case matters here: LinkFirstPicture searches for "[img:" with case and accepts only a to f
// among the letters.
QString ImgCode(const QString& PictureName) {
    return (QLatin1String("[Img:") + PictureName + QLatin1Char(']')).toLower();
}

QString ImgTagHtml(const QString& Id, const QString& Source) {
    return QLatin1String("<img id=\"") + Id + QLatin1String("\" border=\"0\" src=\"") + Source +
           QLatin1String("\" onerror=\"this.src=\"errorimg.gif\"\">");
}

// Its link markup has to match IsEncodedMessageText in the sanitizer character for character; with
// any difference such messages still work but take the slower way through the parser.
QString EncodeMesText(const QString& Text, bool ConvertLinks) {
    QString s = Text;
    // The ampersand goes first, or the entities written by the next lines would be encoded again.
    // Angle brackets must precede the line breaks for the same reason: the inserted <br> has to
    // stay markup.
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    s.replace(QLatin1Char('\r'), QLatin1String("&nbsp;<br>"));
    s.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    if (!ConvertLinks)
        return s;
    const QLatin1String scheme("http://");
    const QLatin1String blank("&nbsp;");
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype hit = s.indexOf(scheme, from, Qt::CaseInsensitive);
        if (hit < 0)
            break;
        qsizetype end = s.indexOf(blank, hit);
        if (end < 0)
            end = s.size();
        const QStringView link = QStringView(s).mid(hit, end - hit);
        out += QStringView(s).mid(from, hit - from);
        out += QLatin1String("<a href=\"");
        out += link;
        out += QLatin1String("\" target=\"_blank\"><font color=\"#0000ff\">");
        out += link;
        out += QLatin1String("</font></a>");
        from = end;
    }
    out += QStringView(s).mid(from);
    return out;
}

// The address is kept as given and "/chat/images/" is added directly to it, so it should come
// without a trailing slash.
void SetChatWebAddress(const QString& Address) {
    ChatWebAddressValue() = Address;
}

QString ChatWebAddress() {
    return ChatWebAddressValue();
}

QString BuildMessageHtml(int SenderType, bool IsVip, const QString& Name, const QString& Time,
                         const QString& Content, const QString& FontString) {
    QString header;
    // The order decides the style: a sender type of expert or adviser wins over the VIP flag, so
    // an adviser who is also VIP gets the red header.
    if (SenderType == usertype::Expert)
        header = BoldHeader("#0000ff", Name, "】专家", Time);
    else if (SenderType == usertype::Adviser)
        header = BoldHeader("#ff0000", Name, "】", Time);
    else if (IsVip)
        header = BoldHeader("#B06704", Name, "】", Time);
    else
        header = PlainHeader(Name, Time);
    return header + MessageBody(LinkFirstPicture(Content), FontString);
}

QString BuildHistoryHtml(const QString& Name, const QString& Content, const QString& FontString,
                         const QString& Time) {
    // The store is a file on the user's disk: what it gives back is received text like any other.
    return PlainHeader(Name, Time) + MessageBody(SanitizeStoredHtml(Content), FontString);
}

QString BuildSystemLineHtml(const QString& Prefix, const QString& Text) {
    QString s = QLatin1String("<DIV style=\"padding:10px;font-size:14px;color:#ff0000\">(*#?$*)"
                              "&nbsp;&nbsp;") +
                SanitizeHtml(Text) + QLatin1String("</DIV>");
    // Prefix goes in after Text was sanitised and is not sanitised itself, so it is taken as HTML.
    s.replace(QLatin1String("(*#?$*)"), Prefix, Qt::CaseInsensitive);
    return s;
}

QString BuildRedHintHtml(const QString& Text) {
    return QLatin1String("<DIV style=\"padding-bottom:2px; padding-top:2px;font-size:11pt;"
                         "color:#ff0000\">") +
           SanitizeHtml(Text) + QLatin1String("</DIV>");
}

QString BuildNoticeHtml(const QString& Text, const TFont& Font) {
    return StyledTextBlock("<DIV style=\"line-height:20px;padding:5px 5px 5px 5px;", Text, Font);
}

QString BuildFontDivHtml(const QString& Text, const TFont& Font) {
    return StyledTextBlock("<DIV style=\"line-height:150%;padding:5px 0px 5px 5px;", Text, Font);
}

QString ReplaceFaceCode(const QString& Html) {
    QString folder; // found once, at the first markup
    QString out;
    qsizetype from = 0;
    for (qsizetype at = Html.indexOf(u'[', 0); at >= 0; at = Html.indexOf(u'[', at)) {
        int number = 0;
        const qsizetype length = FaceMarkupAt(Html, at, number);
        // A bracket that opens no emoticon is skipped by one character and stays in the pending
        // text, which is copied with the next match or at the end.
        if (length == 0) {
            ++at;
            continue;
        }
        if (folder.isEmpty())
            folder = LocalImageUrl(PathInfo().FacePath());
        out += QStringView(Html).mid(from, at - from);
        out += QLatin1String("<img border=\"0\" src=\"") + folder + FaceNumber(number) +
               QLatin1String(".Gif") + QLatin1String("\" width=\"24\" height=\"24\">");
        at += length;
        from = at;
    }
    // A replacement moves from past the markup, so zero means that nothing was found and the input
    // can be returned unchanged.
    if (from == 0)
        return Html;
    out += QStringView(Html).mid(from);
    return out;
}

QString RenderReceivedContent(const QString& Html) {
    // Sanitising has to come first: the expansion adds pictures with local addresses, which
    // SanitizeHtml would judge by the picture sources alone.
    return ReplaceFaceCode(SanitizeHtml(Html));
}

TSanitizedHtml RenderReceivedMessage(const QString& Html) {
    const TSanitizedHtml safe = SanitizeReceivedHtml(Html);
    const QString shown = ReplaceFaceCode(safe.Shown);
    // Most messages carry no picture of their own: both forms are the same text.
    return {shown, safe.Stored == safe.Shown ? shown : ReplaceFaceCode(safe.Stored)};
}

void WriteHtmlToWeb(THtmlPane* Pane, const QString& Html, bool ScrollToEnd, bool KeepScrollBar) {
    if (!Pane || Html.trimmed().isEmpty())
        return;
    // The block is appended before the body settings, and scrolling comes last so that the new
    // block counts towards the bottom.
    Pane->AppendHtml(Html);
    if (!KeepScrollBar)
        Pane->SetBodyScroll(QStringLiteral("no"));
    Pane->SetBodyBorder(QStringLiteral("none"));
    Pane->SetBodyMargin(QStringLiteral("0px"));
    if (Pane->HintText() == QLatin1String("webzhilin"))
        Pane->SetBackgroundColor(QStringLiteral("#FFFFFF"));
    if (ScrollToEnd)
        Pane->ScrollToBottom();
}

void ShowHtmlFile(THtmlPane* Pane, int PageKind, const QString& Html, const QString& UserID) {
    QString file;
    switch (PageKind) {
    case 0:
        file = PathInfo().GetSysNoticeFile(UserID);
        break;
    case 1:
        file = PathInfo().GetDeptNoticeFile(UserID);
        break;
    case 2:
        file = PathInfo().GetRoomNoticeFile(UserID);
        break;
    default:
        return;
    }
    // The page must be on disk before the pane loads it. If saving fails the pane keeps what it
    // shows; without a pane the file is still written.
    if (!SaveHtmlPage(file, Html))
        return;
    if (Pane)
        Pane->Navigate(file);
}

bool SaveHtmlPage(const QString& File, const QString& Html) {
    if (File.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target in commit, so a failed open or
    // write leaves the previous page in place. Empty HTML writes 0 bytes and still counts as
    // success.
    QSaveFile out(File);
    return out.open(QIODevice::WriteOnly) && out.write(gbk::Encode(SanitizeHtml(Html))) >= 0 &&
           out.commit();
}

void SetSoundPlayer(TSoundPlayer Player) {
    SoundPlayer() = std::move(Player);
}

void PlaySoundFile(const QString& FileName) {
    // Calling an empty std::function would throw, hence the first test.
    if (SoundPlayer() && !FileName.isEmpty() && QFileInfo(FileName).isFile())
        SoundPlayer()(FileName);
}

QString GetWeekName(int DayOffset) {
    static const char* const names[] = {"星期一", "星期二", "星期三", "星期四",
                                        "星期五", "星期六", "星期日"};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so Sunday reads index 6. Offset 0 is today
    // and negative offsets are past days.
    return QString::fromUtf8(names[QDate::currentDate().addDays(DayOffset).dayOfWeek() - 1]);
}

QString BoolToYesNo(bool Flag) {
    return Flag ? QStringLiteral("是") : QStringLiteral("否");
}

QString NewGuidStr() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

qint64 GetFileSize(const QString& FileName) {
    const QFileInfo info(FileName);
    // A directory gives -1 as well, while an empty file gives 0.
    return info.isFile() ? info.size() : -1;
}

void ClearDirectory(const QString& Folder) {
    const QString folder = Folder.trimmed();
    // This guard also runs for each sub-folder in the recursion. It must stay ahead of the
    // deletion, because an empty path would make QDir mean the current directory.
    if (folder.isEmpty() || folder == QLatin1String("\\") || QDir(folder).isRoot())
        return;
    QDir dir(folder);
    if (!dir.exists())
        return;
    const auto entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        // A link to a directory is not entered but removed as a link below, so the contents of its
        // target stay. Write permission is added because read-only entries can resist deletion;
        // rmdir works only once the recursion has emptied the folder, and failures are passed
        // over.
        if (entry.isDir() && !entry.isSymLink()) {
            QFile::setPermissions(path, entry.permissions() | QFileDevice::WriteOwner);
            ClearDirectory(path);
            dir.rmdir(entry.fileName());
        } else {
            // Changing permissions through a link would alter its target, so links are left out.
            if (!entry.isSymLink())
                QFile::setPermissions(path, entry.permissions() | QFileDevice::WriteOwner);
            QFile::remove(path);
        }
    }
}

QString GetFileList(const QString& Folder, const QString& Extension) {
    QString folder = Folder.trimmed();
    if (folder.isEmpty())
        return QString();
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    const QDir dir(folder);
    if (!dir.exists())
        return QString();
    const QString wanted = Extension.toUpper();
    QStringList items;
    const auto entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        // Keeps the window responsive during a long scan; event handlers can therefore run in the
        // middle of this function.
        QCoreApplication::processEvents();
        if (entry.isDir()) {
            const QString sub = GetFileList(folder + entry.fileName(), Extension);
            // The result of a sub-folder is already joined by line breaks and is added as one
            // item; the final join keeps one path per line.
            if (!sub.isEmpty())
                items += sub;
        } else if (wanted == QLatin1String(".*") ||
                   (QLatin1Char('.') + entry.suffix()).toUpper() == wanted) {
            // Only the part after the last dot is compared, ignoring case, so "a.tar.gz" matches
            // ".gz". The extension must include its dot.
            items += folder + entry.fileName();
        }
    }
    return items.join(u'\n');
}
