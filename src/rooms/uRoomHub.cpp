/*
 * Connects the application client's room events to the room list and the open room windows. Each
 * event is forwarded to a Do handler, which updates FRooms, finds the room's window through
 * FindRoomForm and changes its state or writes a line to it. FChatRoomList, FPasswords and
 * FEnterAgain carry a room through its life: Enter opens the window and keeps the password,
 * ExitChatForm drops both, and a lost link moves the password to FEnterAgain until DoAddRoomItem
 * sees the room again. Closing a window doesn't tell the server, so callers that leave a room also
 * call FClient.ExitRoom.
 */
#include "rooms/uRoomHub.h"

#include "link/uTransferNames.h"
#include "link/uUserRights.h"
#include "link/uWireJson.h"
#include "render/uClientFuns.h"
#include "render/uDataManage.h"
#include "render/uRoomMessageHtml.h"
#include "rooms/uChatRoomState.h"
#include "rooms/uRoomRules.h"
#include "rooms/uRoomView.h"
#include "shell/uPathInfo.h"
#include "tools/uMusicPlay.h"

TRoomHub::TRoomHub(TKestAppClient& Client, TDataManage& Store)
    : FClient(Client)
    , FStore(Store) {
    // From here on the client's events reach this object; the window hooks are still empty then,
    // which is why the code tests each hook before calling it.
    Wire();
}

TRoomHub::~TRoomHub() {
    // The handlers capture `this`, so they have to be gone before the members are destroyed.
    Unwire();
}

void TRoomHub::Wire() {
    // Each event holds one handler, so these assignments replace whatever was set before. The
    // lambdas drop the sender and pass the rest on; a handler added here needs its reset in
    // Unwire.
    TKestAppClient& c = FClient;
    c.OnConnect = [this](QObject*, bool IsOk) { DoConnect(IsOk); };
    c.OnEditRoom = [this](QObject*, const TRoomItem* RoomItem, const QString& ErrorInfo) {
        DoEditRoom(RoomItem, ErrorInfo);
    };
    // The record arrives with its ownership and is moved on, ending up in the row of FRooms.
    c.OnAddRoomItem = [this](QObject*, std::unique_ptr<TRoomItem> RoomItem) {
        DoAddRoomItem(std::move(RoomItem));
    };
    c.OnDeleteRoom = [this](QObject*, const QString& UserID, bool IsOk, int RoomID) {
        DoDeleteRoom(UserID, IsOk, RoomID);
    };
    c.OnEnterRoom = [this](QObject*, std::unique_ptr<TMeInfo> UserInfo, const TRoomItem& RoomItem,
                           bool IsOk, const QString& Info) {
        DoEnterRoom(std::move(UserInfo), RoomItem, IsOk, Info);
    };
    c.OnExitRoom = [this](QObject*, int RoomID, int UserType, int UserCount, const QString& UserID,
                          const QString& NickName) {
        DoExitRoom(RoomID, UserType, UserCount, UserID, NickName);
    };
    c.OnRecCmd = [this](QObject*, const TOrderItem& Item) { DoRecCmd(Item); };
    c.OnRecMes = [this](QObject*, const TMessageItem& Item) { DoRecMes(Item); };
    c.OnAddRoomUserItem = [this](QObject*, int RoomID, bool IsOk, const QString& List) {
        DoAddRoomUserItem(RoomID, IsOk, List);
    };
    c.OnKickUser = [this](QObject*, int RoomID, const QString& UserID, const QString& DeptId) {
        DoKickUser(RoomID, UserID, DeptId);
    };
    c.OnSetAssistant = [this](QObject*, int RoomID, const QString& UserID, const QString& DeptId) {
        DoSetAssistant(RoomID, UserID, DeptId);
    };
    c.OnChageBackList = [this](QObject*, int RoomID, const QString& List, const QString& DeptId) {
        DoChageBackList(RoomID, List, DeptId);
    };
    c.OnChageAssistant = [this](QObject*, int RoomID, const QString& List, const QString& DeptId) {
        DoChageAssistant(RoomID, List, DeptId);
    };
    c.OnImageUploadEnd = [this](QObject*, int RoomID, const QString& MD5) {
        DoImageUploadEnd(RoomID, MD5);
    };
    c.OnMusicPlay = [this](QObject*, const TMusicItem& Item) { DoMusicPlay(Item); };
    c.OnMusicPositon = [this](QObject*, const TMusicItem& Item) { DoMusicPositon(Item); };
}

