#pragma once

// Cuts the inbound byte stream into packets at each zero byte and decodes them from GBK.

#include <QByteArray>
#include <QString>
#include <QStringList>

class TPacketFramer {
public:
    static constexpr qsizetype MaxPacketBytes = 4 * 1024 * 1024;

    // Appends received bytes and moves every complete packet into `packets`. Returns false once
    // the bytes after the last zero byte exceed MaxPacketBytes; the stream is then unusable.
    bool Feed(const QByteArray& bytes, QStringList& packets);
    qsizetype Pending() const { return FBuffer.size(); }

private:
    QByteArray FBuffer;
};
