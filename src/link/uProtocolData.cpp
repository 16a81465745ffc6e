/*
 * Writes and reads the envelope around each packet's inner JSON text. Outgoing packets are built
 * either as text or directly as terminated GBK bytes; incoming text goes through a quick scan
 * first and a full JSON parse only if that declines.
 */
#include "link/uProtocolData.h"

#include "link/uEnvelopeScan.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "shell/KestLogUnit.h"
#include "shell/uGbk.h"

QString BuildProtocolData(int Code, const QString& Data) {
    return wire::TJsonWriter()
        .Add("protocol", Code)
        .Add("data", Data)
        .Add("version", protocol::ProtocolVersion)
        .Text();
}

QByteArray BuildProtocolPacket(int Code, QStringView Data) {
    QByteArray out;
    out.reserve(gbk::MaxBytes(Data.size()) + 64); // most texts escape little
    out += "{\"protocol\":" + QByteArray::number(Code) + ",\"data\":";
    wire::AppendGbkString(out, Data);
    out += ",\"version\":" + QByteArray::number(protocol::ProtocolVersion) + '}';
    // The receiver cuts the stream at zero bytes, so without this the packet would run into the
    // next one.
    out += '\0';
    return out;
}

bool ResolveProtocolData(const QString& Text, int& Code, QString& Data, int& Version) {
    if (ScanEnvelope(Text, Code, Data, Version))
        return true;
    bool ok = false;
    QString error;
    const QJsonObject envelope = wire::ParseObject(Text, &ok, &error);
    if (!ok) {
        WriteLog(QStringLiteral("ResolveProtocolData"), error + QLatin1String("\r\n") + Text);
        return false;
    }
    // All three results are assigned anew, so nothing from the declined scan remains.
    Code = wire::Int(envelope, QLatin1String("protocol"));
    Data = wire::TextOf(envelope.value(QLatin1String("data")));
    Version = wire::Int(envelope, QLatin1String("version"));
    return true;
}
