/*
 * Carries packets as WebSocket text messages: wslay does the protocol, and the callbacks give it
 * memory buffers in place of a socket. Feed lends the received bytes to Recv, and Message appends
 * the decoded texts to the caller's list. Outgoing frames, wslay's own answers included, wait in
 * its queue until Pump has Send collect them in FOutput. After Feed the caller therefore has to
 * ask TakeOutput for answers and WantsClose for the end of the stream.
 */
#include "net/uWebSocketFraming.h"

#include "shell/uGbk.h"

#include <QStringDecoder>
#include <cstring>
#include <wslay/wslay.h>

struct TWebSocketFraming::TCallbacks {
    static TWebSocketFraming& Of(void* user) { return *static_cast<TWebSocketFraming*>(user); }

    static ssize_t Recv(wslay_event_context_ptr ctx, uint8_t* buf, size_t len, int, void* user) {
        QByteArrayView& input = Of(user).FInput;
        // With the lent bytes used up, "would block" ends wslay_event_recv without an error, and a
        // half-received frame waits in the context for the next Feed.
        if (input.isEmpty()) {
            wslay_event_set_error(ctx, WSLAY_ERR_WOULDBLOCK);
            return -1;
        }
        const size_t n = std::min(len, size_t(input.size()));
        std::memcpy(buf, input.data(), n);
        input = input.sliced(qsizetype(n));
        return ssize_t(n);
    }

    static ssize_t Send(wslay_event_context_ptr, const uint8_t* data, size_t len, int, void* user) {
        Of(user).FOutput.append(reinterpret_cast<const char*>(data), qsizetype(len));
        return ssize_t(len);
    }

    static void Message(wslay_event_context_ptr, const wslay_event_on_msg_recv_arg* arg,
                        void* user) {
        TWebSocketFraming& self = Of(user);
        if (arg->opcode == WSLAY_BINARY_FRAME) {
            self.Close(WSLAY_CODE_UNSUPPORTED_DATA);
            return;
        }
        // wslay reports control frames here too and queues the pong or close answer itself, so
        // they carry no packet.
        if (arg->opcode != WSLAY_TEXT_FRAME || !self.FPackets)
            return;
        // Stateless makes a sequence cut off at the message's end an error. Building the QString
        // runs the conversion, so hasError has to be asked after it.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8(
            QByteArrayView(reinterpret_cast<const char*>(arg->msg), qsizetype(arg->msg_length)));
        if (utf8.hasError()) {
            self.Close(WSLAY_CODE_INVALID_FRAME_PAYLOAD_DATA);
            return;
        }
        self.FPackets->append(std::move(text));
    }
};

// wslay keeps `this` as the user pointer for its callbacks, so the object must stay at one
// address. The masking callback can be null because a server does not mask.
TWebSocketFraming::TWebSocketFraming(qsizetype maxPacketBytes) {
    static const wslay_event_callbacks callbacks{
        &TCallbacks::Recv, &TCallbacks::Send,   nullptr, nullptr, nullptr,
        nullptr,           &TCallbacks::Message};
    if (wslay_event_context_server_init(&FContext, &callbacks, this) != 0)
        FContext = nullptr;
    else
        SetMaxPacketBytes(maxPacketBytes);
}

TWebSocketFraming::~TWebSocketFraming() {
    if (FContext)
        wslay_event_context_free(FContext);
}

void TWebSocketFraming::SetMaxPacketBytes(qsizetype bytes) {
    if (FContext)
        wslay_event_config_set_max_recv_msg_length(FContext, uint64_t(bytes));
}

bool TWebSocketFraming::Feed(QByteArrayView bytes, QStringList& packets) {
    if (!FContext)
        return false;
    if (FFailed || !wslay_event_get_read_enabled(FContext))
        return true; // after a close: the rest is ignored
    FInput = bytes;
    FPackets = &packets;
    const int result = wslay_event_recv(FContext);
    FPackets = nullptr;
    FInput = {};
    // On a broken frame wslay has queued its close frame; the session sends it and closes.
    if (result != 0)
        FFailed = true;
    return true;
}

QByteArray TWebSocketFraming::Pump() {
    if (wslay_event_send(FContext) != 0)
        FFailed = true;
    return std::exchange(FOutput, {});
}

QByteArray TWebSocketFraming::TakeOutput() {
    if (!FContext || !wslay_event_want_write(FContext))
        return {};
    return Pump();
}

// A close frame counts as sent once Pump has moved it to FOutput, so the caller still has to write
// the bytes it took before closing.
bool TWebSocketFraming::WantsClose() const {
    return FFailed || !FContext || wslay_event_get_close_sent(FContext) ||
           wslay_event_get_close_received(FContext);
}

// Reading stops at once: later frames in the same Feed are dropped, while packets already appended
// stay. The close frame itself waits for Pump.
void TWebSocketFraming::Close(quint16 code) {
    wslay_event_queue_close(FContext, code, nullptr, 0);
    wslay_event_shutdown_read(FContext);
}

QByteArray TWebSocketFraming::Goodbye() {
    if (!FContext || !wslay_event_get_write_enabled(FContext) ||
        wslay_event_get_close_sent(FContext))
        return {};
    Close(WSLAY_CODE_NORMAL_CLOSURE);
    return Pump();
}

QByteArray TWebSocketFraming::Wrap(const QByteArray& packet) {
    if (!FContext || !wslay_event_get_write_enabled(FContext) ||
        wslay_event_get_close_sent(FContext))
        return {};
    // A broadcast hands every member the same packet: it is framed once (server frames are
    // not masked, so the bytes are alike for all).
    thread_local QByteArray lastPacket;
    thread_local QByteArray lastFrame;
    // Holding lastPacket keeps its shared buffer from being freed or changed in place, so an equal
    // address and size mean equal bytes without comparing them.
    if (!packet.isEmpty() && packet.constData() == lastPacket.constData() &&
        packet.size() == lastPacket.size())
        return lastFrame;
    // One message per packet: the bytes may hold several, each ending with its zero byte.
    for (qsizetype from = 0; from < packet.size();) {
        // For "ab\0cd\0" the ends are 2 and 5, giving the messages "ab" and "cd"; a tail without a
        // zero byte becomes a message of its own.
        qsizetype end = packet.indexOf('\0', from);
        if (end < 0)
            end = packet.size();
        // Text frames must be UTF-8, while the packet is GBK. wslay copies the message when
        // queuing it, so `text` may end with this round.
        const QByteArray text =
            gbk::Decode(QByteArrayView(packet).sliced(from, end - from)).toUtf8();
        from = end + 1;
        const wslay_event_msg message{WSLAY_TEXT_FRAME,
                                      reinterpret_cast<const uint8_t*>(text.constData()),
                                      size_t(text.size())};
        if (wslay_event_queue_msg(FContext, &message) != 0)
            return {};
    }
    QByteArray frame = Pump();
    lastPacket = packet;
    lastFrame = frame;
    return frame;
}