void TRoomHub::Unwire() {
    TKestAppClient& c = FClient;
    c.OnConnect = nullptr;
    c.OnEditRoom = nullptr;
    c.OnAddRoomItem = nullptr;
    c.OnDeleteRoom = nullptr;
    c.OnEnterRoom = nullptr;
    c.OnExitRoom = nullptr;
    c.OnRecCmd = nullptr;
    c.OnRecMes = nullptr;
    c.OnAddRoomUserItem = nullptr;
    c.OnKickUser = nullptr;
    c.OnSetAssistant = nullptr;
    c.OnChageBackList = nullptr;
    c.OnChageAssistant = nullptr;
    c.OnImageUploadEnd = nullptr;
    c.OnMusicPlay = nullptr;
    c.OnMusicPositon = nullptr;
}

bool TRoomHub::IsMe(const QString& UserID) const {
    // Identities are compared through SameId, not with ==, wherever the hub asks whether a user is
    // the one logged in.
    return SameId(UserID, FClient.MeInfo.UserId);
}

void TRoomHub::ShowBox(const QString& Text, const QString& Title, TMsgIcon Icon) const {
    // The answer of the box is dropped, so this suits plain messages; AskDeleteRoom calls the hook
    // itself because it needs the answer.
    if (MessageBox)
        MessageBox(Text, Title, Icon);
}

void TRoomHub::Hint(const QString& Title, const QString& Text) const {
    // The popup takes HTML, so the text is converted for it; the message box used as fallback gets
    // the plain text.
    if (ShowHintNotice)
        ShowHintNotice(Title, RoomHintHtml(Text));
    else
        ShowBox(Text, Title, TMsgIcon::Information);
}

// --- open room windows ---

TRoomView* TRoomHub::ShowNewChatRoom(const TRoomItem& RoomItem) {
    // A room has at most one window. For an open room its tab comes to the front and null is
    // returned, which tells Enter not to send another request.
    if (TRoomView* open = FindRoomForm(RoomItem.RoomID)) {
        if (ActivateRoomTab)
            ActivateRoomTab(open);
        return nullptr;
    }
    TRoomView* view = CreateRoomView ? CreateRoomView(RoomItem) : nullptr;
    if (!view)
        return nullptr;
    // The controls stay off until the server accepts the entry; DoEnterRoom switches them on when
    // the user's own entry arrives.
    view->EnableAllControl(false);
    view->UpdateControl(FClient.MeInfo.UserType, RoomItem.CreateUser);
    view->SetRoomItem(RoomItem);
    // The window joins the list after its fields are set, so FindRoomForm can't return one that is
    // half prepared.
    QMutexLocker lock(&FRoomLock);
    FChatRoomList.append(view);
    return view;
}

TRoomView* TRoomHub::FindRoomForm(int RoomID) const {
    // The lock is recursive because ExitChatForm calls this while holding it. It guards the list,
    // not the window: the returned pointer is good until ExitChatForm hands that window to
    // DestroyRoomView.
    QMutexLocker lock(&FRoomLock);
    for (auto it = FChatRoomList.crbegin(); it != FChatRoomList.crend(); ++it) {
        if ((*it)->State().RoomID == RoomID)
            return *it;
    }
    return nullptr;
}

QList<TRoomView*> TRoomHub::OpenRooms() const {
    QMutexLocker lock(&FRoomLock);
    // The caller gets a copy of the list and can walk it while rooms close, but the pointers in it
    // don't keep the windows alive.
    return FChatRoomList;
}

