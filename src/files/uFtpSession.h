#pragma once

// A synchronous FTP session in one folder of a server, for work that waits for its outcome (the
// back office's expert photos): open, ask whether a file exists, delete, store. Over the
// transfer workers' libcurl client; the connection stays open between requests until Close.
// File names are plain names inside the folder; anything else is refused before it is sent.

#include "files/uCurlClient.h"

#include <QByteArray>
#include <QString>
#include <memory>

struct TFtpAccount {
    QString Host;
    int Port = 21;
    QString User;
    QString Password;
    bool Passive = true;
};

class TFtpSession {
public:
    TFtpSession(const TFtpAccount& Account, const QString& Folder);
    ~TFtpSession();

    // Connects and enters the folder (made when missing and `Create`). Empty or the reason.
    QString Open(bool Create = false);
    // Empty with `Exists` set, or the reason.
    QString Exists(const QString& Name, bool* Exists);
    QString Delete(const QString& Name);
    QString Store(const QString& Name, const QByteArray& Data);
    // Ends the connection; later requests open a new one.
    void Close();

    // Letters, digits, ".", "_" and "-", and not only dots.
    static bool PlainName(const QString& Name);

private:
    TCurlClient& Client();
    TCurlClient::TFtpTarget Target(const QString& Name) const;
    QString Refuse(const QString& Name) const;

    TFtpAccount FAccount;
    QString FFolder;
    std::unique_ptr<TCurlClient> FClient;
};
