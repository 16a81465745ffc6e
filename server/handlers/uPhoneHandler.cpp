/*
 * Charges the sender's credit for text messages, queues them in the store, passes them to a
 * gateway and brings phone replies back to users. Client requests and instruction copies both end
 * in the stored queue, which Dispatch empties right after queueing and again on a timer; a
 * callback then records each outcome. FInFlight holds the ids between hand-over and outcome, so
 * that an overlapping pass does not start a message twice. Replies are stored before they are
 * sent, so one that misses its user waits for the next login.
 */
#include "handlers/uPhoneHandler.h"

#include "link/uProtocolConstant.h"
#include "link/uUserRights.h"
#include "link/uWireJson.h"
#include "link/uWireRecords.h"
#include "net/uChatSession.h"
#include "uChatServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <memory>

TPhoneHandler::TPhoneHandler(TChatServer& server)
    : FServer(server) {
    FServer.Register(protocol::PHONE_MESSAGE,
                     [this](TChatSession* s, const QJsonObject& r) { Send(s, r); });
    FServer.OnAdmitted.push_back([this](TChatSession* s) { DeliverWaiting(s); });
    connect(&FTimer, &QTimer::timeout, this, &TPhoneHandler::Dispatch);
    // Without a gateway the timer never starts and messages only collect in the queue. The period
    // is at least one second: a setting of 0 gives 1000 ms.
    if (!FServer.Settings().SmsGateway.isEmpty())
        FTimer.start(qMax(1, FServer.Settings().SmsDispatchSec) * 1000);
}

// The network manager and running processes are children of this object, so the QObject base
// destroys them.
TPhoneHandler::~TPhoneHandler() = default;

bool TPhoneHandler::IsPhoneNumber(const QString& text) {
    // The whole text has to match: "+12345" passes, "12" is too short and "12-345" has a foreign
    // character.
    static const QRegularExpression pattern(QStringLiteral("^\\+?[0-9]{3,20}$"));
    return pattern.match(text).hasMatch();
}

QString TPhoneHandler::PlainText(const QString& html) {
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = html;
    // Tags go before the entities are decoded, so an escaped "&lt;b&gt;" survives as the visible
    // text "<b>".
    text.remove(tags);
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    // The ampersand comes last: decoded earlier, "&amp;lt;" would turn into "<" instead of "&lt;".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text.simplified();
}

// The request is taken whole or not at all: one malformed number refuses it for all recipients,
// with nothing charged.
void TPhoneHandler::Send(TChatSession* s, const QJsonObject& r) {
    const TAccount& a = s->Account;
    TPhoneMesItem asked;
    wire::Read<wire::TSendPhoneMessage>(r, asked);
    QStringList numbers;
    bool valid = MaySendPhoneMessages(a.EnumModule);
    // Blank entries drop out, so "123, ,456" gives two numbers. A number named twice stays twice
    // and is charged and queued twice.
    for (const QString& n : asked.ToUserList.split(QLatin1Char(','))) {
        const QString number = n.trimmed();
        if (number.isEmpty())
            continue;
        valid = valid && IsPhoneNumber(number);
        numbers.append(number);
    }
    // The signature names the session's own user whatever the request claims.
    const QString signature = a.OperName + QLatin1Char('[') + a.OperID + QLatin1String("]:");
    // A signature the client already put in front is cut off, as it is added again when queueing.
    QString text = asked.Content;
    if (text.startsWith(signature))
        text = text.mid(signature.size());
    int balance = 0;
    // TakeCredit stands last in the chain, so credit is touched only after all other checks have
    // passed. A negative result means the charge was refused.
    const bool ok = valid && !numbers.isEmpty() && !text.trimmed().isEmpty() &&
                    FServer.Accounts().TakeCredit(a.OperID, numbers.size(), &balance) >= 0;
    // The balance is still 0 if no charge was tried, so the answer takes it from the stored
    // account, or from the session's copy if that is not found.
    if (!ok && balance == 0)
        balance = FServer.Accounts().Find(a.OperID).value_or(a).SmsNum;
    bool queued = true;
    // Queue stands left of the &&, so one failed message does not keep the following ones from
    // being queued.
    if (ok)
        for (const QString& number : numbers)
            queued = FServer.Sms().Queue(
                         {0, a.OperID, number, signature + text, asked.IsOnTime, asked.SendDate}) &&
                     queued;
    if (!queued)
        FServer.NotStored(s, QStringLiteral("a text message"));
    FServer.Send(s, protocol::PHONE_MESSAGE,
                 wire::TJsonWriter().Add("ok", ok).Add("smscount", balance).Text());
    if (ok)
        Dispatch();
}

void TPhoneHandler::CopyInstruction(const QString& expertId, const QString& html) {
    const QList<TAccount> subscribers = FServer.Accounts().Subscribers(expertId);
    if (subscribers.isEmpty())
        return;
    const auto expert = FServer.Accounts().Find(expertId);
    const QString text = (expert ? expert->OperName : expertId) + QLatin1Char('[') + expertId +
                         QLatin1String("]:") + PlainText(html);
    for (const TAccount& sub : subscribers) {
        // The number is checked before the charge, so a subscriber without a usable mobile number
        // pays nothing.
        if (!IsPhoneNumber(sub.Mobile) || FServer.Accounts().TakeCredit(sub.OperID, 1, nullptr) < 0)
            continue;
        FServer.Sms().Queue({0, expertId, sub.Mobile, text, false, QString()});
        FServer.SendToUser(sub.OperID, TChatServer::Encode(protocol::DECREASE_CMS_COUNT,
                                                           wire::TJsonWriter().Text()));
    }
    Dispatch();
}

