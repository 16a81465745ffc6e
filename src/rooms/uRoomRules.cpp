#include "rooms/uRoomRules.h"

#include "link/DataUnit.h"
#include "render/uClientFuns.h"
#include "shell/uPathInfo.h"

namespace {

bool IsStaffAdmin(int UserType) {
    return UserType == 3 || UserType == 99;
}

} // namespace

bool SameUser(const QString& A, const QString& B) {
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

QString RoomTabCaption(const QString& RoomName) {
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
    for (const auto& label : labels) {
        if (RoomName.contains(QString::fromUtf8(label.Label)))
            color = label.Color;
    }
    return color;
}

TEnterRule EnterRule(const TMeInfo& Me, const TRoomItem& Room) {
    if (InBarList(Room.BackList, Me.UserId))
        return TEnterRule::Blacklisted;
    switch (Me.UserType) {
    case 1:
    case 4:
        return !Room.NeedPwd || Me.IBTeach ? TEnterRule::WithoutPassword : TEnterRule::AskPassword;
    case 2:
        return Room.CreateUser == Me.UserId || !Room.NeedPwd ? TEnterRule::WithoutPassword
                                                             : TEnterRule::AskPassword;
    case 3:
    case 99:
        return TEnterRule::WithoutPassword;
    default:
        return TEnterRule::Nothing;
    }
}

std::optional<bool> AdminMenuVisible(int UserType) {
    switch (UserType) {
    case 1:
    case 2:
    case 4:
        return false;
    case 3:
    case 99:
        return true;
    default:
        return std::nullopt;
    }
}

QString RoleLabel(int UserType, bool IsAssistant) {
    switch (UserType) {
    case 1:
        return QStringLiteral("客户");
    case 2:
        return QStringLiteral("专家");
    case 3:
        return QStringLiteral("部门管理员");
    case 4:
        return IsAssistant ? QStringLiteral("助理") : QStringLiteral("财富顾问");
    case 99:
        return QStringLiteral("系统管理员");
    default:
        return QString();
    }
}

bool SeesEveryone(const TMeInfo& Me, const QString& AssistantList) {
    return Me.UserType == 2 || IsStaffAdmin(Me.UserType) ||
           (Me.UserType == 4 && InBarList(AssistantList, Me.UserId));
}

bool ListsUser(const TMeInfo& Me, const QString& AssistantList, const TMeInfo& User) {
    if (SeesEveryone(Me, AssistantList))
        return true;
    if (Me.UserType != 1 && Me.UserType != 4)
        return false;
    return User.UserType == 2 || IsStaffAdmin(User.UserType) ||
           (User.UserType == 4 && InBarList(AssistantList, User.UserId));
}

TRoomControls CreationControls(const TMeInfo& Me) {
    TRoomControls c;
    if (Me.UserType == 1) {
        c.MesWeiboVisible = c.CmdWeiboVisible = c.ItemVisible = c.GoodsTypeVisible = false;
    } else if (Me.UserType == 2 || Me.UserType == 4 || IsStaffAdmin(Me.UserType)) {
        c.MesWeiboTicked = true;
        c.ItemIndex = 3;
    }
    if (Me.UserType == 4) {
        c.ItemVisible = c.GoodsTypeVisible = false;
        c.ItemIndex = 0;
    }
    if (Me.EnumModule.split(u',').contains(QStringLiteral("80")))
        c.TradeModelVisible = c.TradeModelTicked = true;
    return c;
}

void ApplyUpdateControl(TRoomControls& c, const TMeInfo& Me, int AUserType,
                        const QString& ACreateUser, const QString& AssistantList) {
    if (AUserType == 1) {
        c.Reader = true;
        c.HistoryPageVisible = true;
        c.MusicVisible = false;
    } else if (AUserType == 2 && SameUser(Me.UserId, ACreateUser)) {
        c.MusicReady = true;
        c.MusicVisible = false;
        c.MesWeiboVisible = c.CmdWeiboVisible = true;
        c.HistoryPageVisible = false;
        if (Me.HasWeiboToken)
            c.CmdWeiboTicked = true;
    } else if (AUserType == 2 || AUserType == 4) {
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
        if (Me.UserType == 2 || Me.UserType == 4)
            m.ViewAssistant = false;
        m.ViewBackList = true;
        return m;
    }
    const bool self = SameUser(Selected->UserId, Me.UserId);
    const int type = Selected->UserType;
    m.SetAssistant =
        !self && (type == 2 || type == 4) && !InBarList(AssistantList, Selected->UserId);
    m.Kick = !self && (type == 1 || type == 2 || type == 4);
    if (Me.UserType == 2 || IsStaffAdmin(Me.UserType))
        m.ViewBackList = m.ViewAssistant = true;
    return m;
}

QString RoomMessageName(const TMeInfo& Me, const TBaseInfoItem& Item, bool Alone,
                        const QString& ToName) {
    if (!Alone)
        return Item.FromNickName;
    if (IsStaffAdmin(Me.UserType))
        return Item.FromNickName + QStringLiteral("对") + ToName + QStringLiteral("说");
    QString name = Item.FromNickName;
    if (Item.FromUserType == 3)
        name = QStringLiteral("管理员");
    else if (Item.FromUserType == 99)
        name = QStringLiteral("系统");
    if (SameUser(Item.FromUser, Me.UserId))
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
        return QString();
    }
}

QString RoomHintHtml(const QString& Text) {
    return QStringLiteral("<DIV style=\"line-height:100%;padding-left:10px; padding-bottom:0px;"
                          "padding-top:6px;;font-family:宋体;color:#FF0000;font-size:12pt;"
                          "text-decoration:\">") +
           Text.toHtmlEscaped() + QStringLiteral("</DIV>");
}
