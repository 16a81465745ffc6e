/*
 * Decides what a user's type, a room's fields and the lists of user IDs mean for the room list and
 * the room window. The functions keep no state between calls; the window keeps the results and
 * applies them. CreationControls builds the first TRoomControls and ApplyUpdateControl then
 * changes that same object, so the two must run in that order. SeesEveryone and ListsUser turn
 * types and the assistant list into roles first and compare only the roles.
 */
#include "rooms/uRoomRules.h"

#include "link/DataUnit.h"
#include "link/uUserRights.h"
#include "shell/uPathInfo.h"

QString RoomTabCaption(const QString& RoomName) {
    // indexOf gives -1 when the bracket is missing. The + 1 keeps the bracket itself: if it stands
    // at index 5, left(6) returns it as the last character.
    const qsizetype end = RoomName.indexOf(QStringLiteral("】"));
    // A name without a bracketed label is its own caption; an empty tab could not be found.
    return end < 0 ? RoomName : RoomName.left(end + 1);
}

quint32 RoomRowColor(const QString& RoomName) {
    static const struct {
        const char* Label;
        quint32 Color;
    } labels[] = {
        {"内部测评", 0xFFFFCC}, {"实盘指导", 0xFFDD75}, {"实战教学", 0xBBBBFF}, {"下线", 0xD8D8D8}};
    quint32 color = 0xFFF0F0;
    // The loop runs on after a match, so the order of the table is the priority: a name with both
    // "实盘指导" and "下线" first gets 0xFFDD75 and ends as 0xD8D8D8. Without a match the colour set
    // above stays.
    for (const auto& label : labels) {
        if (RoomName.contains(QString::fromUtf8(label.Label)))
            color = label.Color;
    }
    return color;
}

TEnterRule EnterRule(const TMeInfo& Me, const TRoomItem& Room) {
    // Comes before the switch so that the blacklist holds for experts and administrators too.
    if (InBarList(Room.BackList, Me.UserId))
        return TEnterRule::Blacklisted;
    switch (Me.UserType) {
    case usertype::Customer:
    case usertype::Adviser:
        // A password is asked only when the room needs one and IBTeach is false; either condition
        // alone lets the user in without it.
        return !Room.NeedPwd || Me.IBTeach ? TEnterRule::WithoutPassword : TEnterRule::AskPassword;
    case usertype::Expert:
        // An expert passes the password by having created the room; in another expert's room
        // NeedPwd decides.
        return Room.CreateUser == Me.UserId || !Room.NeedPwd ? TEnterRule::WithoutPassword
                                                             : TEnterRule::AskPassword;
    case usertype::Service:
    case usertype::Admin:
        return TEnterRule::WithoutPassword;
    default:
        return TEnterRule::Nothing;
    }
}

std::optional<bool> AdminMenuVisible(int UserType) {
    switch (UserType) {
    case usertype::Customer:
    case usertype::Expert:
    case usertype::Adviser:
        return false;
    case usertype::Service:
    case usertype::Admin:
        return true;
    default:
        // Distinct from false: an unknown type must not hide items that are already shown.
        return std::nullopt;
    }
}

QString RoleLabel(int UserType, bool IsAssistant) {
    switch (UserType) {
    case usertype::Customer:
        return QStringLiteral("客户");
    case usertype::Expert:
        return QStringLiteral("专家");
    case usertype::Service:
        return QStringLiteral("部门管理员");
    case usertype::Adviser:
        // IsAssistant counts for advisers only; an expert on the assistant list is still "专家".
        return IsAssistant ? QStringLiteral("助理") : QStringLiteral("财富顾问");
    case usertype::Admin:
        return QStringLiteral("系统管理员");
    default:
        return QString();
    }
}

bool SeesEveryone(const TMeInfo& Me, const QString& AssistantList) {
    return SeesWholeRoom(RoomRole(Me.UserType, Me.UserId, AssistantList));
}

bool ListsUser(const TMeInfo& Me, const QString& AssistantList, const TMeInfo& User) {
    // Both users are judged against the same assistant list, so a change of that list can alter
    // the answer for the own user as well as for the listed one.
    return MayAddress(RoomRole(Me.UserType, Me.UserId, AssistantList),
                      RoomRole(User.UserType, User.UserId, AssistantList));
}

TRoomControls CreationControls(const TMeInfo& Me) {
    TRoomControls c;
    if (Me.UserType == usertype::Customer) {
        // ItemIndex stays 0 for customers, the value the hidden selector then holds.
        c.MesWeiboVisible = c.CmdWeiboVisible = c.ItemVisible = c.GoodsTypeVisible = false;
    } else if (Me.UserType == usertype::Expert || Me.UserType == usertype::Adviser ||
               IsStaffAdmin(Me.UserType)) {
        c.MesWeiboTicked = true;
        c.ItemIndex = 3;
    }
    // Runs after the branch above and takes back part of it: an adviser's ItemIndex goes from 0 to
    // 3 and back to 0, while MesWeiboTicked stays true. Putting this block first would leave the
    // adviser with 3.
    if (Me.UserType == usertype::Adviser) {
        c.ItemVisible = c.GoodsTypeVisible = false;
        c.ItemIndex = 0;
    }
    if (InModuleList(QStringLiteral("80"), Me.EnumModule))
        c.TradeModelVisible = c.TradeModelTicked = true;
    return c;
}

