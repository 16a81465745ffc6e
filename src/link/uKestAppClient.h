#pragma once

// The one application-level client of the chat server. Request methods turn calls into packets;
// the receive dispatcher turns packets into state updates and events. Events are public
// std::function members; "has a handler" means the member is set. Everything runs on the thread
// that owns the client (the user-interface thread).

#include "link/DataUnit.h"
#include "link/uMusicPlayState.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class TKestClient;

// Kind of line added to a room's display.
enum TInfoType { IT_PubMes, IT_AloneMes, IT_ZhiLin, IT_Notice, IT_UserLogin, IT_UserLogout };

class TKestAppClient : public QObject {
    Q_OBJECT
public:
    // Records passed as std::unique_ptr are kept by the handler; records passed by reference or
    // const pointer live exactly for the call; the TMeInfo* of OnAddUserToImUserList belongs to
    // the contact list.
    using TOnCreateRoom = std::function<void(QObject* Sender, std::unique_ptr<TRoomItem> RoomItem,
                                             const QString& ErrorInfo)>;
    using TOnAddRoomItem =
        std::function<void(QObject* Sender, std::unique_ptr<TRoomItem> RoomItem)>;
    using TOnDeleteRoom =
        std::function<void(QObject* Sender, const QString& UserID, bool IsOk, int RoomID)>;
    using TOnEnterRoom =
        std::function<void(QObject* Sender, std::unique_ptr<TMeInfo> UserInfo,
                           const TRoomItem& RoomItem, bool IsOk, const QString& Info)>;
    using TOnRecNotice =
        std::function<void(QObject* Sender, int RoomID, int NoticeType, const QString& Content)>;
    using TOnRecCmd = std::function<void(QObject* Sender, const TOrderItem& OrderItem)>;
    using TOnRecMes = std::function<void(QObject* Sender, const TMessageItem& MessageItem)>;
    using TOnConnect = std::function<void(QObject* Sender, bool IsOk)>;
    using TOnAddRoomUserItem =
        std::function<void(QObject* Sender, int RoomID, bool IsOk, const QString& UserInfoList)>;
    using TOnExitRoom = std::function<void(QObject* Sender, int RoomID, int UserType, int UserCount,
                                           const QString& UserID, const QString& NickName)>;
    using TOnEditRoom =
        std::function<void(QObject* Sender, const TRoomItem* RoomItem, const QString& ErrorInfo)>;
    using TOnChageBackList = std::function<void(QObject* Sender, int RoomID,
                                                const QString& BackList, const QString& DeptId)>;
    using TOnChageAssistant = std::function<void(QObject* Sender, int RoomID,
                                                 const QString& Assistant, const QString& DeptId)>;
    using TOnSetAssistant = std::function<void(QObject* Sender, int RoomID, const QString& UserID,
                                               const QString& DeptId)>;
    using TOnKickUser = std::function<void(QObject* Sender, int RoomID, const QString& UserID,
                                           const QString& DeptId)>;
    using TNotifyEvent = std::function<void(QObject* Sender)>;
    using TOnImageUploadEnd = std::function<void(QObject* Sender, int RoomID, const QString& MD5)>;
    using TOnLogin = std::function<void(QObject* Sender, int errorid)>;
    using TOnImFriendList = std::function<void(QObject* Sender, const QString& FriendList)>;
    using TOnRecPhoneMes = std::function<void(QObject* Sender, const TPhoneMesItem& PhoneMesItem)>;
    using TOnRecImSendMes = std::function<void(QObject* Sender, const TMessageItem& MessageItem)>;
    using TOnIMImageUploadEnd =
        std::function<void(QObject* Sender, const QString& FromUserID, const QString& ToUserID,
                           const QString& MD5FileName)>;
    // A private message (10019), picture (10022) or forced logout (10025) of the user's did not
    // reach `ToUserID`; `Content` is the message's, the picture's name or the reason.
    using TOnImUndelivered = std::function<void(QObject* Sender, int Code, const QString& ToUserID,
                                                const QString& Content)>;
    using TOnUserState = std::function<void(QObject* Sender, int UserType, const QString& UserID,
                                            const QString& NickName, bool IsOnline)>;
    using TOnPhoneSendMes = std::function<void(QObject* Sender, const TPhoneMesItem& PhoneMesItem)>;
    using TOnDisConnectUser = std::function<void(QObject* Sender, const QString& reason)>;
    using TOnHeartbeat = std::function<void(QObject* Sender, bool IsConnect)>;
    using TOnFileUpEnd = std::function<void(QObject* Sender, int ID)>;
    using TOnAddFileShare = std::function<void(QObject* Sender, bool IsOk, int ID)>;
    using TOnGetFileList = std::function<void(QObject* Sender, bool IsOk, const QString& FileList)>;
    using TOnEditFileShare =
        std::function<void(QObject* Sender, bool IsOk, const QString& FileInfo)>;
    using TOnDelFileShare = std::function<void(QObject* Sender, bool IsOk, int ID)>;
    // A download address of a shared file, or why there is none (ErrorInfo, for the user).
    using TOnShareFileLink = std::function<void(QObject* Sender, bool IsOk, int ID,
                                                const QString& URL, const QString& ErrorInfo)>;
    using TOnDecreaseCmsCount = std::function<void(QObject* Sender)>;
    using TOnAddUserToImUserList = std::function<void(QObject* Sender, TMeInfo* UserInfo)>;
    using TOnMusicPlay = std::function<void(QObject* Sender, const TMusicItem& MusicItem)>;
    using TOnMusicPositon = std::function<void(QObject* Sender, const TMusicItem& MusicItem)>;
    using TOnWeiboPost =
        std::function<void(QObject* Sender, int RequestID, const QString& Account, bool IsOk)>;
    // Step "start": the page to show and the temporary token its callback names; "verify": done.
    using TOnWeiboAuth = std::function<void(QObject* Sender, const QString& Step, bool IsOk,
                                            const QString& Page, const QString& Token)>;
    // The one message the dispatcher shows by itself (a failed subscription answer).
    using TShowMessageHook = std::function<void(const QString& Text, const QString& Title)>;

