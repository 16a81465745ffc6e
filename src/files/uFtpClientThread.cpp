/*
 * Uploads one file by FTP on a thread of its own and reports to a receiver through messages. The
 * starter gets a worker from ForAccount, sets the file, names and upload type, and only then
 * starts it. DoUpload calls TryUpload until one try succeeds or MaxTries is reached. It reports
 * the beginning and the final failure itself, while success is reported by TryUpload, with a
 * message that depends on the type.
 */
#include "files/uFtpClientThread.h"

#include "link/uKestAppClient.h"
#include "link/uTransferNames.h"
#include "shell/uPathInfo.h"

#include <QDebug>
#include <QFile>

TFtpClientThread::TFtpClientThread()
    : FIdFTP(std::make_unique<TCurlClient>()) {
    // The worker frees itself once run() has ended, so the starter must neither delete it nor use
    // the pointer after that.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TFtpClientThread::~TFtpClientThread() = default;

TFtpClientThread* TFtpClientThread::ForAccount(const TKestAppClient& Client, QObject* Receiver) {
    auto* worker = new TFtpClientThread;
    // The account is copied, so the running thread never reads the client object.
    worker->Host = Client.FtpHost;
    worker->Port = Client.FtpPort;
    worker->UserName = Client.FtpUser;
    worker->UserPwd = Client.FtpPwd;
    worker->RootDir = Client.FtpRootDir;
    worker->SetRecHandle(Receiver);
    return worker;
}

bool TFtpClientThread::HasAccount(const TKestAppClient& Client) {
    return !Client.FtpUser.isEmpty() && !Client.FtpPwd.isEmpty();
}

void TFtpClientThread::run() {
    DoUpload();
}

void TFtpClientThread::DoUpload() {
    // The names come from the starter; a name that could leave its folder is never sent.
    const bool namesOk = IsMd5SaveName(SaveName) &&
                         (UploadType != UT_ShareFile || TPathInfo::IsUsableUserId(UserID));
    while (FTryTimes < MaxTries) {
        ++FTryTimes;
        if (FTryTimes == 1)
            Post(WM_UploadBegin);
        // The first try uses passive mode and each later one active mode, since a network that
        // blocks one may let the other through. A refused name leaves the loop after one round,
        // because repeating cannot change it, and still ends in WM_UploadFailed.
        const QString error = namesOk ? TryUpload(FTryTimes == 1)
                                      : QStringLiteral("refused name: ") + UserID + u'/' + SaveName;
        if (error.isEmpty())
            return;
        qDebug().noquote() << "[TFtpClientThread.DoUpload]:" + error;
        if (!namesOk)
            break;
    }
    Post(WM_UploadFailed);
}

QString TFtpClientThread::TryUpload(bool Passive) {
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString() + QStringLiteral(": ") + FileName;
    // The whole file is held in memory during the transfer and read again on each try.
    const QByteArray data = file.readAll();
    file.close();

    TCurlClient::TFtpTarget target;
    target.Host = Host;
    target.Port = Port;
    target.UserName = UserName;
    target.UserPwd = UserPwd;
    target.Passive = Passive;
    if (UploadType == UT_ShareFile) {
        // RootDir is joined without a separator, so unless empty it must end with "/". The user's
        // folder may not exist yet and is created on demand; the images folder below has to exist,
        // as CreateFolders stays false there.
        target.Path = RootDir + QStringLiteral("ShareFiles/") + UserID + u'/' + SaveName;
        target.CreateFolders = true;
    } else {
        target.Path = RootDir + QStringLiteral("images/") + SaveName;
    }
    FProgress.Begin(data.size());
    const QString error = FIdFTP->FtpStore(target, data, [this](qint64, qint64 Done) {
        // A negative result means there is nothing to report. The callback always returns true, so
        // it never cancels the transfer.
        const int percent = FProgress.Work(Done);
        if (percent >= 0)
            Post(WM_UploadProgress, percent);
        return true;
    });
    if (!error.isEmpty())
        return error;

    // Reached only after the store succeeded. The number sent is the room, 0 or the file id, by
    // type; only UT_ImImg also passes the user id.
    switch (UploadType) {
    case UT_RoomImg:
        msleep(StoredPauseMs);
        Send(WM_RoomImageStored, FileNamePart(SaveName), RoomID, QString());
        break;
    case UT_ImImg:
        msleep(StoredPauseMs);
        Send(WM_ImImageStored, FileNamePart(SaveName), 0, UserID);
        break;
    case UT_ShareFile:
        Send(WM_ShareFileStored, FileNamePart(SaveName), FileID, QString());
        break;
    }
    return QString();
}
