#pragma once

// Phone messages: 10020 charges one credit per recipient and queues the messages for the gateway
// (a program run with the number and the text, or an HTTP address posted the form fields id,
// from, phone and content, where any 2xx answer means sent); replies from phones come in through
// the HTTP endpoint and go out as 10024; instruction copies to subscribers cost the subscriber
// one credit each and raise 10033.

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QTimer>

class QNetworkAccessManager;
class TChatServer;
class TChatSession;

class TPhoneHandler : public QObject {
    Q_OBJECT
public:
    explicit TPhoneHandler(TChatServer& server);
    ~TPhoneHandler() override;

    void CopyInstruction(const QString& expertId, const QString& html);
    void Reply(const QString& toUser, const QString& phoneNum, const QString& content);
    // Hands every due queued message to the gateway (also run by a timer).
    void Dispatch();

    static bool IsPhoneNumber(const QString& text);
    // Message text of an HTML room item.
    static QString PlainText(const QString& html);

private:
    void Send(TChatSession* s, const QJsonObject& r);
    void DeliverWaiting(TChatSession* s);
    // Hands a reply to its addressee wherever it is online; it counts as delivered then.
    void Deliver(const QString& toUser, int inboxId, const QString& phoneNum,
                 const QString& content);

    TChatServer& FServer;
    QTimer FTimer;
    QNetworkAccessManager* FNetwork = nullptr;
    QSet<int> FInFlight;
};