void TRoomHub::ExitChatForm(int RoomID) {
    QMutexLocker lock(&FRoomLock);
    TRoomView* view = FindRoomForm(RoomID);
    // The password goes even when no window is found, so none outlives its room.
    // DoEventOnDisConnect therefore has to copy it before calling this.
    FPasswords.remove(RoomID);
    if (!view)
        return;
    // Removed from the list before the hook destroys it, so a lookup made during the closing no
    // longer finds the dying window.
    FChatRoomList.removeOne(view);
    if (DestroyRoomView)
        DestroyRoomView(view);
}

// --- the user's actions ---

void TRoomHub::Enter(const TRoomItem& RoomItem, const QString& Password) {
    // The window has to exist before the request goes out, as the answer is routed to it by room
    // id. Null means the room is already open or no window could be made, and then nothing is
    // sent.
    if (!ShowNewChatRoom(RoomItem))
        return;
    FPasswords[RoomItem.RoomID] = Password;
    FClient.EnterRoom(RoomItem.Deptid, RoomItem.RoomID, RoomItem.CreateUser, Password);
}

void TRoomHub::EnterRoom(int Row) {
    const TRoomItem* room = FRooms.Item(Row);
    if (!room)
        return;
    // Checked before the entry rule, so going back to an open room neither asks for the password
    // nor looks at the blacklist.
    if (TRoomView* open = FindRoomForm(room->RoomID)) {
        if (ActivateRoomTab)
            ActivateRoomTab(open);
        return;
    }
    QString password;
    switch (EnterRule(FClient.MeInfo, *room)) {
    case TEnterRule::Blacklisted:
        ShowBox(QStringLiteral("您已经被加入该直播间的黑名单了！"), QStringLiteral("提示"),
                TMsgIcon::Error);
        return;
    case TEnterRule::AskPassword:
        // Without the hook, or when the user cancels, the entry ends here and no window is made.
        if (!AskRoomPassword || !AskRoomPassword(password))
            return;
        break;
    case TEnterRule::WithoutPassword:
        break;
    case TEnterRule::Nothing:
        return;
    }
    // The prompt ran a nested loop: the row may have gone meanwhile.
    room = FRooms.Item(Row);
    if (room)
        Enter(*room, password);
}

void TRoomHub::LeaveRoom(int RoomID) {
    QString creator;
    QString dept;
    // Creator and department are read before ExitChatForm, which destroys the window holding them.
    // With no open window both go to the server empty.
    if (TRoomView* view = FindRoomForm(RoomID)) {
        creator = view->State().CreateUser;
        dept = view->State().Roomdeptid;
    }
    ExitChatForm(RoomID);
    FClient.ExitRoom(RoomID, creator, dept);
}

void TRoomHub::AskDeleteRoom(int Row) {
    const TRoomItem* room = FRooms.Item(Row);
    if (!room || !MessageBox)
        return;
    // Copied before the question is shown, because the row can vanish while the box is open. The
    // row itself stays until the server's answer reaches DoDeleteRoom.
    const int roomId = room->RoomID;
    const QString creator = room->CreateUser;
    if (MessageBox(QStringLiteral("确定要删除直播间[") + room->RoomName + QStringLiteral("]吗？"),
                   QStringLiteral("提示"), TMsgIcon::Question))
        FClient.DeleteRoom(roomId, creator);
}

// --- lines of a room ---

QString ZhiLinBlockHtml(const TBaseInfoItem& Rendered) {
    // The third argument is where chat messages pass the sender's name; an instruction leaves it
    // empty.
    return BuildMessageHtml(Rendered.FromUserType, Rendered.FromUserIBTeach, QString(),
                            Rendered.CreateDate, Rendered.Content, Rendered.FontString);
}

