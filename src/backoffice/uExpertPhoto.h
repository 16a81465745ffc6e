#pragma once

// An expert's two files in the folder "expert" of the firm's file server: the photo (the
// record's No and the uploaded file's extension) and the expert's page (the account id and
// ".html", a link to the expert's room around the photo). The photo update and the deletion of
// a record's files, over one FTP session each; the same photos over HTTP for the photo panes.

#include "files/uFtpSession.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

struct TLoginValues;

inline constexpr qint64 ExpertPhotoLimit = 204800; // bytes; a file of exactly this size is fine
inline const QString ExpertFolder = QStringLiteral("expert");

// The record's No followed by the extension of `File` ("17" + ".jpg").
QString ExpertPhotoName(const QVariant& No, const QString& File);
// The message for a photo file of `Size` bytes, empty when it is within the limit.
QString ExpertPhotoSizeMessage(qint64 Size);
QString ExpertPageName(const QString& OperId);
// The page text: the room link of `OperId` on `WebSite` around the photo `Photo`.
QString ExpertPageHtml(const QString& WebSite, const QString& OperId, const QString& Photo);
// The photo pane's HTML: the photo of `Photo` on `WebSite`, or the stand-in photo.
QString ExpertPhotoView(const QString& WebSite, const QString& Photo);

// The FTP account for these files: the chat server's host, the port, user and password of the
// installation's settings.
TFtpAccount ExpertFtpAccount(const TLoginValues& User);
// The firm's web site, where the folder is published.
QString ExpertWebSite();

// A record whose files are deleted with it.
struct TExpertFilesRow {
    QVariant No;
    QString Photo;
    QString OperId;
};

class TExpertFiles {
public:
    explicit TExpertFiles(const TFtpAccount& Account)
        : FAccount(Account) {}

    // Replaces the photo on the server: the old photo goes when its name differs, the page is
    // made when missing (an existing page is left alone), the photo is stored under `NewPhoto`.
    // Empty on success or the reason; the connection is closed either way.
    QString UpdatePhoto(const QString& OperId, const QString& OldPhoto, const QString& NewPhoto,
                        const QByteArray& Data, const QString& WebSite) const;
    // For every row: `DeleteRecord` (empty or the reason), then its photo and page when they
    // exist. Nothing is deleted when the server cannot be reached; rows done before a failure
    // stay deleted. Empty on success or the reason.
    QString Delete(const QList<TExpertFilesRow>& Rows,
                   const std::function<QString(const QVariant& No)>& DeleteRecord) const;

private:
    TFtpAccount FAccount;
};
