#include "shell/uGbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace gbk {

namespace {

bool Ascii(char16_t c) {
    return c < 0x80;
}

// One converter per thread, reset for each run: opening one costs more than converting a packet.
QStringEncoder& Encoder() {
    static thread_local QStringEncoder encoder("GBK");
    return encoder;
}

} // namespace

qsizetype MaxBytes(qsizetype units) {
    return Encoder().requiredSpace(units);
}

char* Write(char* out, QStringView text) {
    // ASCII is the same in GBK and makes up most of a packet: it is copied, and only the runs of
    // other characters go through the converter.
    QStringEncoder& encoder = Encoder();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        for (; i < n && Ascii(text[i].unicode()); ++i)
            *out++ = char(text[i].unicode());
        const qsizetype from = i;
        for (; i < n && !Ascii(text[i].unicode()); ++i) {
        }
        if (i == from)
            continue;
        encoder.resetState();
        if (!QChar::isHighSurrogate(text[i - 1].unicode())) {
            out = encoder.appendToBuffer(out, text.sliced(from, i - from));
            continue;
        }
        // A lone high surrogate is judged with an ASCII character after it (the one that
        // follows, or one as in a longer text), whose byte is then taken back.
        out = encoder.appendToBuffer(out, text.sliced(from, i - from - 1));
        const char16_t lone[] = {text[i - 1].unicode(), u' '};
        encoder.resetState();
        out = encoder.appendToBuffer(out, QStringView(lone, 2)) - 1;
    }
    return out;
}

QByteArray Encode(QStringView text) {
    QByteArray out;
    // Room for a terminator too, which callers often add.
    out.resize(MaxBytes(text.size()) + 1);
    out.truncate(Write(out.data(), text) - out.constData());
    return out;
}

QString Decode(QByteArrayView bytes) {
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

} // namespace gbk