    static constexpr int HeartbeatIntervalMs = 6000;
    // The heartbeat reports the link as down once no packet arrived for more whole minutes.
    static constexpr int HeartbeatLimitMinutes = 60;
    static constexpr int ShareFileListDelayMs = 1000;

    explicit TKestAppClient(QObject* parent = nullptr);
    ~TKestAppClient() override;

    // Life and connection.
    void DisConnect();
    void SendData(const QString& AData);
    bool Connected() const;
    // Packets not yet handed to the socket, delayed requests included.
    int PendingSendCount() const;
    // Read from VXOption.ini at each call unless overridden (command-line programs).
    QString Host() const;
    int Port() const;
    void SetHostOverride(const QString& Host) { FHostOverride = Host; }
    void SetPortOverride(int Port) { FPortOverride = Port; }

    // Contact list; owns its records; every call holds the list's lock.
    TMeInfo* AddFriendInfo(std::unique_ptr<TMeInfo> UserInfo);
    void ClearFriendList();
    TMeInfo* FindFriendInfoByID(const QString& UserID) const;
    TMeInfo* FindFriendInfoByNum(const QString& PhoneNum) const;
    TMeInfo* GetFriendInfo(int Index) const;
    int FriendCount() const;
    int GetOnlieUserCountByType(int AUserType) const;

