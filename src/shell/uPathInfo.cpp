/*
 * Builds the program's file and folder paths by appending fixed names to one bin folder that ends
 * in a slash. Folder getters pass through Folder, which creates what they name, and nested getters
 * build on their parents. Per-user paths first check the ID, and a refused ID travels on as an
 * empty path. PathInfo hands out one shared instance, which SetPathInfoBinPath replaces.
 */
#include "shell/uPathInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <memory>

namespace {

// "/opt/app" and "/opt/app/" both become "/opt/app/", so names can be appended directly.
QString WithSlash(QString path) {
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString Folder(const QString& path) {
    // mkpath also succeeds when the folder exists, so repeated calls do no harm. The path is
    // returned whatever the outcome.
    QDir().mkpath(path);
    return path;
}

// A static inside the function is set up on first call, so it is ready even for callers that run
// during static initialization.
std::unique_ptr<TPathInfo>& Shared() {
    static std::unique_ptr<TPathInfo> instance;
    return instance;
}

} // namespace

// With an empty binPath the QCoreApplication object must already exist, since applicationDirPath
// depends on it.
TPathInfo::TPathInfo(const QString& binPath)
    : FBinPath(WithSlash(binPath.isEmpty() ? QCoreApplication::applicationDirPath() : binPath)) {}

QString TPathInfo::ImagesPath() const {
    return Folder(FBinPath + QLatin1String("images/"));
}
QString TPathInfo::FacePath() const {
    return Folder(ImagesPath() + QLatin1String("face/"));
}
QString TPathInfo::FaceHtmlFile() const {
    // Going through FacePath creates images/face/ as a side effect, but not the file itself. The
    // other getters built on a folder getter work the same way.
    return FacePath() + QLatin1String("Face.html");
}
QString TPathInfo::CutScreenPath() const {
    return Folder(ImagesPath() + QLatin1String("CutScreen/"));
}
QString TPathInfo::ExpandFile() const {
    return ImagesPath() + QLatin1String("Expand.bmp");
}
QString TPathInfo::CollapseFile() const {
    return ImagesPath() + QLatin1String("Collapse.bmp");
}
QString TPathInfo::WaitImgFile() const {
    return ImagesPath() + QLatin1String("WaitImg.gif");
}

QString TPathInfo::GetManImageFile(bool IsOnline) const {
    return ImagesPath() + (IsOnline ? QLatin1String("Man.Png") : QLatin1String("Man_.Png"));
}

QString TPathInfo::GetWoManImageFile(bool IsOnline) const {
    return ImagesPath() + (IsOnline ? QLatin1String("WoMan.Png") : QLatin1String("WoMan_.Png"));
}

QString TPathInfo::SoundPath() const {
    return Folder(FBinPath + QLatin1String("Sound/"));
}
QString TPathInfo::IMMessageSoundFile() const {
    return SoundPath() + QLatin1String("IMMes.wav");
}
QString TPathInfo::MessageSoundFile() const {
    return SoundPath() + QLatin1String("RoomMes.wav");
}
QString TPathInfo::PubMessageSoundFile() const {
    return SoundPath() + QLatin1String("PubMes.wav");
}
QString TPathInfo::CmdSoundFile() const {
    return SoundPath() + QLatin1String("CmdMes.wav");
}
QString TPathInfo::NoticeSoundFile() const {
    return SoundPath() + QLatin1String("Notice.wav");
}
QString TPathInfo::MusicPath() const {
    return Folder(FBinPath + QLatin1String("Musics/"));
}
QString TPathInfo::DataPath() const {
    return Folder(FBinPath + QLatin1String("Data/"));
}
QString TPathInfo::RecordDataFile() const {
    return DataPath() + QLatin1String("Data.mdb");
}
QString TPathInfo::DictFile() const {
    return DataPath() + QLatin1String("Dict.mdb");
}
QString TPathInfo::ConfigFile() const {
    // Built on FBinPath directly, so no folder is created.
    return FBinPath + QLatin1String("VXOption.ini");
}
QString TPathInfo::LogFile() const {
    return FBinPath + QLatin1String("Log.txt");
}

bool TPathInfo::IsUsableUserId(const QString& UserID) {
    if (UserID.isEmpty() || UserID == QLatin1String(".") || UserID == QLatin1String(".."))
        return false;
    for (QChar c : UserID) {
        // Both slashes are refused on every platform, not just where they separate folders.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

QString TPathInfo::GetUserPath(const QString& UserID) const {
    // The check comes before any Folder call, so a refused ID leaves nothing on disk.
    if (!IsUsableUserId(UserID))
        return QString();
    const QString users = Folder(FBinPath + QLatin1String("Users/"));
    // User IDs compare without regard to case, so "KH01" and "kh01" share one folder (and one
    // history) on file systems that do not.
    return Folder(users + UserID.toLower() + QLatin1Char('/'));
}

namespace {
// Passes an empty path through; appending to it would give a bare name such as "user.db", which
// means a file in the current folder.
QString InUserFolder(const QString& userPath, const char* name) {
    return userPath.isEmpty() ? QString() : userPath + QLatin1String(name);
}
} // namespace

QString TPathInfo::GetUserRecordDataFile(const QString& UserID) const {
    return InUserFolder(GetUserPath(UserID), "Data.mdb");
}

QString TPathInfo::GetUserConfigFile(const QString& UserID) const {
    return InUserFolder(GetUserPath(UserID), "user.db");
}

QString TPathInfo::GetDeptNoticeFile(const QString& UserID) const {
    return InUserFolder(GetUserPath(UserID), "DeptNotice.html");
}

QString TPathInfo::GetRoomNoticeFile(const QString& UserID) const {
    return InUserFolder(GetUserPath(UserID), "RoomNotice.html");
}

QString TPathInfo::GetSysNoticeFile(const QString& UserID) const {
    return InUserFolder(GetUserPath(UserID), "SysNotice.html");
}

TPathInfo& PathInfo() {
    auto& instance = Shared();
    if (!instance)
        instance = std::make_unique<TPathInfo>();
    return *instance;
}

// Destroys the previous instance, so a reference taken from PathInfo() earlier must not be used
// after this call.
void SetPathInfoBinPath(const QString& binPath) {
    Shared() = std::make_unique<TPathInfo>(binPath);
}