// Changes only the fields named in the branch that applies; the others keep what CreationControls
// or an earlier call gave them. An unknown AUserType changes nothing.
void ApplyUpdateControl(TRoomControls& c, const TMeInfo& Me, int AUserType,
                        const QString& ACreateUser, const QString& AssistantList) {
    if (AUserType == usertype::Customer) {
        c.Reader = true;
        c.HistoryPageVisible = true;
        c.MusicVisible = false;
    } else if (AUserType == usertype::Expert && SameId(Me.UserId, ACreateUser)) {
        // This branch must stand before the general expert branch, which would otherwise make the
        // room's own creator a reader unless listed as an assistant.
        c.MusicReady = true;
        c.MusicVisible = false;
        c.MesWeiboVisible = c.CmdWeiboVisible = true;
        c.HistoryPageVisible = false;
        if (Me.HasWeiboToken)
            c.CmdWeiboTicked = true;
    } else if (AUserType == usertype::Expert || AUserType == usertype::Adviser) {
        // Assistants keep the inputs and lose the history page; other experts and advisers become
        // readers and keep the page as it was.
        if (InBarList(AssistantList, Me.UserId))
            c.HistoryPageVisible = false;
        else
            c.Reader = true;
        c.MusicVisible = false;
    } else if (IsStaffAdmin(AUserType)) {
        c.HistoryPageVisible = false;
        c.MesWeiboVisible = c.CmdWeiboVisible = true;
        c.MusicVisible = false;
    }
}

TUserMenu UserMenuRule(const TMeInfo& Me, const QString& AssistantList, const TMeInfo* Selected) {
    TUserMenu m;
    if (!Selected) {
        // Without a selected row SetAssistant and Kick stay false, as both need a target.
        // ViewAssistant is hidden for experts and advisers and left without a value for other
        // types.
        if (Me.UserType == usertype::Expert || Me.UserType == usertype::Adviser)
            m.ViewAssistant = false;
        m.ViewBackList = true;
        return m;
    }
    const bool self = SameId(Selected->UserId, Me.UserId);
    const int type = Selected->UserType;
    const bool expertOrAdviser = type == usertype::Expert || type == usertype::Adviser;
    // Nobody can appoint themselves, a customer, or someone already on the list. A listed adviser
    // can therefore still be kicked but not appointed again.
    m.SetAssistant = !self && expertOrAdviser && !InBarList(AssistantList, Selected->UserId);
    m.Kick = !self && (type == usertype::Customer || expertOrAdviser);
    // For other types, such as an assisting adviser, both values stay empty and the menu keeps the
    // visibility of its last popup.
    if (Me.UserType == usertype::Expert || IsStaffAdmin(Me.UserType))
        m.ViewBackList = m.ViewAssistant = true;
    return m;
}

QString RoomMessageName(const TMeInfo& Me, const TBaseInfoItem& Item, bool Alone,
                        const QString& ToName) {
    if (!Alone)
        return Item.FromNickName;
    // Staff read conversations between others, so both names are needed. For a private line from A
    // to B they see "A对B说", A sees "我对B说", and B sees only "A".
    if (IsStaffAdmin(Me.UserType))
        return Item.FromNickName + QStringLiteral("对") + ToName + QStringLiteral("说");
    QString name = Item.FromNickName;
    if (Item.FromUserType == usertype::Service)
        name = QStringLiteral("管理员");
    else if (Item.FromUserType == usertype::Admin)
        name = QStringLiteral("系统");
    // Checked last so that the own line replaces any name chosen above.
    if (SameId(Item.FromUser, Me.UserId))
        name = QStringLiteral("我对") + ToName + QStringLiteral("说");
    return name;
}

QString RoomSoundFile(TInfoType InfoType) {
    switch (InfoType) {
    case IT_PubMes:
        return PathInfo().PubMessageSoundFile();
    case IT_AloneMes:
        return PathInfo().MessageSoundFile();
    case IT_ZhiLin:
        return PathInfo().CmdSoundFile();
    default:
        // Login, logout and notice lines end here and stay silent.
        return QString();
    }
}

// Text is escaped because it may hold nicknames or room names: a "<" in one must show as a
// character and not open a tag in the pane.
QString RoomHintHtml(const QString& Text) {
    return QStringLiteral("<DIV style=\"line-height:100%;padding-left:10px; padding-bottom:0px;"
                          "padding-top:6px;;font-family:宋体;color:#FF0000;font-size:12pt;"
                          "text-decoration:\">") +
           Text.toHtmlEscaped() + QStringLiteral("</DIV>");
}
