#pragma once

// Message helpers: typed text to message HTML, the font descriptor, the emoticon and picture
// markups, the HTML blocks that panes show, and a few small file and list helpers. Plain
// functions for the user-interface thread.
//
// Received content is untrusted: pass it through RenderReceivedContent (sanitise, then expand
// emoticons) before it goes into BuildMessageHtml or a pane, and what is kept through
// RenderReceivedMessage. Names, times and hint
// texts given to the block builders are sanitised by the builders themselves, and so is the
// stored content BuildHistoryHtml shows.

#include "render/uFont.h"
#include "render/uHtmlSanitizer.h"

#include <QString>
#include <functional>

class THtmlPane;

QString FontToStr(const TFont& Font);
// An empty or malformed descriptor gives the default font; a missing key reads as "", 0, false.
TFont StrToFont(const QString& Text);
QString ColorToHtml(int Color);

QString FaceCode(const QString& FileName);
QString ImgCode(const QString& PictureName);
QString ImgTagHtml(const QString& Id, const QString& Source);

QString EncodeMesText(const QString& Text, bool ConvertLinks);

// The web address of the chat server ("http://host"); pictures are fetched from it +
// "/chat/images/". Until set it is "http://" + the Server/Host setting of VXOption.ini.
void SetChatWebAddress(const QString& Address);
QString ChatWebAddress();

QString BuildMessageHtml(int SenderType, bool IsVip, const QString& Name, const QString& Time,
                         const QString& Content, const QString& FontString);
QString BuildHistoryHtml(const QString& Name, const QString& Content, const QString& FontString,
                         const QString& Time);
QString BuildSystemLineHtml(const QString& Prefix, const QString& Text);
QString BuildRedHintHtml(const QString& Text);
QString BuildNoticeHtml(const QString& Text, const TFont& Font);
QString BuildFontDivHtml(const QString& Text, const TFont& Font);

// Emoticon markups [face:01.gif] .. [face:120.gif] (any case) become pictures of the face folder.
QString ReplaceFaceCode(const QString& Html);
// Received message, notice or tip content made safe for a pane, emoticons expanded.
QString RenderReceivedContent(const QString& Html);
// The same, and the form for the local store, from one parse.
TSanitizedHtml RenderReceivedMessage(const QString& Html);

void WriteHtmlToWeb(THtmlPane* Pane, const QString& Html, bool ScrollToEnd, bool KeepScrollBar);
// PageKind 0 system notice, 1 department notice, 2 room notice page of the user's folder.
// The HTML comes from the network and is sanitised before it is saved.
void ShowHtmlFile(THtmlPane* Pane, int PageKind, const QString& Html, const QString& UserID);
// Saves received HTML, sanitised, as a GBK page file (replacing it); false when it cannot.
bool SaveHtmlPage(const QString& File, const QString& Html);

// Plays a sound file asynchronously when it exists; failures are ignored. The program installs
// the player (the platform's sound layer); without one nothing is played.
using TSoundPlayer = std::function<void(const QString& FileName)>;
void SetSoundPlayer(TSoundPlayer Player);
void PlaySoundFile(const QString& FileName);

QString GetWeekName(int DayOffset);
QString BoolToYesNo(bool Flag);
QString NewGuidStr();
// -1 when the file does not exist.
qint64 GetFileSize(const QString& FileName);
// Empties the folder (its sub-folders are removed); an empty folder text or a root folder
// ("/" or a single backslash) is left alone.
void ClearDirectory(const QString& Folder);
// Files with the extension (".mp3"; ".*" for all) in the folder and its sub-folders, one per line.
QString GetFileList(const QString& Folder, const QString& Extension);
