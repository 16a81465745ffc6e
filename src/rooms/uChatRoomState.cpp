/*
 * Keeps one room's user list, private recipient and creator presence in step, and turns typed text
 * into items ready to send. A full list from the server goes through the same AddUserItem as a
 * single arrival, so the duplicate, visibility and creator checks hold for both. Changes to
 * recipient and creator state are announced by signals. CreateUser must be set before users are
 * added, because the creator is recognised by comparing ids at that moment. The Build functions
 * only read this state and fill the caller's item.
 */
#include "rooms/uChatRoomState.h"

#include "link/uUserRights.h"
#include "link/uWireJson.h"
#include "render/uClientFuns.h"
#include "rooms/uRoomRules.h"

#include <QDebug>

namespace {

// Compared with the combo's text exactly; a differing text would be sent as a category.
const QString NoCategory = QStringLiteral("同步历程");

} // namespace

QString MemoToMessageText(const QString& MemoText) {
    QString text = MemoText;
    // Existing pairs are reduced to LF first, or the second step would turn them into CR CR LF:
    // "a\r\nb\nc" becomes "a\nb\nc", then "a\r\nb\r\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

TChatRoomState::TChatRoomState(const TMeInfo& Me, QObject* Parent)
    : QObject(Parent)
    , FMe(Me)
    , FUsers(this) {}

void TChatRoomState::SetAssistantList(const QString& List) {
    FAssistantList = List;
    FUsers.SetAssistantList(List);
}

void TChatRoomState::SetIsCreateUserOnline(bool Flag) {
    FIsCreateUserOnline = Flag;
    SetCreatorOnline(Flag);
    emit StateLineChanged(StateLine());
}

QString TChatRoomState::StateLine() const {
    return QStringLiteral("【") + NickName + QStringLiteral("】 专家状态：") +
           (FIsCreateUserOnline ? QStringLiteral("在线   ") : QStringLiteral("离线   "));
}

void TChatRoomState::UserCountCaption() {
    emit UserCountChanged(QStringLiteral("在线用户(%1)").arg(OnlineUserCount()));
}

void TChatRoomState::SetUserInfoList(const QString& Text) {
    // Reset while the old rows still exist, so the recipient never points past the emptied list.
    SetRecipient(0);
    FUsers.Clear();
    FUserInfoList = Text;
    if (Text.trimmed().isEmpty())
        return;
    bool ok = false;
    const QJsonObject o = wire::ParseObject(Text, &ok);
    if (!ok) {
        qDebug() << "[TfrmChat] unreadable user list dropped";
        return;
    }
    for (const QJsonValue& element : wire::Array(o, QLatin1String("userlist"))) {
        const QJsonObject u = element.toObject();
        auto user = std::make_unique<TMeInfo>();
        user->UserId = wire::Str(u, QLatin1String("userid"));
        user->UserType = wire::Int(u, QLatin1String("usertype"));
        user->Sex = wire::Int(u, QLatin1String("sex"));
        user->NickName = wire::Str(u, QLatin1String("username"));
        if (!user->UserId.isEmpty())
            AddUserItem(std::move(user));
    }
}

void TChatRoomState::AddUserItem(std::unique_ptr<TMeInfo> UserInfo) {
    if (!UserInfo || UserExists(UserInfo->UserId))
        return;
    // Worked out before the move below, which leaves UserInfo null. It also lets a creator whom
    // ListsUser keeps out of the list still count as online.
    const bool creator = SameId(UserInfo->UserId, CreateUser);
    if (ListsUser(FMe, FAssistantList, *UserInfo)) {
        FUsers.Append(std::move(UserInfo));
        if (SeesEveryone(FMe, FAssistantList))
            UserCountCaption();
    }
    if (creator)
        SetIsCreateUserOnline(true);
}

void TChatRoomState::DeleteUserItem(const QString& UserID) {
    const int row = FUsers.FindRow(UserID);
    if (row >= 0) {
        // Read before the removal, since later rows then move up by one. With recipient 3 (row 2),
        // removing row 0 gives recipient 2 (row 1), the same user; removing row 2 itself falls
        // back to 0.
        const int selected = SelectedRow();
        FUsers.Remove(row);
        if (selected == row)
            SetRecipient(0);
        else if (selected > row)
            SetRecipient(FRecipient - 1);
    }
    UserCountCaption();
    // Stands outside the row check because the creator may be present without being listed.
    if (SameId(UserID, CreateUser))
        SetIsCreateUserOnline(false);
}

QString TChatRoomState::FindNickName(const QString& AUserID) const {
    const TMeInfo* user = FUsers.User(FUsers.FindRow(AUserID));
    return user ? user->NickName : AUserID;
}

void TChatRoomState::SetRecipient(int Recipient) {
    // The row count itself is valid, as recipient k means row k - 1: with 3 users, 0 to 3 are kept
    // and 4 becomes 0.
    if (Recipient < 0 || Recipient > FUsers.rowCount())
        Recipient = 0;
    FRecipient = Recipient;
    emit RecipientChanged(FRecipient);
}

void TChatRoomState::SelectRow(int Row) {
    SetRecipient(FUsers.User(Row) ? Row + 1 : 0);
}

void TChatRoomState::SelectRecipient(int Index) {
    SetRecipient(Index);
}

QString TChatRoomState::GetSelectedUserID() const {
    const TMeInfo* user = FUsers.User(SelectedRow());
    return user ? user->UserId : QString();
}

// Out is untouched on Empty but already filled on ToSelf, so only Ok means it may be sent.
TChatRoomState::TSendCheck TChatRoomState::BuildMessage(const QString& MemoText, const TFont& Font,
                                                        const QString& Item,
                                                        const QString& GoodsType,
                                                        const QString& ImgData,
                                                        TMessageItem& Out) const {
    const QString text = MemoToMessageText(MemoText.trimmed());
    if (text.isEmpty())
        return TSendCheck::Empty;
    Out = TMessageItem();
    Out.RoomID = RoomID;
    Out.Deptid = Roomdeptid;
    Out.FromUser = FMe.UserId;
    Out.FromUserType = FMe.UserType;
    Out.FromUserIBTeach = FMe.IBTeach;
    Out.Content = EncodeMesText(text, true);
    Out.FontString = FontToStr(Font);
    Out.ImgData = ImgData;
    Out.IsAlone = FRecipient != 0;
    if (Item != NoCategory) {
        Out.Kuaixun = Item;
        Out.GoodsType = GoodsType;
    }
    if (Out.IsAlone) {
        const TMeInfo* to = FUsers.User(SelectedRow());
        // A recipient without a user in the model leaves an empty id and type 0.
        Out.ToUser = to ? to->UserId : QString();
        Out.TouserType = to ? to->UserType : 0;
        if (SameId(Out.ToUser, FMe.UserId))
            return TSendCheck::ToSelf;
    }
    return TSendCheck::Ok;
}

bool TChatRoomState::BuildOrder(const QString& MemoText, const TFont& Font, const QString& HeyueStr,
                                TOrderItem& Out) const {
    // Outer blanks are trimmed from the text, and a blank memo returns before Out is changed.
    const QString text = MemoToMessageText(MemoText.trimmed());
    if (text.isEmpty())
        return false;
    Out = TOrderItem();
    Out.RoomID = RoomID;
    Out.Deptid = Roomdeptid;
    Out.Content = EncodeMesText(text, true);
    Out.FontString = FontToStr(Font);
    Out.HideString = HeyueStr;
    return true;
}

QString TChatRoomState::BuildNotice(const QString& MemoText, const TFont& Font) {
    // Trimming serves only this test; unlike messages and orders, a notice keeps its outer blanks
    // and line breaks.
    if (MemoText.trimmed().isEmpty())
        return QString();
    return BuildNoticeHtml(MemoToMessageText(MemoText), Font);
}
