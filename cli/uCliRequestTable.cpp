#include "uCliRequestTable.h"

#include "link/uKestAppClient.h"
#include "uCliRecordJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>
#include <cmath>
#include <limits>

namespace cli {
namespace {

// Arguments already checked against the request's signature.
class TArgs {
public:
    // Keeps a reference, not a copy, so the array must outlive this object. ExecuteLine passes a
    // local array and uses the object for a single call.
    explicit TArgs(const QJsonArray& a)
        : FArgs(a) {}
    QString S(int i) const { return FArgs.at(i).toString(); }
    // toInt gives 0 for a number that is not whole or does not fit an int. ArgError has refused
    // both by now, so a 0 here is a 0 the user typed.
    int I(int i) const { return FArgs.at(i).toInt(); }
    bool B(int i) const { return FArgs.at(i).toBool(); }
    // Converts the object a second time. The error text can be dropped because ArgError ran the
    // same FromJson on the same value and found nothing wrong.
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
// instruction, P phone message, F shared file, U music command. `Args` names the arguments in
// order; a name ending in "!" must not be empty or 0. `Needs` names the fields a record argument
// must carry (not empty, not 0): what the server needs to act on the request at all.
struct TRequest {
    const char* Name;
    // One letter per argument, so its length is also the argument count that ExecuteLine demands.
    // It must have as many letters as `Args` has words, because both are indexed by the same
    // position.
    const char* Signature;
    const char* Args;
    // A plain function pointer, so the lambdas in the table cannot capture anything. All they work
    // with comes in through `c` and `a`.
    void (*Call)(C& c, const TArgs& a);
    // ExecuteLine looks these fields up in argument 0, so a row that sets this must take its
    // record first. Rows without a record leave it empty and skip that check.
    const char* Needs = "";
};

const TRequest Requests[] = {
    {"Login", "", "", [](C& c, const TArgs&) { c.Login(); }},
    {"Connect", "", "", [](C& c, const TArgs&) { c.Connect(); }},
    {"DisConnect", "", "", [](C& c, const TArgs&) { c.DisConnect(); }},
    {"SendData", "s", "AData!", [](C& c, const TArgs& a) { c.SendData(a.S(0)); }},
    {"CreateRoom", "ssssss", "RoomName! RoomPwd RoomMark RoomNotice UserID! DeptID!",
     [](C& c, const TArgs& a) { c.CreateRoom(a.S(0), a.S(1), a.S(2), a.S(3), a.S(4), a.S(5)); }},
    {"EditRoom", "isssss", "RoomID! RoomName! RoomPwd RoomMark DeptID CreateUser",
     [](C& c, const TArgs& a) { c.EditRoom(a.I(0), a.S(1), a.S(2), a.S(3), a.S(4), a.S(5)); }},
    {"DeleteRoom", "is", "RoomID! CreateUser",
     [](C& c, const TArgs& a) { c.DeleteRoom(a.I(0), a.S(1)); }},
    {"EnterRoom", "siss", "DeptID RoomID! RoomCreateUser RoomPwd",
     [](C& c, const TArgs& a) { c.EnterRoom(a.S(0), a.I(1), a.S(2), a.S(3)); }},
    {"ExitRoom", "iss", "RoomID! RoomCreateUser DeptID",
     [](C& c, const TArgs& a) { c.ExitRoom(a.I(0), a.S(1), a.S(2)); }},
    {"SendMes", "M", "MessageItem",
     [](C& c, const TArgs& a) { c.SendMes(a.Record<TMessageItem>(0)); }, "RoomID Content"},
    {"SendCmd", "O", "OrderItem", [](C& c, const TArgs& a) { c.SendCmd(a.Record<TOrderItem>(0)); },
     "RoomID Content"},
    {"SendNotice", "iis", "RoomID NoticeType Content!",
     [](C& c, const TArgs& a) { c.SendNotice(a.I(0), a.I(1), a.S(2)); }},
    {"SetAssistant", "iss", "RoomID! UserID! DeptId",
     [](C& c, const TArgs& a) { c.SetAssistant(a.I(0), a.S(1), a.S(2)); }},
    {"KickUser", "iss", "RoomID! UserID! DeptId",
     [](C& c, const TArgs& a) { c.KickUser(a.I(0), a.S(1), a.S(2)); }},
    {"ChageBackList", "iss", "RoomID! BackList DeptId",
     [](C& c, const TArgs& a) { c.ChageBackList(a.I(0), a.S(1), a.S(2)); }},
    {"ChageAssistant", "iss", "RoomID! AssistantList DeptId",
     [](C& c, const TArgs& a) { c.ChageAssistant(a.I(0), a.S(1), a.S(2)); }},
    {"SendImageUploadEnd", "is", "RoomID! Md5FileName!",
     [](C& c, const TArgs& a) { c.SendImageUploadEnd(a.I(0), a.S(1)); }},
    {"SendIMMessage", "M", "MessageItem",
     [](C& c, const TArgs& a) { c.SendIMMessage(a.Record<TMessageItem>(0)); }, "ToUser Content"},
    {"SendIMImageUploadEnd", "ss", "UserID! Md5FileName!",
     [](C& c, const TArgs& a) { c.SendIMImageUploadEnd(a.S(0), a.S(1)); }},
    {"SendPhoneMessage", "P", "PhoneMesItem",
     [](C& c, const TArgs& a) { c.SendPhoneMessage(a.Record<TPhoneMesItem>(0)); },
     "ToUserList Content"},
    {"DisConnectUser", "ss", "UserID! reason",
     [](C& c, const TArgs& a) { c.DisConnectUser(a.S(0), a.S(1)); }},
    {"SetNoDisturb", "b", "IsAllowDisturb", [](C& c, const TArgs& a) { c.SetNoDisturb(a.B(0)); }},
    {"AddFileShare", "F", "FileItem",
     [](C& c, const TArgs& a) { c.AddFileShare(a.Record<TFileItem>(0)); }, "FileName SaveName"},
    {"EditFileShare", "isssb", "ID! FileName! Pwd Mark ClearPwd",
     [](C& c, const TArgs& a) { c.EditFileShare(a.I(0), a.S(1), a.S(2), a.S(3), a.B(4)); }},
    {"DelFileShare", "is", "ID! SaveName",
     [](C& c, const TArgs& a) { c.DelFileShare(a.I(0), a.S(1)); }},
    {"FileUpEnd", "i", "ID!", [](C& c, const TArgs& a) { c.FileUpEnd(a.I(0)); }},
    {"GetShareFileList", "s", "UserID!", [](C& c, const TArgs& a) { c.GetShareFileList(a.S(0)); }},
    {"GetShareFileLink", "is", "ID! Pwd",
     [](C& c, const TArgs& a) { c.GetShareFileLink(a.I(0), a.S(1)); }},
    {"GetCmdCms", "sb", "expertid! IsGetCMs",
     [](C& c, const TArgs& a) { c.GetCmdCms(a.S(0), a.B(1)); }},
    {"PlayMusic", "U", "MusicItem",
     [](C& c, const TArgs& a) { c.PlayMusic(a.Record<TMusicItem>(0)); }, "RoomID"},
    {"SendMusicPositon", "is", "RoomID! ToUserID!",
     [](C& c, const TArgs& a) { c.SendMusicPositon(a.I(0), a.S(1)); }},
    {"WeiboPost", "isss", "RequestID Account! Text! Picture",
     [](C& c, const TArgs& a) { c.WeiboPost(a.I(0), a.S(1), a.S(2), a.S(3)); }},
    {"WeiboAuthorize", "s", "Callback!", [](C& c, const TArgs& a) { c.WeiboAuthorize(a.S(0)); }},
    {"WeiboVerify", "ss", "Token! Verifier!",
     [](C& c, const TArgs& a) { c.WeiboVerify(a.S(0), a.S(1)); }},
};

// Empty text gives an empty list rather than a list with one empty word, so rows without arguments
// or needs run their loops zero times.
QStringList Words(const char* Text) {
    return QString::fromLatin1(Text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A missing key arrives as undefined and counts as blank, as does a string of spaces. The boolean
// false is not blank, nor is the string "0".
bool IsBlank(const QJsonValue& v) {
    return v.isUndefined() || v.isNull() || (v.isString() && v.toString().trimmed().isEmpty()) ||
           (v.isDouble() && v.toDouble() == 0);
}

// Letters other than s, i and b stand for records, and the user writes all of those as JSON
// objects.
const char* KindName(char Kind) {
    switch (Kind) {
    case 's':
        return "string";
    case 'i':
        return "integer";
    case 'b':
        return "boolean";
    }
    return "object";
}

// The result points into the static table, so it stays valid for the whole run. Null means that no
// row has this name.
const TRequest* FindRequest(const QString& Name) {
    for (const TRequest& r : Requests) {
        if (Name == QLatin1String(r.Name))
            return &r;
    }
    return nullptr;
}

// Checks a record by converting it and throwing the result away, so the check accepts exactly what
// Record will later convert. A missing field passes here, and the `Needs` check catches the ones
// that matter.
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
    // Reached only when a table row uses a letter without a case above. Such a request is then
    // refused at that argument instead of being called with an unchecked value.
    return QStringLiteral("has an unknown kind");
}

QJsonObject ErrorEvent(const QString& Message) {
    return QJsonObject{{QStringLiteral("event"), QStringLiteral("error")},
                       {QStringLiteral("message"), Message}};
}

QJsonObject FriendsEvent(const TKestAppClient& Client) {
    QJsonArray list;
    // An index for which the client returns null is left out, so the list can be shorter than
    // FriendCount.
    for (int i = 0; i < Client.FriendCount(); ++i) {
        if (const TMeInfo* info = Client.GetFriendInfo(i))
            list.append(ToJson(*info));
    }
    return QJsonObject{{QStringLiteral("event"), QStringLiteral("Friends")},
                       {QStringLiteral("list"), list}};
}

QJsonObject MeInfoEvent(const TKestAppClient& Client) {
    QJsonObject o = ToJson(Client.MeInfo);
    // The event name goes in among the record's own fields, not around them, and would replace a
    // field called "event".
    o.insert(QStringLiteral("event"), QStringLiteral("MeInfo"));
    return o;
}

} // namespace

// Each failed check emits one error event and returns, so a refused line never reaches a request
// method of the client.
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
    // The two state requests are answered before "args" is looked at, so whatever it holds is
    // ignored for them.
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
    // Leaving "args" out is the same as passing an empty array, so {"request":"Login"} is enough.
    // An explicit null is not undefined and is refused.
    if (!argsValue.isUndefined() && !argsValue.isArray()) {
        Emit(ErrorEvent(QStringLiteral("\"args\" must be an array")));
        return;
    }
    const QJsonArray args = argsValue.toArray();
    const QLatin1String signature(request->Signature);
    // The count must match exactly, and must be checked before the loop below, which uses the
    // argument index to read the signature.
    if (args.size() != signature.size()) {
        Emit(ErrorEvent(QStringLiteral("%1 takes %2 arguments, got %3")
                            .arg(name.toString())
                            .arg(signature.size())
                            .arg(args.size())));
        return;
    }
    const QStringList names = Words(request->Args);
    for (qsizetype i = 0; i < args.size(); ++i) {
        // The type is checked before blankness, so null for a string argument is reported as a
        // wrong type. For EditRoom with 0 as its first argument the type fits, but the name is
        // "RoomID!", so the message reads "EditRoom argument 1 (RoomID) must not be empty or 0".
        QString error = ArgError(signature.at(i).toLatin1(), args.at(i));
        if (error.isEmpty() && names.value(i).endsWith(QLatin1Char('!')) && IsBlank(args.at(i)))
            error = QStringLiteral("must not be empty or 0");
        if (!error.isEmpty()) {
            QString argName = names.value(i);
            argName.remove(QLatin1Char('!'));
            Emit(ErrorEvent(QStringLiteral("%1 argument %2 (%3) %4")
                                .arg(name.toString())
                                .arg(i + 1)
                                .arg(argName, error)));
            return;
        }
    }
    // SendMes with {"Content":"hi"} passes the type check, since missing fields are allowed there,
    // and stops here with "SendMes needs RoomID in its MessageItem".
    for (const QString& field : Words(request->Needs)) {
        if (IsBlank(args.at(0).toObject().value(field))) {
            Emit(ErrorEvent(QStringLiteral("%1 needs %2 in its %3")
                                .arg(name.toString(), field, names.value(0))));
            return;
        }
    }
    request->Call(Client, TArgs(args));
}

QString RequestHelp() {
    QString out = QStringLiteral(
        "Requests (one JSON object a line: {\"request\":NAME,\"args\":[...]}, arguments in "
        "order;\n* marks an argument that must not be empty or 0):\n");
    for (const TRequest& r : Requests) {
        QStringList args;
        const QStringList names = Words(r.Args);
        for (qsizetype i = 0; i < names.size(); ++i) {
            QString n = names.at(i);
            const bool required = n.endsWith(QLatin1Char('!'));
            n.remove(QLatin1Char('!'));
            // The name's position picks its letter from the signature, so CreateRoom starts with
            // "RoomName:string*, RoomPwd:string".
            args << n + QLatin1Char(':') + QLatin1String(KindName(r.Signature[i])) +
                        (required ? QStringLiteral("*") : QString());
        }
        out +=
            QStringLiteral("  %1(%2)").arg(QLatin1String(r.Name), args.join(QStringLiteral(", ")));
        if (*r.Needs)
            out += QStringLiteral("  needs ") + Words(r.Needs).join(QStringLiteral(", "));
        out += QLatin1Char('\n');
    }
    // These two are not table rows, so their help is written by hand and has to be kept in step
    // with ExecuteLine.
    out += QStringLiteral("  MeInfo    prints the own record\n"
                          "  Friends   prints the contact list (once it has arrived)\n");
    return out + QLatin1Char('\n') + RecordFieldsHelp();
}

} // namespace cli
