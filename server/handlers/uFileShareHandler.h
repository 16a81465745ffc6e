#pragma once

// Shared-file records (10027 to 10031): anyone registers and lists files; only the owner, customer
// service of the owner's department and the administrator edit or delete them. Deleting the last
// record of a stored file removes the file from the file server. Passwords never leave the
// server: lists say whether a file has one, and a protected file is fetched through a link
// (10038) given for the right password, to the owner without one.

#include "net/uHttpPublisher.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

class TChatServer;
class TChatSession;
struct TSharedFile;

class TFileShareHandler {
public:
    explicit TFileShareHandler(TChatServer& server);

    // A stored name is the lower-case MD5 of the content and an optional plain extension; it
    // becomes a path on the file server, so nothing else is accepted.
    static bool IsSaveName(const QString& name);
    // How long a download link of a protected file works.
    static constexpr int LinkLifetimeSec = 300;
    // Wrong link passwords an account may give within the window before it has to wait.
    static constexpr int MaxWrongPasswords = 5;
    static constexpr int WrongPasswordWindowSec = 60;
    // What the HTTP publisher of this server's files needs to tell protected files; its check
    // waits for a database worker (thread-safe).
    THttpPublisher::TShareGuard PublisherGuard();

private:
    void Add(TChatSession* s, const QJsonObject& r);
    void Edit(TChatSession* s, const QJsonObject& r);
    void Delete(TChatSession* s, const QJsonObject& r);
    void UploadDone(TChatSession* s, const QJsonObject& r);
    void List(TChatSession* s, const QJsonObject& r);
    void Link(TChatSession* s, const QJsonObject& r);
    bool MaySee(const TChatSession* s, const QString& userId) const;
    bool MayChange(const TChatSession* s, const TSharedFile& file);
    bool StillShared(const TSharedFile& file);
    bool MayTryPassword(const QString& userId);
    QString ShareRoot() const;

    TChatServer& FServer;
    const QByteArray FLinkKey;
    QHash<QString, QList<qint64>> FWrongPasswords; // lower-case account id: when
};
