#pragma once

// Rules of the private conversation that need no display: who may send, the message that goes
// out with its picture list, the two versions of a received message (the one shown while its
// pictures are still uploading, the one stored with their final addresses), and the profile
// strip for each kind of peer.

#include "link/DataUnit.h"

#include <QList>
#include <QString>

// Why "发送" sends nothing, checked in this order.
enum class TSendRefusal {
    None,
    VipOnly,     // a customer or adviser without VIP writing to an expert
    EmptyText,   // nothing typed
    PeerOffline, // also a peer outside the contact list: the server would not pass it on
    NoDisturb,   // a customer writing to a peer who asked not to be disturbed
};
TSendRefusal CheckSend(const TMeInfo& Me, const TMeInfo* Peer, const QString& Text);
// The box text of a refusal (empty for None and EmptyText).
QString SendRefusalText(TSendRefusal Refusal);

// Customers and advisers need VIP for an expert's messages, shared files and history.
bool NeedsVipFor(const TMeInfo& Me, int PeerType);
extern const char* const VipOnlyText;

// A picture typed into a message and still to be uploaded.
struct TPictureUpload {
    QString SaveName; // picture name + the file's extension, as the server stores it
    QString FileName; // the local file
};
// The picture list {"imagelist":[{"filename":...}]} of the pictures whose file exists and whose
// markup is still in `Text`; those are also the uploads to start.
QString BuildPictureList(const QList<TImageItem>& Pictures, const QString& Text,
                         QList<TPictureUpload>* Uploads);
// The message "发送" sends: the trimmed text encoded with its links, the font descriptor and the
// picture list.
TMessageItem BuildTalkMessage(const TMeInfo& Me, const TMeInfo& Peer, const QString& Text,
                              const QString& FontString, const QList<TImageItem>& Pictures,
                              QList<TPictureUpload>* Uploads);
// The picture name of a file: the lower-case hexadecimal MD5 of its bytes; empty when unreadable.
QString PictureNameOf(const QString& FileName);

// The peer of a private message seen from the user `OwnId`.
QString TalkPeerOf(const TMessageItem& Item, const QString& OwnId);
// Content already made safe and with its emoticons expanded; every picture of the list becomes a
// picture element named by the picture, showing `WaitImage` until it has been uploaded...
QString TalkDisplayContent(const QString& Content, const QString& ImgData,
                           const QString& WaitImage);
// ...or, for the store, its address below `ImageWebRoot` from the start.
QString TalkStoredContent(const QString& Content, const QString& ImgData,
                          const QString& ImageWebRoot);
// The conversation's line for what did not reach the peer (IM_UNDELIVERED's `Code`): a message
// (its content already made safe and shown), a picture or a forced logout.
QString UndeliveredHtml(int Code, const QString& ShownContent);
// The element id and address of an uploaded picture ("name.ext"); empty id for a name that is
// not a picture file name.
QString PictureElementId(const QString& FileName);

struct TTalkProfile {
    QString RoleCaption; // the box around the photo page: the peer's user-type label
    QString PageName;    // photo page below the FTP host's "/expert/"
    QString Desc;
    QString Desc2;
    bool Desc2IsLink = false; // the expert's archive page
    bool ShowShareFiles = false;
    bool RiskNotice = false;
};
TTalkProfile TalkProfile(const TMeInfo& Me, const TMeInfo& Peer);
QString RiskNoticeHtml();
QString TalkCaption(const QString& NickName);
QString UserLine(const QString& NickName, const QString& UserId);
