#pragma once

// A session's packets as WebSocket messages (server side, RFC 6455, through wslay): each text
// message is one packet's envelope in UTF-8, without the zero byte of the TCP stream. Pings are
// answered; a binary message is refused with 1003, one beyond the packet limit with 1009, text
// that is not UTF-8 with 1007 and a broken frame with 1002 or a close without status (wslay's
// own checks). A framing that sent its close frame takes nothing more.

#include "net/uSessionFraming.h"

struct wslay_event_context;

class TWebSocketFraming : public TSessionFraming {
public:
    explicit TWebSocketFraming(qsizetype maxPacketBytes);
    ~TWebSocketFraming() override;
    TWebSocketFraming(const TWebSocketFraming&) = delete;
    TWebSocketFraming& operator=(const TWebSocketFraming&) = delete;

    bool Feed(QByteArrayView bytes, QStringList& packets) override;
    QByteArray Wrap(const QByteArray& packet) override;
    QByteArray TakeOutput() override;
    bool WantsClose() const override;
    QByteArray Goodbye() override;
    void SetMaxPacketBytes(qsizetype bytes) override;

private:
    struct TCallbacks;
    void Close(quint16 code);
    QByteArray Pump();

    wslay_event_context* FContext = nullptr;
    QByteArrayView FInput; // what Feed is handing to wslay
    QByteArray FOutput;    // what wslay wrote
    QStringList* FPackets = nullptr;
    bool FFailed = false;
};
