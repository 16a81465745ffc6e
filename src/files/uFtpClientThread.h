#pragma once

// Uploads one file over FTP on a thread of its own: a picture of a room message, a picture of a
// private message, or a shared file. The first attempt is passive, the next two active. The
// receiver gets 2028 when the upload begins, 2029 with each new percent, then once either the
// "stored" notification (2025, 2026 or 2030, sent: the worker waits until it is handled) or 2031
// when every attempt failed. The thread deletes itself when it ends.

#include "files/uCurlClient.h"
#include "files/uTransferProgress.h"
#include "files/uWorkerNotice.h"
#include "link/DataUnit.h"

#include <memory>

class TKestAppClient;

class TFtpClientThread : public TWorkerThread {
    Q_OBJECT
public:
    static constexpr int MaxTries = 3;
    static constexpr int PictureStoredPauseMs = 3000;

    TFtpClientThread();
    ~TFtpClientThread() override;

    // A worker with the FTP account of the login answer that notifies `Receiver`; the starter
    // sets what is uploaded, then starts it.
    static TFtpClientThread* ForAccount(const TKestAppClient& Client, QObject* Receiver);
    // Whether the login answer gave an upload account: a server without a file server gives
    // none, and then nothing is tried.
    static bool HasAccount(const TKestAppClient& Client);

    // Set them all, then start().
    QString FileName; // the local file
    QString RootDir;  // FTP root folder with its trailing "/"
    int Port = 21;
    QString Host;
    QString UserName;
    QString UserPwd;
    QString SaveName; // the name on the server: an MD5 digest and an extension
    int RoomID = 0;
    TUploadType UploadType = UT_RoomImg;
    QString UserID; // the addressee of a private picture, or the owner of a shared file
    int FileID = 0;
    // How long a stored picture waits before it is announced, so the web server can serve it.
    int StoredPauseMs = PictureStoredPauseMs;

    void SetRecHandle(QObject* Receiver) { SetReceiver(Receiver); }
    int TryTimes() const { return FTryTimes; }

protected:
    void run() override;

private:
    // One attempt; empty on success, otherwise the reason.
    QString TryUpload(bool Passive);
    void DoUpload();

    std::unique_ptr<TCurlClient> FIdFTP;
    TTransferProgress FProgress;
    int FTryTimes = 0;
};
