#include "shell/uGbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace gbk {

QByteArray Encode(QStringView text) {
    // Encoders keep state between calls, so each call gets its own.
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QString Decode(QByteArrayView bytes) {
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

} // namespace gbk
