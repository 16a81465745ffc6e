#include "shell/uGbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace gbk {

namespace {

bool Ascii(char16_t c) {
    return c < 0x80;
}

} // namespace

QByteArray Encode(QStringView text) {
    // ASCII is the same in GBK and makes up most of a packet: it is copied, and only the runs
    // of other characters go through the converter. One converter per thread, reset for each
    // run (opening one costs more than converting a packet).
    static thread_local QStringEncoder encoder("GBK");
    QByteArray out;
    // Room for a terminator too, which callers often add.
    out.resize(encoder.requiredSpace(text.size()) + 1);
    char* w = out.data();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        for (; i < n && Ascii(text[i].unicode()); ++i)
            *w++ = char(text[i].unicode());
        const qsizetype from = i;
        for (; i < n && !Ascii(text[i].unicode()); ++i) {
        }
        // A lone high surrogate is judged with the character after it, as in one pass.
        if (i < n && i > from && QChar::isHighSurrogate(text[i - 1].unicode()))
            ++i;
        if (i > from) {
            encoder.resetState();
            w = encoder.appendToBuffer(w, text.sliced(from, i - from));
        }
    }
    out.truncate(w - out.constData());
    return out;
}

QString Decode(QByteArrayView bytes) {
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

} // namespace gbk
