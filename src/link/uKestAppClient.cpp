/*
 * Joins the transport to the application: transport callbacks become events or go through
 * ReceiveData to Dispatch, and requests leave through Send. It also owns the contact list behind a
 * lock, finds the server address, and runs the heartbeat timer that reports whether packets still
 * arrive. FDestroying is shared by these paths and silences them once destruction has begun.
 */
#include "link/uKestAppClient.h"

#include "link/uProtocolConstant.h"
#include "link/uProtocolData.h"
#include "link/uSocketClient.h"
#include "link/uTrace.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"

#include <algorithm>

TKestAppClient::TKestAppClient(QObject* parent)
    : QObject(parent)
    , FKestClient(std::make_unique<TKestClient>()) {
    FKestClient->OnConnectEvent = [this](QObject*, bool IsConnected) {
        TransportConnectEvent(IsConnected);
    };
    FKestClient->OnDisConnectEvent = [this](QObject*) { Raise(OnDisConnect); };
    FKestClient->OnReceiveDataSuccessEvent = [this](QObject*, const QString& Data) {
        ReceiveData(Data);
    };
    FHeartbeatTimer.setInterval(HeartbeatIntervalMs);
    connect(&FHeartbeatTimer, &QTimer::timeout, this, &TKestAppClient::HeartbeatTick);
}

TKestAppClient::~TKestAppClient() {
    // Set before the transport is closed, so that callbacks during the teardown find Raise and
    // ReceiveData already returning early.
    FDestroying = true;
    FHeartbeatTimer.stop();
    FKestClient->DisConnect();
    // The transport goes first: its teardown may still call back into this object.
    FKestClient.reset();
    ClearFriendList();
}

void TKestAppClient::DisConnect() {
    FKestClient->DisConnect();
}

void TKestAppClient::SendData(const QString& AData) {
    FKestClient->SendData(AData);
}

bool TKestAppClient::Connected() const {
    return FKestClient->Connected();
}

int TKestAppClient::PendingSendCount() const {
    // Delayed requests have not reached the transport's queue yet, so they are counted apart.
    return FKestClient->PendingSendCount() + FDelayedSends;
}

QString TKestAppClient::Host() const {
    if (!FHostOverride.isEmpty())
        return FHostOverride;
    return TIniFile(PathInfo().ConfigFile())
        .ReadString(QStringLiteral("Server"), QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
}

int TKestAppClient::Port() const {
    // Zero or a negative override means none, and the settings file decides.
    if (FPortOverride > 0)
        return FPortOverride;
    return TIniFile(PathInfo().ConfigFile())
        .ReadInteger(QStringLiteral("Server"), QStringLiteral("Port"), 8821);
}

// The returned pointer stays valid while the list grows, because the vector moves the owning
// pointers and not the records. ClearFriendList ends its life.
TMeInfo* TKestAppClient::AddFriendInfo(std::unique_ptr<TMeInfo> UserInfo) {
    QMutexLocker lock(&FFriendLock);
    FFriendList.push_back(std::move(UserInfo));
    return FFriendList.back().get();
}

void TKestAppClient::ClearFriendList() {
    QMutexLocker lock(&FFriendLock);
    FFriendList.clear();
}

namespace {

template <typename Field>
TMeInfo* FindLast(const std::vector<std::unique_ptr<TMeInfo>>& List, const QString& Value,
                  Field Member) {
    // Searches from the back, so among records with the same value the one added last wins.
    const auto hit = std::find_if(List.rbegin(), List.rend(), [&](const auto& info) {
        return ((*info).*Member).compare(Value, Qt::CaseInsensitive) == 0;
    });
    return hit == List.rend() ? nullptr : hit->get();
}

} // namespace

TMeInfo* TKestAppClient::FindFriendInfoByID(const QString& UserID) const {
    QMutexLocker lock(&FFriendLock);
    return FindLast(FFriendList, UserID, &TMeInfo::UserId);
}

TMeInfo* TKestAppClient::FindFriendInfoByNum(const QString& PhoneNum) const {
    QMutexLocker lock(&FFriendLock);
    return FindLast(FFriendList, PhoneNum, &TMeInfo::PhoneNum);
}

TMeInfo* TKestAppClient::GetFriendInfo(int Index) const {
    QMutexLocker lock(&FFriendLock);
    if (Index < 0 || Index >= int(FFriendList.size()))
        return nullptr;
    return FFriendList[size_t(Index)].get();
}

int TKestAppClient::FriendCount() const {
    QMutexLocker lock(&FFriendLock);
    return int(FFriendList.size());
}

int TKestAppClient::GetOnlieUserCountByType(int AUserType) const {
    QMutexLocker lock(&FFriendLock);
    return int(std::count_if(FFriendList.begin(), FFriendList.end(), [&](const auto& info) {
        return info->IsOnline && info->UserType == AUserType;
    }));
}

void TKestAppClient::Send(int Code, const QString& Inner) {
    FKestClient->SendData(BuildProtocolData(Code, Inner));
}

void TKestAppClient::TransportConnectEvent(bool IsConnected) {
    // A transport that is up is not reported yet; the server's CONNECT packet does that in
    // DoConnect.
    if (IsConnected)
        return;
    FKestClient->DisConnect();
    Raise(OnConnect, false);
}

void TKestAppClient::HeartbeatTick() {
    // Stopped while the handler runs and started again afterwards, so a slow handler cannot be
    // entered again by the next tick and the full interval follows it.
    FHeartbeatTimer.stop();
    SendHeartbeat();
    // Whole minutes, rounded down: 3659 seconds give 60 and still count as connected, 3660 give 61
    // and do not. The absolute value covers a clock that was set back.
    const qint64 minutes = qAbs(MeInfo.HeartbeatDate.secsTo(Clock())) / 60;
    Raise(OnHeartbeat, minutes <= HeartbeatLimitMinutes && Connected());
    if (!FDestroying)
        FHeartbeatTimer.start();
}

void TKestAppClient::ReceiveData(const QString& Data) {
    if (FDestroying)
        return;
    // Any packet is a sign of life, so this comes before parsing and holds for packets that cannot
    // be resolved.
    MeInfo.HeartbeatDate = Clock();
    int code = 0;
    int version = 0;
    QString inner;
    const bool resolved = ResolveProtocolData(Data, code, inner, version);
    // A login answer carries passwords and keys: it is traced by its code alone.
    qCDebug(lcLinkPackets).noquote()
        << QStringLiteral("收到数据：") +
               (resolved && code == protocol::LOGIN ? QString::number(code) : Data);
    if (resolved)
        Dispatch(code, inner);
}
