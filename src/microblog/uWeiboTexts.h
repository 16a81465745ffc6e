#pragma once

// The texts posted to the microblog accounts: from the compose dialog (title tag, the link to the
// poster's room page by user type, the account's prefix) and from a room (messages under their
// topic, trading instructions), and the dialog's posts.

#include <QString>
#include <QStringList>
#include <functional>

class TMeInfo;
class TWeibo;

// The titles the compose dialog offers; the first, empty, means none.
QStringList WeiboTitles();

// Body of a composed post: an expert's and a wealth adviser's start with two blanks and the link
// to their room page on the firm's web site; everybody else's is the text alone.
QString WeiboBody(const TMeInfo& Me, const QString& WebSite, const QString& Text);
// "#" + title + "#", or empty without a title.
QString WeiboTag(const QString& Title);
QString PersonalWeiboText(const QString& Tag, const QString& Body);
// Customer service and the administrator post under the firm's name; others put their nickname in
// front.
QString OfficialWeiboText(const TMeInfo& Me, const QString& Tag, const QString& Body);

struct TWeiboPost {
    QString Text; // the memo as typed
    QString Title;
    QString ImageFile; // as typed; a path naming no file posts without a picture
    bool ToOfficial = true;
    bool ToPerson = true;
};

enum class TWeiboCheck { Ok, EmptyText, NoAccount };
TWeiboCheck CheckWeiboPost(const TWeiboPost& Post);
// The error text of a failed check.
QString WeiboCheckText(TWeiboCheck Check);

// The picture to post: the trimmed path when it names a file, else empty.
QString WeiboImageFile(const TWeiboPost& Post);

// The result of one post: to the official account or the personal one.
using TWeiboResult = std::function<void(bool Official, bool IsOk)>;

// Starts the posts of a checked post, both with `Picture` (the saved name of the uploaded
// picture, or empty): the personal one when the user has a pair, then the official one. Each
// answer goes to `Result`; after the last, `Finished` learns whether the dialog is done (the last
// account asked for was posted to). False, and nothing is called, when nothing could be sent.
bool PostWeibo(TWeibo& Weibo, const TMeInfo& Me, const QString& WebSite, const TWeiboPost& Post,
               const QString& Picture, const TWeiboResult& Result,
               const std::function<void(bool Done)>& Finished);

// What a room posts for a sent message or instruction.
struct TRoomWeiboTexts {
    QString Official;
    QString Personal;
    bool ToPerson = false;
};
// A room message under the topic chosen in the room (`Item`, "同步历程" posting as "盘中寄语").
TRoomWeiboTexts RoomMessageWeibo(const TMeInfo& Me, const QString& WebSite, const QString& Item,
                                 const QString& MemoText);
TRoomWeiboTexts RoomInstructionWeibo(const TMeInfo& Me, const QString& MemoText);
// Official account, then the personal one when wanted; both without a picture.
void PostRoomWeibo(TWeibo& Weibo, const TRoomWeiboTexts& Texts, const TWeiboResult& Result);
