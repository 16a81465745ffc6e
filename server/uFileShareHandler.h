#pragma once

// Shared-file records (10027 to 10031): anyone registers and lists files; only the owner, customer
// service of the owner's department and the administrator edit or delete them. Deleting the last
// record of a stored file removes the file from the file server.

#include <QJsonObject>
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

private:
    void Add(TChatSession* s, const QJsonObject& r);
    void Edit(TChatSession* s, const QJsonObject& r);
    void Delete(TChatSession* s, const QJsonObject& r);
    void UploadDone(TChatSession* s, const QJsonObject& r);
    void List(TChatSession* s, const QJsonObject& r);
    bool MayChange(const TChatSession* s, const TSharedFile& file);
    bool StillShared(const TSharedFile& file);
    QString ShareRoot() const;

    TChatServer& FServer;
};