void TRoomHub::ChatRoomAddInfo(TInfoType InfoType, const TBaseInfoItem& InfoItem) {
    // Lines for a room without an open window are dropped here; storing them is up to DoRecMes and
    // DoRecCmd, which do it whether or not a window is open.
    TRoomView* view = FindRoomForm(InfoItem.RoomID);
    if (!view)
        return;
    const TMeInfo& me = FClient.MeInfo;
    switch (InfoType) {
    case IT_PubMes:
    case IT_AloneMes: {
        const bool alone = InfoType == IT_AloneMes;
        // The recipient's nickname comes from the window's own user list, so the name can be built
        // for a message addressed to someone.
        const QString name =
            RoomMessageName(me, InfoItem, alone, view->State().FindNickName(InfoItem.ToUser));
        view->WriteStrToWeb(
            InfoType, BuildMessageHtml(InfoItem.FromUserType, InfoItem.FromUserIBTeach, name,
                                       InfoItem.CreateDate, InfoItem.Content, InfoItem.FontString));
        break;
    }
    case IT_ZhiLin:
        view->WriteStrToWeb(IT_ZhiLin, ZhiLinBlockHtml(InfoItem));
        break;
    case IT_Notice:
        view->WriteStrToWeb(IT_Notice, InfoItem.Content);
        break;
    case IT_UserLogin:
        if (InfoItem.FromUserType == usertype::Expert) {
            const TRoomItem* row = FRooms.Find(InfoItem.RoomID);
            if (row && row->CreateUser == InfoItem.FromUser)
                FRooms.SetRoomCreatorOnline(InfoItem.RoomID, true);
        }
        view->WriteStrToWeb(
            IT_UserLogin,
            BuildSystemLineHtml(QStringLiteral("【系统消息】"),
                                InfoItem.FromNickName +
                                    QStringLiteral("进来了！大家热烈欢迎他的到来吧！")));
        break;
    case IT_UserLogout:
        break;
    }
    // Sound and flashing are for messages and instructions of other users. Logins and notices stay
    // quiet, and a history line may flash the tab but plays no sound.
    const bool news = InfoType == IT_PubMes || InfoType == IT_AloneMes || InfoType == IT_ZhiLin;
    if (!news || IsMe(InfoItem.FromUser))
        return;
    // The sound's path makes its folder: looked up only when it plays.
    if (!InfoItem.IsHistory && IsRoomSoundOn && IsRoomSoundOn())
        PlaySoundFile(RoomSoundFile(InfoType));
    if (FlashRoomTab)
        FlashRoomTab(view);
}

void TRoomHub::DoRecMes(const TMessageItem& MessageItem) {
    // One message gives two forms of HTML: Display goes to the window, Stored to the local store.
    // The item is copied because its content is swapped between the two.
    const TRoomMessageHtml html = RoomMessageHtml(MessageItem, FClient.ImageWebRoot);
    TMessageItem item = MessageItem;
    item.Content = html.Display;
    ChatRoomAddInfo(item.IsAlone ? IT_AloneMes : IT_PubMes, item);
    // History lines are shown but not saved, so replaying them adds no second record.
    if (item.IsHistory)
        return;
    item.Content = html.Stored;
    FStore.SaveRoomMessage(item);
}

void TRoomHub::DoRecCmd(const TOrderItem& OrderItem) {
    const TSanitizedHtml received = RenderReceivedMessage(OrderItem.Content);
    TOrderItem item = OrderItem;
    // A live instruction is stored before it is shown, and stored even if its room isn't open. The
    // trade model opens for it when the hidden text isn't blank and the room's window is linked to
    // it.
    if (!item.IsHistory) {
        item.Content = received.Stored;
        FStore.SaveRoomOrder(item);
        TRoomView* view = FindRoomForm(item.RoomID);
        if (view && !item.HideString.trimmed().isEmpty() && view->TradeModelLinked() && ShowCmdStr)
            ShowCmdStr(item.HideString, view->Caption());
    }
    item.Content = received.Shown;
    ChatRoomAddInfo(IT_ZhiLin, item);
    // Announced after the line was written, for live instructions of others in an open room. The
    // item carries the shown HTML by now, not the stored form.
    if (!item.IsHistory && !IsMe(item.FromUser) && FindRoomForm(item.RoomID) &&
        OnInstructionArrived)
        OnInstructionArrived(item, item.Content);
}

void TRoomHub::DoImageUploadEnd(int RoomID, const QString& MD5) {
    if (TRoomView* view = FindRoomForm(RoomID))
        view->LoadCustomImage(MD5);
}

