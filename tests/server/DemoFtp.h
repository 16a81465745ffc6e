#pragma once

// The demo's FTP server (scripts/demo-ftpd.py) on a free port over a temporary root, with an
// upload key and a staff account, and FTP calls made the way the desktop client makes them.

#include "support/ListeningProcess.h"

#include <QTemporaryDir>

class TDemoFtp {
public:
    static const QByteArray UploadKey; // shared with the chat server as [Service] UploadKey
    static const QString StaffUser;
    static const QString StaffPassword;

    TDemoFtp();
    bool Started() const { return FStarted; }
    int Port() { return FProcess.Port(); }
    QString Root() const { return FRoot.path(); }
    QString Output() { return FProcess.Output(); }
    // An upload token for `user` as the chat server makes them, good until `expiresAt`.
    static QString Token(const QString& user, qint64 expiresAt = 0,
                         const QByteArray& key = UploadKey);

private:
    QTemporaryDir FRoot;
    TListeningProcess FProcess;
    bool FStarted = false;
};

// Stores `data` under `path` from the FTP root as the client does, making missing folders.
bool FtpStore(int port, const QString& user, const QString& password, const QString& path,
              QByteArray data);
// Logs in and sends `commands` one after another; true when every one succeeded.
bool FtpCommands(int port, const QString& user, const QString& password,
                 const QStringList& commands);
