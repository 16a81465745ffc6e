/*
 * Turns the share texts, which are JSON, into records, and records into list cells, captions and
 * download addresses; no function keeps state between calls. The search is a filter over
 * ParseFileList, while ParseFileInfo fills the same record type through another wire layout.
 * NewShareFile derives the saved name from the file's MD5, and ShareFileUrl accepts only saved
 * names that pass the matching check.
 */
#include "files/uFileShareRules.h"

#include "link/uTransferNames.h"
#include "link/uUserRights.h"
#include "link/uWireRecords.h"
#include "render/uClientFuns.h"
#include "shell/uPathInfo.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

int FileIconIndex(const QString& FileName) {
    // A group's position is its icon number, so the order matters, and there must be FileIconCount
    // - 1 groups; the last number is left for everything else.
    static const QStringList groups[] = {{"rar", "zip"},  {"doc", "wps"},
                                         {"xls", "xlsl"}, {"htm", "html", "asp"},
                                         {"bat"},         {"ini", "inf"},
                                         {"exe", "com"},  {"txt"},
                                         {"dll"},         {"jpg", "jpeg", "bmp", "gif", "png"}};
    const QString name = FileNamePart(FileName);
    // Only the last dot counts: "a.tar.ZIP" gives "zip" and icon 0. "README" has no dot and "a."
    // an empty extension, so both end at 10.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return FileIconCount - 1;
    const QString ext = name.mid(dot + 1).toLower();
    for (int i = 0; i < FileIconCount - 1; ++i)
        if (groups[i].contains(ext))
            return i;
    return FileIconCount - 1;
}

std::vector<TFileItem> ParseFileList(const QString& Text) {
    std::vector<TFileItem> items;
    // Text that does not parse leaves a null document, whose array is empty, so the loop does not
    // run.
    const QJsonDocument doc = QJsonDocument::fromJson(Text.toUtf8());
    for (const QJsonValue& v : doc.array()) {
        if (!v.isObject())
            continue;
        TFileItem item;
        wire::Read<wire::TSharedFileEntry>(v.toObject(), item);
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<TFileItem> SearchFileList(const QString& Text, const QString& Keyword) {
    std::vector<TFileItem> found;
    // An empty keyword is contained in every name, so it returns the whole list.
    for (TFileItem& item : ParseFileList(Text))
        if (item.FileName.contains(Keyword, Qt::CaseInsensitive))
            found.push_back(std::move(item));
    return found;
}

std::optional<TFileInfo> ParseFileInfo(const QString& Text) {
    const QJsonObject o = QJsonDocument::fromJson(Text.toUtf8()).object();
    // A text that is not an object yields an empty one and fails here as well. Only the presence
    // of the key is tested, not its value.
    if (!o.contains(QLatin1String("fileid")))
        return std::nullopt;
    TFileItem item;
    wire::Read<wire::TSharedFileInfo>(o, item);
    return TFileInfo{item.ID, item.FileName, item.IsHavePwd, item.Mark};
}

QStringList FileRowTexts(const TFileItem& Item) {
    return {FileNamePart(Item.FileName), QString::number(Item.FileSize),
            BoolToYesNo(Item.IsHavePwd), Item.Date, Item.Mark};
}

TFileShareView FileShareViewFor(const QString& ToUserID, const QString& OwnUserID, int OwnUserType,
                                const TMeInfo* Contact) {
    // Tested before the user type, so users may change their own files whatever their type, and
    // Contact is not looked at.
    if (SameId(ToUserID, OwnUserID))
        return {QStringLiteral("我的共享文件"), true};
    // Without a contact the nickname stays empty and the caption begins with the bracket, as in
    // "[1001] 的共享文件".
    const QString nick = Contact ? Contact->NickName : QString();
    const QString id = Contact ? Contact->UserId : ToUserID;
    return {nick + u'[' + id + QStringLiteral("] 的共享文件"), IsStaffAdmin(OwnUserType)};
}

// FileName keeps the local path, from which the upload reads, while SaveName is the name built
// from the hash. The time is passed in, so the record does not depend on the clock.
std::optional<TFileItem> NewShareFile(const QString& Path, const QString& Pwd, const QString& Mark,
                                      const QString& OwnUserID, const QDateTime& Now) {
    const QString md5 = FileMd5(Path);
    if (md5.isEmpty())
        return std::nullopt;
    TFileItem item;
    item.FileName = Path;
    item.Pwd = Pwd;
    item.Mark = Mark;
    item.UserId = OwnUserID;
    item.IsOk = false;
    item.FileSize = QFileInfo(Path).size();
    item.SaveName = Md5SaveName(md5, Path);
    item.Date = Now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return item;
}

QString ShareFileUrl(const QString& FileWebRoot, const QString& UserID, const QString& SaveName) {
    if (!TPathInfo::IsUsableUserId(UserID) || !IsMd5SaveName(SaveName))
        return QString();
    // No separator is added after the root, so FileWebRoot must end with "/". The user id is
    // percent-encoded; the saved name is appended as it is, having passed the check above.
    return FileWebRoot + QString::fromUtf8(QUrl::toPercentEncoding(UserID)) + u'/' + SaveName;
}

bool AsksFilePassword(const TFileItem& Item, const QString& ToUserID, const QString& OwnUserID) {
    return Item.IsHavePwd && !SameId(ToUserID, OwnUserID);
}
