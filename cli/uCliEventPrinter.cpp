#include "uCliEventPrinter.h"

#include "link/uKestAppClient.h"
#include "uCliRecordJson.h"

#include <QJsonValue>
#include <array>
#include <memory>

namespace cli {
namespace {

QJsonValue ToValue(const QString& v) {
    return v;
}
QJsonValue ToValue(int v) {
    return v;
}
QJsonValue ToValue(bool v) {
    return v;
}
// Plain QString, int and bool arguments prefer the overloads above; other types land here and need
// a ToJson overload to compile.
template <typename R> QJsonValue ToValue(const R& Record) {
    return ToJson(Record);
}
// A null record keeps its key and prints as null, so readers can count on the key being there.
template <typename R> QJsonValue ToValue(R* Record) {
    return Record ? QJsonValue(ToJson(*Record)) : QJsonValue(QJsonValue::Null);
}
// Only borrows the record; ownership stays with the callback's argument.
template <typename R> QJsonValue ToValue(const std::unique_ptr<R>& Record) {
    return ToValue(Record.get());
}

// Give exactly one key per argument after the sender: extra keys do not compile, but missing ones
// become null pointers. Name and keys are stored as bare pointers, so pass string literals.
template <typename... A>
void Bind(std::function<void(QObject*, A...)>& Event, const char* Name,
          std::array<const char*, sizeof...(A)> Keys, const TEmit& Emit) {
    Event = [Name, Keys, Emit](QObject*, A... Args) {
        QJsonObject o{{QStringLiteral("event"), QLatin1String(Name)}};
        // The comma fold runs left to right, so i pairs keys with arguments in order: for
        // OnDeleteRoom 0 is UserID, 1 IsOk, 2 RoomID. QJsonObject sorts its keys, so the printed
        // order differs.
        size_t i = 0;
        ((o.insert(QLatin1String(Keys[i++]), ToValue(Args))), ...);
        Emit(o);
    };
}

} // namespace

void BindEvents(TKestAppClient& c, const TEmit& Emit) {
    Bind(c.OnCreateRoom, "OnCreateRoom", {"RoomItem", "ErrorInfo"}, Emit);
    Bind(c.OnAddRoomItem, "OnAddRoomItem", {"RoomItem"}, Emit);
    Bind(c.OnDeleteRoom, "OnDeleteRoom", {"UserID", "IsOk", "RoomID"}, Emit);
    Bind(c.OnEnterRoom, "OnEnterRoom", {"UserInfo", "RoomItem", "IsOk", "Info"}, Emit);
    Bind(c.OnRecNotice, "OnRecNotice", {"RoomID", "NoticeType", "Content"}, Emit);
    Bind(c.OnRecCmd, "OnRecCmd", {"OrderItem"}, Emit);
    Bind(c.OnRecMes, "OnRecMes", {"MessageItem"}, Emit);
    Bind(c.OnConnect, "OnConnect", {"IsOk"}, Emit);
    Bind(c.OnAddRoomUserItem, "OnAddRoomUserItem", {"RoomID", "IsOk", "UserInfoList"}, Emit);
    Bind(c.OnExitRoom, "OnExitRoom", {"RoomID", "UserType", "UserCount", "UserID", "NickName"},
         Emit);
    Bind(c.OnEditRoom, "OnEditRoom", {"RoomItem", "ErrorInfo"}, Emit);
    Bind(c.OnChageBackList, "OnChageBackList", {"RoomID", "BackList", "DeptId"}, Emit);
    Bind(c.OnChageAssistant, "OnChageAssistant", {"RoomID", "Assistant", "DeptId"}, Emit);
    Bind(c.OnSetAssistant, "OnSetAssistant", {"RoomID", "UserID", "DeptId"}, Emit);
    Bind(c.OnKickUser, "OnKickUser", {"RoomID", "UserID", "DeptId"}, Emit);
    Bind(c.OnDisConnect, "OnDisConnect", {}, Emit);
    Bind(c.OnImageUploadEnd, "OnImageUploadEnd", {"RoomID", "MD5"}, Emit);
    Bind(c.OnLogin, "OnLogin", {"errorid"}, Emit);
    Bind(c.OnImFriendList, "OnImFriendList", {"FriendList"}, Emit);
    Bind(c.OnRecPhoneMes, "OnRecPhoneMes", {"PhoneMesItem"}, Emit);
    Bind(c.OnRecImSendMes, "OnRecImSendMes", {"MessageItem"}, Emit);
    Bind(c.OnIMImageUploadEnd, "OnIMImageUploadEnd", {"FromUserID", "ToUserID", "MD5FileName"},
         Emit);
    Bind(c.OnUserState, "OnUserState", {"UserType", "UserID", "NickName", "IsOnline"}, Emit);
    Bind(c.OnPhoneSendMes, "OnPhoneSendMes", {"PhoneMesItem"}, Emit);
    Bind(c.OnDisConnectUser, "OnDisConnectUser", {"reason"}, Emit);
    Bind(c.OnHeartbeat, "OnHeartbeat", {"IsConnect"}, Emit);
    Bind(c.OnFileUpEnd, "OnFileUpEnd", {"ID"}, Emit);
    Bind(c.OnAddFileShare, "OnAddFileShare", {"IsOk", "ID"}, Emit);
    Bind(c.OnGetFileList, "OnGetFileList", {"IsOk", "FileList"}, Emit);
    Bind(c.OnEditFileShare, "OnEditFileShare", {"IsOk", "FileInfo"}, Emit);
    Bind(c.OnDelFileShare, "OnDelFileShare", {"IsOk", "ID"}, Emit);
    Bind(c.OnShareFileLink, "OnShareFileLink", {"IsOk", "ID", "URL", "ErrorInfo"}, Emit);
    Bind(c.OnDecreaseCmsCount, "OnDecreaseCmsCount", {}, Emit);
    Bind(c.OnAddUserToImUserList, "OnAddUserToImUserList", {"UserInfo"}, Emit);
    Bind(c.OnMusicPlay, "OnMusicPlay", {"MusicItem"}, Emit);
    Bind(c.OnMusicPositon, "OnMusicPositon", {"MusicItem"}, Emit);
    Bind(c.OnWeiboPost, "OnWeiboPost", {"RequestID", "Account", "IsOk"}, Emit);
    // The page names the temporary token: no token is ever printed.
    c.OnWeiboAuth = [Emit](QObject*, const QString& Step, bool IsOk, const QString&,
                           const QString&) {
        Emit(QJsonObject{{QStringLiteral("event"), QStringLiteral("OnWeiboAuth")},
                         {QStringLiteral("Step"), Step},
                         {QStringLiteral("IsOk"), IsOk}});
    };
    c.ShowMessageHook = [Emit](const QString& Text, const QString&) {
        Emit(QJsonObject{{QStringLiteral("event"), QStringLiteral("message")},
                         {QStringLiteral("text"), Text}});
    };
}

} // namespace cli
