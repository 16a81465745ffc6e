/*
 * Turns socket peers and numeric text into one 128-bit value and back. Of and Parse both fill
 * sixteen bytes in network order and pack them with FromBytes, so a client gets the same value
 * from either source. Text unpacks that layout.
 */
#include "net/uPeerAddress.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

TPeerAddress FromBytes(const unsigned char (&bytes)[16]) {
    TPeerAddress a;
    for (int i = 0; i < 8; ++i) {
        a.Hi = (a.Hi << 8) | bytes[i];
        a.Lo = (a.Lo << 8) | bytes[i + 8];
    }
    return a;
}

// Writes just the last six bytes; the caller must pass the others zeroed, or Text would not see
// the mapped form.
void MapV4(const void* v4, unsigned char (&bytes)[16]) {
    bytes[10] = bytes[11] = 0xff;
    std::memcpy(bytes + 12, v4, 4);
}

} // namespace

TPeerAddress TPeerAddress::Of(int descriptor) {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    unsigned char bytes[16] = {};
    if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&storage), &length) != 0)
        return {};
    if (storage.ss_family == AF_INET)
        MapV4(&reinterpret_cast<const sockaddr_in*>(&storage)->sin_addr, bytes);
    else if (storage.ss_family == AF_INET6)
        std::memcpy(bytes, &reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_addr, 16);
    return FromBytes(bytes);
}

std::optional<TPeerAddress> TPeerAddress::Parse(const QString& text) {
    const QByteArray latin = text.trimmed().toLatin1();
    unsigned char bytes[16] = {};
    in_addr v4{};
    if (inet_pton(AF_INET, latin.constData(), &v4) == 1)
        MapV4(&v4, bytes);
    else if (inet_pton(AF_INET6, latin.constData(), bytes) != 1)
        return std::nullopt;
    return FromBytes(bytes);
}

QString TPeerAddress::Text() const {
    unsigned char bytes[16];
    for (int i = 0; i < 8; ++i) {
        bytes[7 - i] = static_cast<unsigned char>(Hi >> (8 * i));
        bytes[15 - i] = static_cast<unsigned char>(Lo >> (8 * i));
    }
    char text[INET6_ADDRSTRLEN] = {};
    const bool mapped = Hi == 0 && (Lo >> 32) == 0xffff;
    if (mapped)
        inet_ntop(AF_INET, bytes + 12, text, sizeof text);
    else
        inet_ntop(AF_INET6, bytes, text, sizeof text);
    return QString::fromLatin1(text);
}
