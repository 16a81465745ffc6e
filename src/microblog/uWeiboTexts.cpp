/*
 * Builds the texts of microblog posts and runs the sending order for the compose dialog and for
 * rooms. On the dialog path PostWeibo makes one body and one tag and wraps them differently for
 * each account. The room path first builds a TRoomWeiboTexts with both versions and then passes it
 * to PostRoomWeibo. The user's type, ids and nickname in TMeInfo decide links and prefixes, and
 * the sending itself is left to TWeibo.
 */
#include "microblog/uWeiboTexts.h"

#include "link/DataUnit.h"
#include "microblog/uWeibo.h"

#include <QFileInfo>

namespace {

const QString OwnBrand = QStringLiteral("【Vornex】");

bool HasText(const QString& Value) {
    return !Value.trimmed().isEmpty();
}

QString Bracketed(const QString& NickName) {
    return QStringLiteral("【") + NickName + QStringLiteral("】");
}

// The picture to post: the trimmed path when it names a file.
QString ExistingImage(const QString& Path) {
    const QString file = Path.trimmed();
    return !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
}

} // namespace

QStringList WeiboTitles() {
    return {QString(),
            QStringLiteral("每日行情"),
            QStringLiteral("新闻资讯"),
            QStringLiteral("盘中寄语"),
            QStringLiteral("交易思想"),
            QStringLiteral("专家观点"),
            QStringLiteral("交易实验室")};
}

QString WeiboBody(const TMeInfo& Me, const QString& WebSite, const QString& Text) {
    QString link;
    // Type 2 with UserId 7 and IBOperID 3 links to "/hudong.asp?pid=7&id=3"; type 4 puts its own
    // UserId in "id" instead. The blank after the link ends it before the text begins.
    if (Me.UserType == 2) {
        link = WebSite + QStringLiteral("/hudong.asp?pid=") + Me.UserId;
        if (!Me.IBOperID.isEmpty())
            link += QStringLiteral("&id=") + Me.IBOperID;
    } else if (Me.UserType == 4) {
        link = WebSite + QStringLiteral("/hudong.asp?id=") + Me.UserId;
    } else {
        return Text;
    }
    return QStringLiteral("  ") + link + QLatin1Char(' ') + Text;
}

QString WeiboTag(const QString& Title) {
    return Title.isEmpty() ? QString() : QLatin1Char('#') + Title + QLatin1Char('#');
}

QString PersonalWeiboText(const QString& Tag, const QString& Body) {
    return Tag + OwnBrand + Body;
}

QString OfficialWeiboText(const TMeInfo& Me, const QString& Tag, const QString& Body) {
    if (Me.UserType == 3 || Me.UserType == 99)
        return Tag + Body;
    return Tag + Bracketed(Me.NickName) + Body;
}

TWeiboCheck CheckWeiboPost(const TWeiboPost& Post) {
    if (!HasText(Post.Text))
        return TWeiboCheck::EmptyText;
    if (!Post.ToOfficial && !Post.ToPerson)
        return TWeiboCheck::NoAccount;
    return TWeiboCheck::Ok;
}

QString WeiboCheckText(TWeiboCheck Check) {
    switch (Check) {
    case TWeiboCheck::EmptyText:
        return QStringLiteral("微博内容不能为空！");
    case TWeiboCheck::NoAccount:
        return QStringLiteral("请选择需要发送的微博！");
    case TWeiboCheck::Ok:
        break;
    }
    return {};
}

bool PostWeibo(TWeibo& Weibo, const TMeInfo& Me, const QString& WebSite, const TWeiboPost& Post,
               const std::function<bool()>& AskAuthorization) {
    const QString body = WeiboBody(Me, WebSite, Post.Text.trimmed());
    const QString tag = WeiboTag(Post.Title);
    const QString image = ExistingImage(Post.ImageFile);
    bool done = false;
    if (Post.ToPerson) {
        const bool paired = !Me.oauth_token.isEmpty() || !Me.oauth_token_secret.isEmpty();
        // The conditions run in order: a user without a pair is asked first, and declining or a
        // failed authorisation skips just the personal post. The official one below still goes out
        // when ticked.
        if (paired || (AskAuthorization && AskAuthorization() && Weibo.Authorization()))
            done = Weibo.SendToTeacher(PersonalWeiboText(tag, body), image) && !Post.ToOfficial;
    }
    // With both accounts ticked this result alone decides, since the personal branch then leaves
    // done false.
    if (Post.ToOfficial)
        done = Weibo.SendToOfficial(OfficialWeiboText(Me, tag, body), image);
    return done;
}

TRoomWeiboTexts RoomMessageWeibo(const TMeInfo& Me, const QString& WebSite, const QString& Item,
                                 const QString& MemoText) {
    const QString topic = Item == QStringLiteral("同步历程")
                              ? QStringLiteral("#盘中寄语#")
                              : QLatin1Char('#') + Item + QLatin1Char('#');
    QString path;
    QString text = MemoText.trimmed();
    if (Me.UserType == 4) {
        path = QStringLiteral("/hudong.asp?id=") + Me.UserId;
    } else if (Me.UserType == 2 && HasText(Me.IBOperID)) {
        path =
            QStringLiteral("/hudong.asp?pid=") + Me.UserId + QStringLiteral("&id=") + Me.IBOperID;
        text = MemoText;
    } else {
        // Unlike in WeiboBody, user types other than 2 and 4 get a link here too, with their
        // UserId as "pid".
        path = QStringLiteral("/hudong.asp?pid=") + Me.UserId;
    }
    const QString link = WebSite + path + QLatin1Char(' ') + text;
    // The personal post is wanted only when both token parts hold text, so a room message does not
    // start an authorisation.
    return {topic + Bracketed(Me.NickName) + QStringLiteral("  ") + link, topic + OwnBrand + link,
            HasText(Me.oauth_token) && HasText(Me.oauth_token_secret)};
}

TRoomWeiboTexts RoomInstructionWeibo(const TMeInfo& Me, const QString& MemoText) {
    const QString topic = QStringLiteral("#交易实验室#");
    // ToPerson is set without looking at the tokens; TWeibo::SendToTeacher returns false quietly
    // when the list holds no personal pair.
    return {topic + Bracketed(Me.NickName) + MemoText, topic + OwnBrand + MemoText, true};
}

void PostRoomWeibo(TWeibo& Weibo, const TRoomWeiboTexts& Texts) {
    Weibo.SendToOfficial(Texts.Official, QString());
    if (Texts.ToPerson)
        Weibo.SendToTeacher(Texts.Personal, QString());
}