    // Requests; none checks the connection (a request made while down waits in the queue).
    void Login();
    void Connect();
    void CreateRoom(const QString& vRoomName, const QString& vRoomPwd, const QString& vRoomMark,
                    const QString& vRoomNotice, const QString& vUserID, const QString& vDeptID);
    void EditRoom(int vRoomID, const QString& vRoomName, const QString& vRoomPwd,
                  const QString& vRoomMark, const QString& vDeptID, const QString& vCreateUser);
    void DeleteRoom(int vRoomID, const QString& vCreateUser);
    void EnterRoom(const QString& vDeptID, int vRoomID, const QString& vRoomCreateUser,
                   const QString& vRoomPwd);
    void ExitRoom(int vRoomID, const QString& vRoomCreateUser, const QString& vDeptID);
    void SendMes(const TMessageItem& MessageItem);
    void SendCmd(const TOrderItem& OrderItem);
    void SendNotice(int RoomID, int NoticeType, const QString& Content);
    void SetAssistant(int RoomID, const QString& UserID, const QString& DeptId);
    void KickUser(int RoomID, const QString& UserID, const QString& DeptId);
    void ChageBackList(int RoomID, const QString& BackList, const QString& DeptId);
    void ChageAssistant(int RoomID, const QString& AssistantList, const QString& DeptId);
    void SendImageUploadEnd(int vRoomID, const QString& vMd5FileName);
    void SendIMMessage(const TMessageItem& MessageItem);
    void SendIMImageUploadEnd(const QString& vUserID, const QString& vMd5FileName);
    void SendPhoneMessage(const TPhoneMesItem& PhoneMesItem);
    void DisConnectUser(const QString& UserID, const QString& reason);
    void SetNoDisturb(bool IsAllowDisturb);
    void AddFileShare(const TFileItem& FileItem);
    // An empty Pwd keeps the file's password; ClearPwd removes it.
    void EditFileShare(int ID, const QString& FileName, const QString& Pwd, const QString& Mark,
                       bool ClearPwd = false);
    void DelFileShare(int ID, const QString& SaveName);
    void FileUpEnd(int ID);
    // Sent ShareFileListDelayMs later from a timer; the caller is not held.
    void GetShareFileList(const QString& UserID);
    // Asks for a download address of a shared file; Pwd is the file's password (the owner needs
    // none).
    void GetShareFileLink(int ID, const QString& Pwd);
    void GetCmdCms(const QString& expertid, bool IsGetCMs);
    void PlayMusic(const TMusicItem& MusicItem);
    void SendMusicPositon(int RoomID, const QString& ToUserID);
    // A microblog post by the server to Account "official" or "personal"; Picture is the saved
    // name of a picture already uploaded to images/, or empty.
    void WeiboPost(int RequestID, const QString& Account, const QString& Text,
                   const QString& Picture);
    // The user's authorisation through the server: start with the local callback address, then
    // hand over the verifier the callback received.
    void WeiboAuthorize(const QString& Callback);
    void WeiboVerify(const QString& Token, const QString& Verifier);

    // The heartbeat timer (created disabled; the first login answer enables it).
    QTimer& HeartbeatTimer() { return FHeartbeatTimer; }
    // One heartbeat now; the server answers it after everything sent before it, so a program
    // that counts the answers knows when its earlier requests have been dealt with.
    void SendHeartbeat();
    int HeartbeatAnswers() const { return FHeartbeatAnswers; }
    // Login answers so far: requests made before the latest belong to an earlier session.
    int LoginAnswers() const { return FLoginAnswers; }

    // Server settings from the login answer; never stored on disk.
    QString FtpPwd;
    int FtpPort = 0;
    QString notice;
    QString FtpHost;
    QString FtpUser;
    QString FtpRootDir;
    QString ImageWebRoot;
    QString deptnotice;
    QString systemnotice;
    QString FileWebRoot;
    QString friendlistwebroot;
    bool WeiboService = false; // the server posts to the microblog for this user

    TMeInfo MeInfo;
    // The background music player, set by the desktop program; owned. May stay empty.
    std::unique_ptr<TMusicPlayState> MusicPlay;

    // The local clock; tests move it.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };
    TShowMessageHook ShowMessageHook;

    // Events, in the order of their fields.
    TOnCreateRoom OnCreateRoom;
    TOnAddRoomItem OnAddRoomItem;
    TOnDeleteRoom OnDeleteRoom;
    TOnEnterRoom OnEnterRoom;
    TOnRecNotice OnRecNotice;
    TOnRecCmd OnRecCmd;
    TOnRecMes OnRecMes;
    TOnConnect OnConnect;
    TOnAddRoomUserItem OnAddRoomUserItem;
    TOnExitRoom OnExitRoom;
    TOnEditRoom OnEditRoom;
    TOnChageBackList OnChageBackList;
    TOnChageAssistant OnChageAssistant;
    TOnSetAssistant OnSetAssistant;
    TOnKickUser OnKickUser;
    TNotifyEvent OnDisConnect;
    TOnImageUploadEnd OnImageUploadEnd;
    TOnLogin OnLogin;
    TOnImFriendList OnImFriendList;
    TOnRecPhoneMes OnRecPhoneMes;
    TOnRecImSendMes OnRecImSendMes;
    TOnIMImageUploadEnd OnIMImageUploadEnd;
    TOnImUndelivered OnImUndelivered;
    TOnUserState OnUserState;
    TOnPhoneSendMes OnPhoneSendMes;
    TOnDisConnectUser OnDisConnectUser;
    TOnHeartbeat OnHeartbeat;
    TOnFileUpEnd OnFileUpEnd;
    TOnAddFileShare OnAddFileShare;
    TOnGetFileList OnGetFileList;
    TOnEditFileShare OnEditFileShare;
    TOnDelFileShare OnDelFileShare;
    TOnShareFileLink OnShareFileLink;
    TOnDecreaseCmsCount OnDecreaseCmsCount;
    TOnAddUserToImUserList OnAddUserToImUserList;
    TOnMusicPlay OnMusicPlay;
    TOnMusicPositon OnMusicPositon;
    TOnWeiboPost OnWeiboPost;
    TOnWeiboAuth OnWeiboAuth;

private:
    struct TInboundRule;
    static const TInboundRule* FindRule(int Code);

