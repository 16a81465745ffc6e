#pragma once

// Every installation path, relative to the bin folder (the folder of the running program).
// Folder members end with "/" and create the folder, with missing parents, each time they are
// asked for; file members never create anything.

#include <QString>

class TPathInfo {
public:
    // An empty `binPath` means the folder of the running program.
    explicit TPathInfo(const QString& binPath = QString());

    QString BinPath() const { return FBinPath; }
    QString ImagesPath() const;
    QString FacePath() const;
    QString FaceHtmlFile() const;
    QString CutScreenPath() const;
    QString ExpandFile() const;
    QString CollapseFile() const;
    QString WaitImgFile() const;
    QString GetManImageFile(bool IsOnline) const;
    QString GetWoManImageFile(bool IsOnline) const;
    QString SoundPath() const;
    QString IMMessageSoundFile() const;
    QString MessageSoundFile() const;
    QString PubMessageSoundFile() const;
    QString CmdSoundFile() const;
    QString NoticeSoundFile() const;
    QString MusicPath() const;
    QString DataPath() const;
    QString RecordDataFile() const;
    // The shared dictionary (tips, futures varieties), built with the program.
    QString DictFile() const;
    QString ConfigFile() const;
    QString VXOptionFile() const { return ConfigFile(); }
    QString LogFile() const;

    // The user's folder is named by the lower-case ID. A user ID that could lead outside the Users
    // folder (a path separator, "." or "..", a control character, empty) gives an empty path and
    // creates nothing; callers treat an empty path as a file that cannot be opened.
    static bool IsUsableUserId(const QString& UserID);
    QString GetUserPath(const QString& UserID) const;
    QString GetUserRecordDataFile(const QString& UserID) const;
    QString GetUserConfigFile(const QString& UserID) const;
    QString GetDeptNoticeFile(const QString& UserID) const;
    QString GetRoomNoticeFile(const QString& UserID) const;
    QString GetSysNoticeFile(const QString& UserID) const;

private:
    QString FBinPath;
};

// The shared instance, created on first use from the folder of the running program.
TPathInfo& PathInfo();
// Points the shared instance at another bin folder (tests, and the server's data folder).
void SetPathInfoBinPath(const QString& binPath);