void TRoomHub::DoMusicPlay(const TMusicItem& MusicItem) {
    TRoomView* view = FindRoomForm(MusicItem.RoomID);
    // Both the window and the player may be missing; without either one the command is ignored.
    if (TMusicPlay* player = MusicPlayOf(FClient); view && player)
        view->State().Follow(*player, PathInfo().MusicPath(), MusicItem);
}

void TRoomHub::DoMusicPositon(const TMusicItem& MusicItem) {
    TRoomView* view = FindRoomForm(MusicItem.RoomID);
    if (TMusicPlay* player = MusicPlayOf(FClient); view && player)
        view->State().Join(*player, PathInfo().MusicPath(), MusicItem);
}

// --- the list ---

void TRoomHub::DoConnect(bool IsOk) {
    if (!IsOk)
        return;
    // A successful login starts from an empty list, which DoAddRoomItem fills again. FEnterAgain
    // is left alone, since the rooms to enter again are still waiting in it.
    FRooms.Clear();
    const int type = FClient.MeInfo.UserType;
    // An empty optional means this user type has no say, and the menu stays as it is.
    if (const std::optional<bool> visible = AdminMenuVisible(type); visible && SetAdminMenuVisible)
        SetAdminMenuVisible(*visible);
    // A system administrator belongs to no department.
    if (type == usertype::Admin)
        FClient.MeInfo.Deptid.clear();
}

void TRoomHub::DoAddRoomItem(std::unique_ptr<TRoomItem> RoomItem) {
    if (!RoomItem)
        return;
    // Read before the move, after which RoomItem is null.
    const int roomId = RoomItem->RoomID;
    FRooms.Add(std::move(RoomItem));
    const auto again = FEnterAgain.find(roomId);
    if (again == FEnterAgain.end())
        return;
    // Password copied and entry erased before entering: erasing ends the iterator, and a second
    // record with the same id must not trigger another entry. If room 12 was open at the drop, its
    // first announcement enters it and a duplicate just adds a row.
    const QString password = again.value();
    FEnterAgain.erase(again);
    if (const TRoomItem* room = FRooms.Find(roomId))
        Enter(*room, password);
}

void TRoomHub::DoEditRoom(const TRoomItem* RoomItem, const QString& ErrorInfo) {
    // A null record is how a failed edit arrives, with the reason in ErrorInfo.
    if (!RoomItem) {
        ShowBox(ErrorInfo, QStringLiteral("错误"), TMsgIcon::Error);
        return;
    }
    FRooms.UpdateRoomListItem(*RoomItem);
    if (SetRoomTabCaption)
        SetRoomTabCaption(RoomItem->RoomID, RoomItem->RoomName);
}

void TRoomHub::DoDeleteRoom(const QString& UserID, bool IsOk, int RoomID) {
    if (!IsOk) {
        ShowBox(QStringLiteral("删除房间失败了！"), QStringLiteral("提示"), TMsgIcon::Error);
        return;
    }
    QString dept;
    QString creator;
    // Take hands the record over and it dies at the end of this block, so the two values that
    // ExitRoom needs are copied out.
    if (std::unique_ptr<TRoomItem> row = FRooms.Take(FRooms.FindRow(RoomID))) {
        dept = row->Deptid;
        creator = row->CreateUser;
    }
    // Otherwise a room deleted while waiting to be entered again would keep its entry and
    // password.
    FEnterAgain.remove(RoomID);
    ExitChatForm(RoomID);
    FClient.ExitRoom(RoomID, creator, dept);
    if (IsMe(UserID))
        ShowBox(QStringLiteral("删除房间成功！"), QStringLiteral("提示"), TMsgIcon::Information);
}

// --- presence ---

void TRoomHub::UpdateRoomUser(int RoomID, bool Remove, std::unique_ptr<TMeInfo> UserInfo,
                              const QString& UserID) {
    // With no open window, UserInfo is simply freed on return. Removing uses UserID and adding
    // uses UserInfo; the other argument is unused.
    TRoomView* view = FindRoomForm(RoomID);
    if (!view)
        return;
    if (Remove)
        view->State().DeleteUserItem(UserID);
    else
        view->State().AddUserItem(std::move(UserInfo));
}