    void Send(int Code, const QString& Inner);
    void SendFriendListRequest();
    void HeartbeatTick();
    void TransportConnectEvent(bool Connected);
    void ReceiveData(const QString& Data);
    void Dispatch(int Code, const QString& Inner);

    // Raises an event through a copy of its handler, so a handler may reassign itself.
    template <typename F, typename... A> void Raise(const F& Handler, A&&... Args) {
        if (FDestroying || !Handler)
            return;
        const F handler = Handler;
        handler(this, std::forward<A>(Args)...);
    }

    // Per-code handling of inbound packets (the inner object already parsed).
    void DoConnect(const QJsonObject& o);
    void DoCreateRoom(const QJsonObject& o);
    void DoDeleteRoom(const QJsonObject& o);
    void DoEnterRoom(const QJsonObject& o);
    void DoRecMes(const QJsonObject& o);
    void DoRecCmd(const QJsonObject& o);
    void DoRecNotice(const QJsonObject& o);
    void DoAddRoomItem(const QJsonObject& o);
    void DoSetAssistant(const QJsonObject& o);
    void DoAddRoomUserItem(const QJsonObject& o);
    void DoExitRoom(const QJsonObject& o);
    void DoEditRoom(const QJsonObject& o);
    void DoKickUser(const QJsonObject& o);
    void DoChageBackList(const QJsonObject& o);
    void DoChageAssistant(const QJsonObject& o);
    void DoImageUploadEnd(const QJsonObject& o);
    void DoLogin(const QJsonObject& o);
    void DoRecImSendMes(const QJsonObject& o);
    void DoRecPhoneMes(const QJsonObject& o);
    void DoImFriendList(const QJsonObject& o);
    void DoIMImageUploadEnd(const QJsonObject& o);
    void DoImUndelivered(const QJsonObject& o);
    void DoUserState(const QJsonObject& o);
    void DoPhoneSendMes(const QJsonObject& o);
    void DoDisConnectUser(const QJsonObject& o);
    void DoNoDisturb(const QJsonObject& o);
    void DoAddFileShare(const QJsonObject& o);
    void DoEditFileShare(const QJsonObject& o);
    void DoDelFileShare(const QJsonObject& o);
    void DoFileUpEnd(const QJsonObject& o);
    void DoGetFileList(const QJsonObject& o);
    void DoShareFileLink(const QJsonObject& o);
    void DoGetCmdCms(const QJsonObject& o);
    void DoDecreaseCmsCount(const QJsonObject& o);
    void DoAddUserToImUserList(const QJsonObject& o);
    void DoMusicPlay(const QJsonObject& o);
    void DoMusicPositon(const QJsonObject& o);
    void DoWeiboPost(const QJsonObject& o);
    void DoWeiboAuth(const QJsonObject& o);

    std::unique_ptr<TKestClient> FKestClient;
    mutable QRecursiveMutex FFriendLock;
    std::vector<std::unique_ptr<TMeInfo>> FFriendList;
    QTimer FHeartbeatTimer;
    QString FHostOverride;
    int FPortOverride = 0;
    int FDelayedSends = 0;
    int FHeartbeatAnswers = 0;
    int FLoginAnswers = 0;
    bool FDestroying = false;
};
