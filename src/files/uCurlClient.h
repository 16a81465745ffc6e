#pragma once

// The transfer workers' FTP and HTTP client over libcurl: store a memory buffer by FTP, fetch an
// address by HTTP into memory. One client per worker thread; calls block until the transfer ends.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class TCurlClient {
public:
    // Called during a transfer with the bytes announced (0 while unknown) and the bytes done;
    // returning false cancels the transfer.
    using TProgress = std::function<bool(qint64 Total, qint64 Done)>;

    struct TFtpTarget {
        QString Host;
        int Port = 21;
        QString UserName;
        QString UserPwd;
        QString Path; // folder and file name; a leading "/" starts at the server's root
        bool Passive = true;
        bool CreateFolders = false; // folders that cannot be entered are created
    };

    TCurlClient();
    ~TCurlClient();
    TCurlClient(const TCurlClient&) = delete;
    TCurlClient& operator=(const TCurlClient&) = delete;

    // Empty on success, otherwise the reason.
    QString FtpStore(const TFtpTarget& Target, const QByteArray& Data, const TProgress& Progress);
    // Moves no data: enters the folders of `Target.Path` (for a path not ending in "/" also asks
    // for that file's size), then sends `Commands` in that folder. `NotFound` tells a missing
    // file apart from other failures. The connection stays open for the next request.
    QString FtpNoData(const TFtpTarget& Target, const QStringList& Commands,
                      bool* NotFound = nullptr);
    // Fails on an HTTP error status too; `Data` holds the whole body on success.
    QString HttpGet(const QString& Url, QByteArray& Data, const TProgress& Progress);

    // The address libcurl is given for an FTP path (segments percent-encoded).
    static QString FtpUrl(const QString& Host, int Port, const QString& Path);

private:
    void* FHandle;
};