void TRoomHub::DoEnterRoom(std::unique_ptr<TMeInfo> UserInfo, const TRoomItem& RoomItem, bool IsOk,
                           const QString& Info) {
    if (!IsOk || !UserInfo) {
        // A refused entry closes the window that Enter opened in advance, and its password goes
        // with it.
        ExitChatForm(RoomItem.RoomID);
        ShowBox(Info, QStringLiteral("系统提示"), TMsgIcon::Error);
        return;
    }
    const int roomId = RoomItem.RoomID;
    FRooms.RefreashRoomUserCount(roomId, RoomItem.UserCount);
    if (UserInfo->UserType == usertype::Expert && SameId(UserInfo->UserId, RoomItem.CreateUser))
        FRooms.SetRoomCreatorOnline(roomId, true);
    // Filled before UserInfo is moved into UpdateRoomUser below; the login line still needs these
    // values afterwards.
    THintInfoItem hint;
    hint.RoomID = roomId;
    hint.FromUserType = UserInfo->UserType;
    hint.FromUser = UserInfo->UserId;
    hint.FromNickName = UserInfo->NickName;
    if (IsMe(UserInfo->UserId)) {
        if (TRoomView* view = FindRoomForm(roomId))
            view->EnableAllControl(true);
    } else {
        // The id is kept because UserInfo is null after the move.
        const QString newcomer = UserInfo->UserId;
        UpdateRoomUser(roomId, false, std::move(UserInfo), QString());
        const TMeInfo& me = FClient.MeInfo;
        // The room's creator, with the room open, sends the newcomer the music position;
        // DoMusicPositon handles such a message on the receiving side.
        if (me.UserType == usertype::Expert && me.UserId == RoomItem.CreateUser &&
            FindRoomForm(roomId))
            FClient.SendMusicPositon(roomId, newcomer);
    }
    ChatRoomAddInfo(IT_UserLogin, hint);
    // The same item is reused for the notice, so the notice pane gets the room's notice after each
    // accepted entry, not just the user's own.
    hint.Content = RoomItem.Notice;
    ChatRoomAddInfo(IT_Notice, hint);
}

void TRoomHub::DoExitRoom(int RoomID, int UserType, int UserCount, const QString& UserID,
                          const QString& NickName) {
    FRooms.RefreashRoomUserCount(RoomID, UserCount);
    const TRoomItem* row = FRooms.Find(RoomID);
    // When the creator leaves, the room shows as offline and the music stops, since it follows the
    // creator's commands. The row may be missing, so it is tested before its creator is compared.
    if (UserType == usertype::Expert && row && UserID == row->CreateUser) {
        FRooms.SetRoomCreatorOnline(RoomID, false);
        TRoomView* view = FindRoomForm(RoomID);
        TMusicPlay* player = MusicPlayOf(FClient);
        if (view && player)
            view->State().Stop(*player);
    }
    THintInfoItem hint;
    hint.RoomID = RoomID;
    hint.FromUserType = UserType;
    hint.FromUser = UserID;
    hint.FromNickName = NickName;
    ChatRoomAddInfo(IT_UserLogout, hint);
    // The user is removed after the logout line has been handled, so that step still sees the full
    // user list.
    UpdateRoomUser(RoomID, true, nullptr, UserID);
}

void TRoomHub::DoAddRoomUserItem(int RoomID, bool IsOk, const QString& UserInfoList) {
    if (!IsOk)
        return;
    if (TRoomView* view = FindRoomForm(RoomID))
        view->State().SetUserInfoList(UserInfoList);
}

// --- rights ---

