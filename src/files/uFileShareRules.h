#pragma once

// What the file share window shows and sends, without the window: the file-list and file-info
// texts, row texts and icons, the search, whose files a window shows and what the user may do
// there, the record of a new upload and the address of a download.

#include "link/DataUnit.h"

#include <QDateTime>
#include <QStringList>
#include <optional>
#include <vector>

// The refresh timer (300 ms) sends the list request on its 17th tick; the wait timer (1000 ms)
// reports a time-out on its 17th.
constexpr int FileShareRefreshTicks = 17;
constexpr int FileShareWaitTicks = 17;

// Icons of ImgFileType by extension: 0 archive, 1 document, 2 sheet, 3 web page, 4 batch file,
// 5 settings, 6 program, 7 text, 8 library, 9 picture, 10 anything else.
int FileIconIndex(const QString& FileName);
constexpr int FileIconCount = 11;

// The elements of a `filelist` text, in order; anything that is not an array of objects gives
// none, and elements that are not objects are skipped.
std::vector<TFileItem> ParseFileList(const QString& Text);
// The elements whose file name contains `Keyword`, without regard to case.
std::vector<TFileItem> SearchFileList(const QString& Text, const QString& Keyword);

struct TFileInfo {
    int FileId = 0;
    QString FileName;
    bool HasPwd = false;
    QString Mark;
};
// A `fileinfo` text; none when it is not an object with a file id.
std::optional<TFileInfo> ParseFileInfo(const QString& Text);

// The list's cells: file name, size in bytes, "是"/"否" for a password, date, remark.
QStringList FileRowTexts(const TFileItem& Item);

struct TFileShareView {
    QString Caption;
    bool CanChange = false; // upload, edit and delete offered
};
// Whose files a window for `ToUserID` shows: the user's own, or another user's (`Contact` is the
// contact with that id, if any), which only staff may change.
TFileShareView FileShareViewFor(const QString& ToUserID, const QString& OwnUserID, int OwnUserType,
                                const TMeInfo* Contact);

// The record of a new upload of `Path`; none when the file cannot be read.
std::optional<TFileItem> NewShareFile(const QString& Path, const QString& Pwd, const QString& Mark,
                                      const QString& OwnUserID, const QDateTime& Now);

// FileWebRoot + owner + "/" + saved name; empty when the owner or the saved name would leave
// their folders.
QString ShareFileUrl(const QString& FileWebRoot, const QString& UserID, const QString& SaveName);

// Whether a download of `Item` in a window of `ToUserID`'s files asks for the password first
// (the owner's own files do not).
bool AsksFilePassword(const TFileItem& Item, const QString& ToUserID, const QString& OwnUserID);
