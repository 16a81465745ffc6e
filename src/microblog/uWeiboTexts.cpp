/*
 * Composes the post texts and starts the posts through TWeibo. For the dialog, PostWeibo joins
 * tag, account prefix and body; it does not check the post, so CheckWeiboPost has to come first.
 * For a room, a builder returns both accounts' texts in one TRoomWeiboTexts, which PostRoomWeibo
 * sends. Nothing is kept between calls except the answer count that PostWeibo's callbacks share.
 */
#include "microblog/uWeiboTexts.h"

#include "link/DataUnit.h"
#include "link/uUserRights.h"
#include "microblog/uWeibo.h"

#include <QFileInfo>
#include <memory>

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

// The strings are posted as well as shown: the chosen one becomes TWeiboPost::Title and ends up
// between the "#" signs.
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
    if (Me.UserType == usertype::Expert) {
        // An expert's own number goes into pid, an adviser's into id. Expert 7 with IBOperID 3 and
        // the text "Hi" gets two blanks, WebSite, then "/hudong.asp?pid=7&id=3 Hi".
        link = WebSite + QStringLiteral("/hudong.asp?pid=") + Me.UserId;
        if (!Me.IBOperID.isEmpty())
            link += QStringLiteral("&id=") + Me.IBOperID;
    } else if (Me.UserType == usertype::Adviser) {
        link = WebSite + QStringLiteral("/hudong.asp?id=") + Me.UserId;
    } else {
        return Text;
    }
    return QStringLiteral("  ") + link + QLatin1Char(' ') + Text;
}

QString WeiboTag(const QString& Title) {
    // Without the test an empty title would post a bare "##".
    return Title.isEmpty() ? QString() : QLatin1Char('#') + Title + QLatin1Char('#');
}

QString PersonalWeiboText(const QString& Tag, const QString& Body) {
    return Tag + OwnBrand + Body;
}

QString OfficialWeiboText(const TMeInfo& Me, const QString& Tag, const QString& Body) {
    if (IsStaffAdmin(Me.UserType))
        return Tag + Body;
    return Tag + Bracketed(Me.NickName) + Body;
}

TWeiboCheck CheckWeiboPost(const TWeiboPost& Post) {
    // Text of blanks alone counts as empty. It is tested before the accounts, so a post that fails
    // both checks reports EmptyText.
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
    // Ok has no text and falls out to the empty string below. Leaving out a default lets the
    // compiler warn when a new value is not handled.
    case TWeiboCheck::Ok:
        break;
    }
    return {};
}

QString WeiboImageFile(const TWeiboPost& Post) {
    return ExistingImage(Post.ImageFile);
}

bool PostWeibo(TWeibo& Weibo, const TMeInfo& Me, const QString& WebSite, const TWeiboPost& Post,
               const QString& Picture, const TWeiboResult& Result,
               const std::function<void(bool Done)>& Finished) {
    const QString body = WeiboBody(Me, WebSite, Post.Text.trimmed());
    const QString tag = WeiboTag(Post.Title);
    // The dialog is done when the last account asked for was posted to.
    struct TState {
        int Left = 0;
        bool Done = false;
    };
    // Shared by the callbacks, because the answers usually arrive after this function has
    // returned.
    auto state = std::make_shared<TState>();
    // Makes the callback for one account. Last marks the account whose result decides Done: with
    // both asked for that is the official one, so a failed personal post and a successful official
    // one still give Done = true.
    const auto answer = [state, Result, Finished](bool Official, bool Last) {
        return [state, Result, Finished, Official, Last](bool IsOk) {
            if (Result)
                Result(Official, IsOk);
            if (Last)
                state->Done = IsOk;
            // Finished waits for the count to reach zero, so it runs once, whichever answer comes
            // in last.
            if (--state->Left == 0 && Finished)
                Finished(state->Done);
        };
    };
    // Counted before sending: an answer may come at once.
    state->Left = (Post.ToPerson && Weibo.HasPersonal()) + (Post.ToOfficial && Weibo.HasService());
    // The personal post decides only when the official account was not asked for.
    if (Post.ToPerson && Weibo.HasPersonal())
        Weibo.SendToTeacher(PersonalWeiboText(tag, body), Picture, answer(false, !Post.ToOfficial));
    if (Post.ToOfficial && Weibo.HasService())
        Weibo.SendToOfficial(OfficialWeiboText(Me, tag, body), Picture, answer(true, true));
    return state->Left > 0;
}

TRoomWeiboTexts RoomMessageWeibo(const TMeInfo& Me, const QString& WebSite, const QString& Item,
                                 const QString& MemoText) {
    const QString topic = Item == QStringLiteral("同步历程")
                              ? QStringLiteral("#盘中寄语#")
                              : QLatin1Char('#') + Item + QLatin1Char('#');
    QString path;
    QString text = MemoText.trimmed();
    if (Me.UserType == usertype::Adviser) {
        path = QStringLiteral("/hudong.asp?id=") + Me.UserId;
    } else if (Me.UserType == usertype::Expert && HasText(Me.IBOperID)) {
        path =
            QStringLiteral("/hudong.asp?pid=") + Me.UserId + QStringLiteral("&id=") + Me.IBOperID;
        // With an IBOperID the memo is posted as typed, blanks included; the other cases use the
        // trimmed text.
        text = MemoText;
    } else {
        // Unlike WeiboBody, which gives other user types no link, a room message has one for
        // everybody; an expert without an IBOperID also ends up here.
        path = QStringLiteral("/hudong.asp?pid=") + Me.UserId;
    }
    const QString link = WebSite + path + QLatin1Char(' ') + text;
    // For topic "#T#" and nickname "Li" the official text starts "#T#【Li】" and two blanks before
    // the link, while the personal one has OwnBrand and no blanks.
    return {topic + Bracketed(Me.NickName) + QStringLiteral("  ") + link, topic + OwnBrand + link,
            Me.HasWeiboToken};
}

TRoomWeiboTexts RoomInstructionWeibo(const TMeInfo& Me, const QString& MemoText) {
    const QString topic = QStringLiteral("#交易实验室#");
    // ToPerson is true for everybody here; SendToTeacher itself turns away a user without a
    // personal pair.
    return {topic + Bracketed(Me.NickName) + MemoText, topic + OwnBrand + MemoText, true};
}

void PostRoomWeibo(TWeibo& Weibo, const TRoomWeiboTexts& Texts, const TWeiboResult& Result) {
    // Result is called without a test, so it must not be empty. When an account cannot be posted
    // to, its callback never runs and Result hears nothing about it.
    Weibo.SendToOfficial(Texts.Official, QString(), [Result](bool IsOk) { Result(true, IsOk); });
    if (Texts.ToPerson)
        Weibo.SendToTeacher(Texts.Personal, QString(),
                            [Result](bool IsOk) { Result(false, IsOk); });
}