void TRoomHub::DoKickUser(int RoomID, const QString& UserID, const QString&) {
    TRoomItem* row = FRooms.Find(RoomID);
    // UserID comes with its closing bar, so appending keeps the list's form: "|3|" plus "7|" gives
    // "|3|7|". Row and window each hold their own list, and both are changed.
    if (row)
        row->BackList += UserID;
    TRoomView* view = FindRoomForm(RoomID);
    if (view)
        view->State().BackList += UserID;
    // The bar is added to the own id to match the form received; a bare comparison would miss the
    // user being removed.
    if (!SameId(UserID, FClient.MeInfo.UserId + QLatin1Char('|')))
        return;
    // The caption is taken while the window still exists; without one the name comes from the
    // list.
    const QString name = view ? view->Caption() : FRooms.RoomIDToRoomName(RoomID);
    Hint(QStringLiteral("警告"),
         QStringLiteral("您被请出了直播间【") + name + QStringLiteral("】！"));
    ExitChatForm(RoomID);
    // Looked up afresh, because the hint and the closing ran hooks during which the row may have
    // changed or gone.
    row = FRooms.Find(RoomID);
    FClient.ExitRoom(RoomID, row ? row->CreateUser : QString(), row ? row->Deptid : QString());
}

void TRoomHub::DoSetAssistant(int RoomID, const QString& UserID, const QString&) {
    if (TRoomItem* row = FRooms.Find(RoomID))
        row->AssistantList += UserID;
    TRoomView* view = FindRoomForm(RoomID);
    // The user's own window keeps its old assistant list, as the new rights apply after entering
    // again; the hint says so when the room is open.
    if (SameId(UserID, FClient.MeInfo.UserId + QLatin1Char('|'))) {
        if (view)
            Hint(QStringLiteral("温馨提醒"),
                 QStringLiteral("您已经成为直播间【") + view->Caption() +
                     QStringLiteral("】的助理了！重新进入该直播间即可使用助理权限！"));
        else
            Hint(QStringLiteral("温馨提醒"), QStringLiteral("您已经成为直播间【") +
                                                 FRooms.RoomIDToRoomName(RoomID) +
                                                 QStringLiteral("】的助理了！"));
        return;
    }
    if (view)
        view->State().SetAssistantList(view->State().AssistantList() + UserID);
}

void TRoomHub::DoChageBackList(int RoomID, const QString& BackList, const QString&) {
    // Here the whole list arrives and replaces the old one, unlike DoKickUser, which appends a
    // single id.
    if (TRoomItem* row = FRooms.Find(RoomID))
        row->BackList = BackList;
    if (TRoomView* view = FindRoomForm(RoomID))
        view->State().BackList = BackList;
}

void TRoomHub::DoChageAssistant(int RoomID, const QString& Assistant, const QString&) {
    if (TRoomItem* row = FRooms.Find(RoomID))
        row->AssistantList = Assistant;
    // Set through the state's setter, as in DoSetAssistant, while the blacklist is a plain field.
    if (TRoomView* view = FindRoomForm(RoomID))
        view->State().SetAssistantList(Assistant);
}

// --- ending ---

void TRoomHub::ExitAllRooms() {
    QMutexLocker lock(&FRoomLock);
    for (auto it = FChatRoomList.crbegin(); it != FChatRoomList.crend(); ++it) {
        TRoomView* view = *it;
        // Settings are saved while the window still exists. The windows are neither closed nor
        // taken off the list here, so walking the list directly is fine.
        view->SaveRoomConfig();
        const TChatRoomState& s = view->State();
        FClient.ExitRoom(s.RoomID, s.CreateUser, s.Roomdeptid);
    }
}

void TRoomHub::DoEventOnFree() {
    // On closing, no room may remain marked for entering again.
    FEnterAgain.clear();
    ExitAllRooms();
    FRooms.Clear();
}

void TRoomHub::DoEventOnDisConnect() {
    QMutexLocker lock(&FRoomLock);
    // Walks a copy, because ExitChatForm removes windows from FChatRoomList during the loop.
    const QList<TRoomView*> open = FChatRoomList;
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        const int roomId = (*it)->State().RoomID;
        // Must come before ExitChatForm, which erases the password. A room without a stored one is
        // noted with an empty password and is still entered again. No ExitRoom is sent, as the
        // link is gone.
        FEnterAgain[roomId] = FPasswords.value(roomId);
        ExitChatForm(roomId);
    }
    FRooms.Clear();
}
