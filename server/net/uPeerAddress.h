#pragma once

// The remote address of a connection as a small value (IPv4 kept in its IPv6-mapped form), so
// that limits can be counted per address without a QHostAddress per connection.

#include <QHashFunctions>
#include <QString>
#include <QtGlobal>
#include <optional>

struct TPeerAddress {
    quint64 Hi = 0;
    quint64 Lo = 0;

    // The peer of a connected socket; zero when it cannot be read.
    static TPeerAddress Of(int descriptor);
    // A numeric IPv4 or IPv6 address; nothing when `text` is none.
    static std::optional<TPeerAddress> Parse(const QString& text);
    QString Text() const;

    friend bool operator==(const TPeerAddress& a, const TPeerAddress& b) {
        return a.Hi == b.Hi && a.Lo == b.Lo;
    }
    friend bool operator!=(const TPeerAddress& a, const TPeerAddress& b) { return !(a == b); }
};

inline size_t qHash(const TPeerAddress& a, size_t seed = 0) noexcept {
    return qHashMulti(seed, a.Hi, a.Lo);
}
