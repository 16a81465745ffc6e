#include "uChatServer.h"

#include "link/uProtocolConstant.h"
#include "link/uProtocolData.h"
#include "link/uWireJson.h"
#include "shell/KestLogUnit.h"
#include "shell/uGbk.h"
#include "uChatListener.h"
#include "uChatSession.h"
#include "uContactHandler.h"
#include "uFileShareHandler.h"
#include "uImHandler.h"
#include "uLoginHandler.h"
#include "uPhoneHandler.h"
#include "uRoomHandler.h"
#include "uServerDatabase.h"

#include <QPointer>
#include <algorithm>
#include <utility>

namespace {

// A garbage stream must not fill the log: only the first few bad packets of a connection are
// written, each cut short.
constexpr int MaxLoggedMalformed = 5;
constexpr int LoggedPacketChars = 256;
// Requests held behind a login being checked; a client sends a handful of small ones, so
// together they never need more room than one packet.
constexpr qsizetype MaxHeldPackets = 64;
constexpr qsizetype MaxHeldChars = TChatSession::MaxPacketBytes;

} // namespace

TChatServer::TChatServer(const TServerSettings& settings, TServerDatabase& db, QObject* parent)
    : QObject(parent)
    , FSettings(settings)
    , FDb(db)
    , FAccounts(db)
    , FRoomStore(db)
    , FFileShares(db)
    , FSms(db)
    , FListener(new TChatListener(this)) {
    FListener->OnAccepted = [this](int descriptor) { Accept(descriptor); };
    FListener->setMaxPendingConnections(1024);
    FLogin = std::make_unique<TLoginHandler>(*this);
    FContacts = std::make_unique<TContactHandler>(*this);
    FRooms = std::make_unique<TRoomHandler>(*this);
    FIm = std::make_unique<TImHandler>(*this);
    FFiles = std::make_unique<TFileShareHandler>(*this);
    FPhone = std::make_unique<TPhoneHandler>(*this);
    Register(protocol::HEARTBEAT, [this](TChatSession* s, const QJsonObject&) {
        Send(s, protocol::HEARTBEAT,
             wire::TJsonWriter()
                 .Add("datetime",
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                 .Text());
    });
    connect(&FSweepTimer, &QTimer::timeout, this, &TChatServer::Sweep);
    FSweepTimer.start(1000);
}

TChatServer::~TChatServer() {
    FHashPool.waitForDone();
    FSweepTimer.stop();
    // Sessions go without running the leave hooks one by one: the whole server is ending.
    for (TChatSession* s : FSessions) {
        s->OnClosed = nullptr;
        if (s->LoggedIn)
            FAccounts.WriteLoginLog(s->Account.OperID, s->LoginTime, QDateTime::currentDateTime());
        delete s;
    }
    FSessions.clear();
}

bool TChatServer::Listen(QString* error) {
    QHostAddress address;
    if (!address.setAddress(FSettings.ListenAddress)) {
        if (error)
            *error = QStringLiteral("not a listen address: ") + FSettings.ListenAddress;
        return false;
    }
    if (!FListener->listen(address, static_cast<quint16>(FSettings.ListenPort))) {
        if (error)
            *error = FListener->errorString();
        return false;
    }
    return true;
}

QString TChatServer::ListenText() const {
    const QHostAddress a = FListener->serverAddress();
    const QString host = a.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + a.toString() + QLatin1Char(']')
                             : a.toString();
    return host + QLatin1Char(':') + QString::number(FListener->serverPort());
}

quint16 TChatServer::Port() const {
    return FListener->serverPort();
}

QString TChatServer::ImageWebRoot() const {
    if (!FSettings.ImageWebRoot.isEmpty() || FWebBase.isEmpty())
        return FSettings.ImageWebRoot;
    return FWebBase + QStringLiteral("images/");
}

QString TChatServer::FileWebRoot() const {
    if (!FSettings.FileWebRoot.isEmpty() || FWebBase.isEmpty())
        return FSettings.FileWebRoot;
    return FWebBase + QStringLiteral("ShareFiles/");
}

void TChatServer::Register(int code, TPacketHandler handler) {
    FHandlers.insert(code, std::move(handler));
}

QByteArray TChatServer::Encode(int code, const QString& inner) {
    QByteArray bytes = gbk::Encode(BuildProtocolData(code, inner));
    bytes.append('\0');
    return bytes;
}

void TChatServer::Send(TChatSession* session, int code, const QString& inner) {
    session->Send(Encode(code, inner));
}

TChatSession* TChatServer::Online(const QString& userId) const {
    return FOnline.value(userId.toLower());
}

void TChatServer::Accept(int descriptor) {
    auto* session = new TChatSession(descriptor);
    session->OnPacket = [this](TChatSession* s, const QString& p) { Dispatch(s, p); };
    session->OnClosed = [this](TChatSession* s) { Closed(s); };
    FSessions.push_back(session);
}

void TChatServer::Malformed(TChatSession* session, const QString& what, const QString& packet) {
    if (++session->Malformed > MaxLoggedMalformed)
        return;
    WriteLog(QStringLiteral("vornex-chatd"),
             what + QLatin1String("\r\n") + packet.left(LoggedPacketChars));
}

void TChatServer::Dispatch(TChatSession* session, const QString& packet) {
    // A client sends its first requests right behind the login; they wait for its answer.
    if (session->LoginPending) {
        qsizetype held = packet.size();
        for (const QString& p : std::as_const(session->Held))
            held += p.size();
        if (session->Held.size() < MaxHeldPackets && held <= MaxHeldChars)
            session->Held.append(packet);
        return;
    }
    DispatchNow(session, packet);
}

void TChatServer::ReleaseHeld(TChatSession* session) {
    const QPointer<TChatSession> guard(session);
    const QStringList held = std::exchange(session->Held, {});
    for (const QString& packet : held) {
        if (!guard || guard->IsClosing() || guard->LoginPending)
            return;
        DispatchNow(session, packet);
    }
}

void TChatServer::DispatchNow(TChatSession* session, const QString& packet) {
    bool ok = false;
    QString error;
    const QJsonObject envelope = wire::ParseObject(packet, &ok, &error);
    if (!ok) {
        Malformed(session, QStringLiteral("unreadable packet: ") + error, packet);
        return;
    }
    const int code = wire::Int(envelope, QLatin1String("protocol"));
    const int version = wire::Int(envelope, QLatin1String("version"));
    const QString data = wire::TextOf(envelope.value(QLatin1String("data")));
    const QJsonObject inner =
        data.trimmed().isEmpty() ? QJsonObject() : wire::ParseObject(data, &ok, &error);
    if (!ok) {
        Malformed(session, QStringLiteral("unreadable request: ") + error, packet);
        return;
    }
    if (code == protocol::LOGIN) {
        FLogin->Handle(session, inner, version);
        return;
    }
    // Before login nothing but the login answer is given.
    if (!session->LoggedIn)
        return;
    const auto handler = FHandlers.constFind(code);
    if (handler != FHandlers.constEnd())
        (*handler)(session, inner);
}

void TChatServer::Admit(TChatSession* session, const TAccount& account) {
    session->Account = account;
    session->Key = account.OperID.toLower();
    session->LoggedIn = true;
    session->LoginTime = QDateTime::currentDateTime();
    FOnline.insert(session->Key, session);
    FAccounts.NoteLogin(account.OperID, session->LoginTime);
}

void TChatServer::Leave(TChatSession* session) {
    if (!session->LoggedIn)
        return;
    for (const TSessionHook& hook : OnLeaving)
        hook(session);
    if (FOnline.value(session->Key) == session)
        FOnline.remove(session->Key);
    session->LoggedIn = false;
    FAccounts.WriteLoginLog(session->Account.OperID, session->LoginTime,
                            QDateTime::currentDateTime());
}

void TChatServer::Evict(TChatSession* session, bool graceful) {
    Leave(session);
    if (graceful)
        session->CloseGracefully();
    else
        session->Drop();
}

void TChatServer::Closed(TChatSession* session) {
    Leave(session);
    FSessions.erase(std::remove(FSessions.begin(), FSessions.end(), session), FSessions.end());
    session->OnPacket = nullptr;
    session->OnClosed = nullptr;
    session->deleteLater();
}

void TChatServer::Sweep() {
    const qint64 idleMs = qint64(FSettings.IdleTimeoutSec) * 1000;
    const qint64 loginMs = qint64(FSettings.LoginTimeoutSec) * 1000;
    for (TChatSession* s : FSessions) {
        if (s->IsClosing())
            continue;
        if ((idleMs > 0 && s->SilentMs() > idleMs) ||
            (!s->LoggedIn && !s->LoginPending && loginMs > 0 && s->AgeMs() > loginMs))
            Evict(s, false);
    }
}

void TChatServer::DeliverPhoneReply(const QString& toUser, const QString& phoneNum,
                                    const QString& content) {
    QMetaObject::invokeMethod(
        this, [this, toUser, phoneNum, content] { FPhone->Reply(toUser, phoneNum, content); },
        Qt::QueuedConnection);
}