void TPhoneHandler::Dispatch() {
    const QString gateway = FServer.Settings().SmsGateway;
    if (gateway.isEmpty())
        return;
    // A setting that starts with neither scheme is taken as the program to run.
    const bool http = gateway.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                      gateway.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    for (const TSmsOut& m : FServer.Sms().Due(QDateTime::currentDateTime(), 50)) {
        // Servers sharing the database each see the queue: one of them sends a message.
        if (FInFlight.contains(m.ID) || !FServer.Sms().Take(m.ID))
            continue;
        FInFlight.insert(m.ID);
        const int id = m.ID;
        // The callback runs after this loop has moved on, so it holds the id by value and not the
        // message.
        auto done = [this, id](bool sent) {
            FInFlight.remove(id);
            FServer.Sms().MarkDone(id, sent);
        };
        if (http) {
            if (!FNetwork)
                FNetwork = new QNetworkAccessManager(this);
            QNetworkRequest request{QUrl(gateway)};
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QStringLiteral("application/x-www-form-urlencoded"));
            // Every value fully percent-encoded: a form reader takes a bare "+" for a blank.
            QByteArray form;
            for (const auto& [name, value] : {std::pair{"id", QString::number(m.ID)},
                                              {"from", m.FromUser},
                                              {"phone", m.PhoneNum},
                                              {"content", m.Content}})
                form += (form.isEmpty() ? "" : "&") + QByteArray(name) + '=' +
                        QUrl::toPercentEncoding(value);
            QNetworkReply* reply = FNetwork->post(request, form);
            // `finished` also follows a failed request, so this one place ends both outcomes. The
            // reply is deleted later because it is still emitting the signal.
            connect(reply, &QNetworkReply::finished, this, [reply, done] {
                done(reply->error() == QNetworkReply::NoError);
                reply->deleteLater();
            });
        } else {
            // Arguments go straight to the program: no shell ever sees the text.
            auto* process = new QProcess(this);
            // Only a normal exit with code 0 counts as sent; a crash or another code is recorded
            // as failed.
            connect(process, &QProcess::finished, this,
                    [process, done](int code, QProcess::ExitStatus st) {
                        done(st == QProcess::NormalExit && code == 0);
                        process->deleteLater();
                    });
            connect(process, &QProcess::errorOccurred, this,
                    [process, done](QProcess::ProcessError e) {
                        // A program that never started emits no `finished`, so it is ended here.
                        // Other errors, such as a crash, are left to `finished`; handling them
                        // here too would report twice.
                        if (e == QProcess::FailedToStart) {
                            done(false);
                            process->deleteLater();
                        }
                    });
            process->start(gateway, {m.PhoneNum, m.Content});
        }
    }
}

void TPhoneHandler::Deliver(const QString& toUser, int inboxId, const QString& phoneNum,
                            const QString& content) {
    // If no account has this mobile number, the sender fields stay empty and the client gets the
    // number alone.
    const auto from = FServer.Accounts().FindByMobile(phoneNum);
    TPhoneMesItem item;
    if (from) {
        item.FromUser = from->OperID;
        item.FromNickName = from->OperName;
    }
    item.Content = content;
    item.PhoneNum = phoneNum;
    // Marked only when the send reports success; otherwise the reply stays undelivered for
    // DeliverWaiting.
    if (FServer.SendToUser(toUser, TChatServer::Encode(protocol::PHONE_REC_MES,
                                                       wire::Write<wire::TPhoneMessage>(item))))
        FServer.Sms().MarkDelivered(inboxId);
}

void TPhoneHandler::Reply(const QString& toUser, const QString& phoneNum, const QString& content) {
    const auto account = FServer.Accounts().Find(toUser);
    if (!account || !IsPhoneNumber(phoneNum))
        return;
    TSmsIn reply{0, account->OperID, phoneNum, content};
    // Storing comes first, so a reply to an offline user is kept.
    if (FServer.Sms().AddReply(reply) && FServer.IsOnline(account->OperID))
        Deliver(account->OperID, reply.ID, phoneNum, content);
}

void TPhoneHandler::DeliverWaiting(TChatSession* s) {
    // Every login asks: the read runs off the event loop.
    auto waiting = std::make_shared<QList<TSmsIn>>();
    // The first function works on a copied user id and the database it is given, without touching
    // the session. The shared list carries the rows to the second function, which uses the session
    // handed to it.
    FServer.Defer(
        s,
        [waiting, id = s->Account.OperID](TServerDatabase& db) {
            *waiting = TSmsStore(db).Undelivered(id);
        },
        [this, waiting](TChatSession* s) {
            for (const TSmsIn& r : std::as_const(*waiting))
                Deliver(s->Account.OperID, r.ID, r.PhoneNum, r.Content);
        });
}
