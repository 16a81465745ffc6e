#include "uCliRequestTable.h"

#include "link/uKestAppClient.h"
#include "uCliRecordJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>
#include <limits>

namespace cli {
namespace {

// Arguments already checked against the request's signature.
class TArgs {
public:
    explicit TArgs(const QJsonArray& a)
        : FArgs(a) {}
    QString S(int i) const { return FArgs.at(i).toString(); }
    int I(int i) const { return FArgs.at(i).toInt(); }
    bool B(int i) const { return FArgs.at(i).toBool(); }
    template <typename R> R Record(int i) const {
        R r;
        QString ignored;
        FromJson(FArgs.at(i).toObject(), r, ignored);
        return r;
    }

private:
    const QJsonArray& FArgs;
};

using C = TKestAppClient;

// Signature letters: s string, i integer, b boolean; records as objects: M message, O trading
// instruction, P phone message, F shared file, U music command.
struct TRequest {
    const char* Name;
    const char* Signature;
    void (*Call)(C& c, const TArgs& a);
};

const TRequest Requests[] = {
    {"Login", "", [](C& c, const TArgs&) { c.Login(); }},
    {"Connect", "", [](C& c, const TArgs&) { c.Connect(); }},
    {"DisConnect", "", [](C& c, const TArgs&) { c.DisConnect(); }},
    {"SendData", "s", [](C& c, const TArgs& a) { c.SendData(a.S(0)); }},
    {"CreateRoom", "ssssss",
     [](C& c, const TArgs& a) { c.CreateRoom(a.S(0), a.S(1), a.S(2), a.S(3), a.S(4), a.S(5)); }},
    {"EditRoom", "isssss",
     [](C& c, const TArgs& a) { c.EditRoom(a.I(0), a.S(1), a.S(2), a.S(3), a.S(4), a.S(5)); }},
    {"DeleteRoom", "is", [](C& c, const TArgs& a) { c.DeleteRoom(a.I(0), a.S(1)); }},
    {"EnterRoom", "siss",
     [](C& c, const TArgs& a) { c.EnterRoom(a.S(0), a.I(1), a.S(2), a.S(3)); }},
    {"ExitRoom", "iss", [](C& c, const TArgs& a) { c.ExitRoom(a.I(0), a.S(1), a.S(2)); }},
    {"SendMes", "M", [](C& c, const TArgs& a) { c.SendMes(a.Record<TMessageItem>(0)); }},
    {"SendCmd", "O", [](C& c, const TArgs& a) { c.SendCmd(a.Record<TOrderItem>(0)); }},
    {"SendNotice", "iis", [](C& c, const TArgs& a) { c.SendNotice(a.I(0), a.I(1), a.S(2)); }},
    {"SetAssistant", "iss", [](C& c, const TArgs& a) { c.SetAssistant(a.I(0), a.S(1), a.S(2)); }},
    {"KickUser", "iss", [](C& c, const TArgs& a) { c.KickUser(a.I(0), a.S(1), a.S(2)); }},
    {"ChageBackList", "iss", [](C& c, const TArgs& a) { c.ChageBackList(a.I(0), a.S(1), a.S(2)); }},
    {"ChageAssistant", "iss",
     [](C& c, const TArgs& a) { c.ChageAssistant(a.I(0), a.S(1), a.S(2)); }},
    {"SendImageUploadEnd", "is",
     [](C& c, const TArgs& a) { c.SendImageUploadEnd(a.I(0), a.S(1)); }},
    {"SendIMMessage", "M",
     [](C& c, const TArgs& a) { c.SendIMMessage(a.Record<TMessageItem>(0)); }},
    {"SendIMImageUploadEnd", "ss",
     [](C& c, const TArgs& a) { c.SendIMImageUploadEnd(a.S(0), a.S(1)); }},
    {"SendPhoneMessage", "P",
     [](C& c, const TArgs& a) { c.SendPhoneMessage(a.Record<TPhoneMesItem>(0)); }},
    {"DisConnectUser", "ss", [](C& c, const TArgs& a) { c.DisConnectUser(a.S(0), a.S(1)); }},
    {"SetNoDisturb", "b", [](C& c, const TArgs& a) { c.SetNoDisturb(a.B(0)); }},
    {"AddFileShare", "F", [](C& c, const TArgs& a) { c.AddFileShare(a.Record<TFileItem>(0)); }},
    {"EditFileShare", "isss",
     [](C& c, const TArgs& a) { c.EditFileShare(a.I(0), a.S(1), a.S(2), a.S(3)); }},
    {"DelFileShare", "is", [](C& c, const TArgs& a) { c.DelFileShare(a.I(0), a.S(1)); }},
    {"FileUpEnd", "i", [](C& c, const TArgs& a) { c.FileUpEnd(a.I(0)); }},
    {"GetShareFileList", "s", [](C& c, const TArgs& a) { c.GetShareFileList(a.S(0)); }},
    {"GetCmdCms", "sb", [](C& c, const TArgs& a) { c.GetCmdCms(a.S(0), a.B(1)); }},
    {"PlayMusic", "U", [](C& c, const TArgs& a) { c.PlayMusic(a.Record<TMusicItem>(0)); }},
    {"SendMusicPositon", "is", [](C& c, const TArgs& a) { c.SendMusicPositon(a.I(0), a.S(1)); }},
    {"Updateoauth_token", "ss", [](C& c, const TArgs& a) { c.Updateoauth_token(a.S(0), a.S(1)); }},
};

const TRequest* FindRequest(const QString& Name) {
    for (const TRequest& r : Requests) {
        if (Name == QLatin1String(r.Name))
            return &r;
    }
    return nullptr;
}

template <typename R> QString RecordError(const QJsonValue& v) {
    if (!v.isObject())
        return QStringLiteral("must be an object");
    R r;
    QString error;
    FromJson(v.toObject(), r, error);
    return error;
}

// Empty when `v` fits the signature letter.
QString ArgError(char Kind, const QJsonValue& v) {
    switch (Kind) {
    case 's':
        return v.isString() ? QString() : QStringLiteral("must be a string");
    case 'b':
        return v.isBool() ? QString() : QStringLiteral("must be a boolean");
    case 'i': {
        const double d = v.toDouble();
        const bool ok = v.isDouble() && std::floor(d) == d &&
                        d >= std::numeric_limits<int>::min() &&
                        d <= std::numeric_limits<int>::max();
        return ok ? QString() : QStringLiteral("must be an integer");
    }
    case 'M':
        return RecordError<TMessageItem>(v);
    case 'O':
        return RecordError<TOrderItem>(v);
    case 'P':
        return RecordError<TPhoneMesItem>(v);
    case 'F':
        return RecordError<TFileItem>(v);
    case 'U':
        return RecordError<TMusicItem>(v);
    }
    return QStringLiteral("has an unknown kind");
}

QJsonObject ErrorEvent(const QString& Message) {
    return QJsonObject{{QStringLiteral("event"), QStringLiteral("error")},
                       {QStringLiteral("message"), Message}};
}

QJsonObject FriendsEvent(const TKestAppClient& Client) {
    QJsonArray list;
    for (int i = 0; i < Client.FriendCount(); ++i) {
        if (const TMeInfo* info = Client.GetFriendInfo(i))
            list.append(ToJson(*info));
    }
    return QJsonObject{{QStringLiteral("event"), QStringLiteral("Friends")},
                       {QStringLiteral("list"), list}};
}

QJsonObject MeInfoEvent(const TKestAppClient& Client) {
    QJsonObject o = ToJson(Client.MeInfo);
    o.insert(QStringLiteral("event"), QStringLiteral("MeInfo"));
    return o;
}

} // namespace

void ExecuteLine(TKestAppClient& Client, const QByteArray& Line, const TEmit& Emit) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(Line, &err);
    if (err.error != QJsonParseError::NoError) {
        Emit(ErrorEvent(QStringLiteral("not JSON: ") + err.errorString()));
        return;
    }
    if (!doc.isObject()) {
        Emit(ErrorEvent(QStringLiteral("a line must be a JSON object")));
        return;
    }
    const QJsonObject line = doc.object();
    const QJsonValue name = line.value(QLatin1String("request"));
    if (!name.isString()) {
        Emit(ErrorEvent(QStringLiteral("\"request\" must be a string")));
        return;
    }
    if (name.toString() == QLatin1String("MeInfo")) {
        Emit(MeInfoEvent(Client));
        return;
    }
    if (name.toString() == QLatin1String("Friends")) {
        Emit(FriendsEvent(Client));
        return;
    }
    const TRequest* request = FindRequest(name.toString());
    if (!request) {
        Emit(ErrorEvent(QStringLiteral("unknown request ") + name.toString()));
        return;
    }
    const QJsonValue argsValue = line.value(QLatin1String("args"));
    if (!argsValue.isUndefined() && !argsValue.isArray()) {
        Emit(ErrorEvent(QStringLiteral("\"args\" must be an array")));
        return;
    }
    const QJsonArray args = argsValue.toArray();
    const QLatin1String signature(request->Signature);
    if (args.size() != signature.size()) {
        Emit(ErrorEvent(QStringLiteral("%1 takes %2 arguments, got %3")
                            .arg(name.toString())
                            .arg(signature.size())
                            .arg(args.size())));
        return;
    }
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString error = ArgError(signature.at(i).toLatin1(), args.at(i));
        if (!error.isEmpty()) {
            Emit(ErrorEvent(
                QStringLiteral("%1 argument %2 %3").arg(name.toString()).arg(i + 1).arg(error)));
            return;
        }
    }
    request->Call(Client, TArgs(args));
}

} // namespace cli
