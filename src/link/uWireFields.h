#pragma once

// Visitors that carry a record between its members and the wire. A packet declares its fields
// once, as a static `Fields(record…, visitor)` calling `v("key", r.Member)` in the wire's order
// (link/uWireRecords.h); writing and lenient reading both walk that one list.

#include "link/DataUnit.h"
#include "link/uEnvelopeScan.h"
#include "link/uWireJson.h"

namespace wire {

// Marks a member that holds JSON text: it goes out as a string and is read from a string or an
// embedded object/array alike.
struct TEmbeddedJson {};
inline constexpr TEmbeddedJson EmbeddedJson{};

// Adds each visited field to a writer, in the order visited.
class TFieldWriter {
public:
    explicit TFieldWriter(TJsonWriter& w)
        : FW(w) {}
    void operator()(const char* key, const QString& v) { FW.Add(key, v); }
    void operator()(const char* key, const QString& v, TEmbeddedJson) { FW.Add(key, v); }
    void operator()(const char* key, int v) { FW.Add(key, v); }
    void operator()(const char* key, qint64 v) { FW.Add(key, v); }
    void operator()(const char* key, quint32 v) { FW.Add(key, qint64(v)); }
    void operator()(const char* key, bool v) { FW.Add(key, v); }
    void operator()(const char* key, TPlayType v) { FW.Add(key, int(v)); }

private:
    TJsonWriter& FW;
};

// Reads each visited field as the peers do: a missing member or one of another type reads as
// 0, empty or false; a number out of its member's range reads as 0 (a play type as PT_Play).
class TFieldReader {
public:
    explicit TFieldReader(const QJsonObject& o)
        : FO(o) {}
    void operator()(const char* key, QString& v) { v = Str(FO, QLatin1String(key)); }
    void operator()(const char* key, QString& v, TEmbeddedJson) {
        v = TextOf(FO.value(QLatin1String(key)));
    }
    void operator()(const char* key, int& v) { v = Int(FO, QLatin1String(key)); }
    void operator()(const char* key, qint64& v) { v = Int64(FO, QLatin1String(key)); }
    void operator()(const char* key, quint32& v) {
        const qint64 n = Int64(FO, QLatin1String(key));
        v = n < 0 || n > qint64(0xFFFFFFFFu) ? 0u : quint32(n);
    }
    void operator()(const char* key, bool& v) { v = Bool(FO, QLatin1String(key)); }
    void operator()(const char* key, TPlayType& v) {
        const int n = Int(FO, QLatin1String(key));
        v = n >= PT_Play && n <= PT_Stop ? TPlayType(n) : PT_Play;
    }

private:
    const QJsonObject& FO;
};

// The same reading over an object the quick reader has read (which holds no nested values).
class TFlatFieldReader {
public:
    explicit TFlatFieldReader(const TFlatObject& o)
        : FO(o) {}
    void operator()(const char* key, QString& v) {
        const TFlatObject::TMember* m = FO.Find(QLatin1String(key));
        v = m && m->Kind == TFlatObject::TKind::String ? m->Text : QString();
    }
    void operator()(const char* key, QString& v, TEmbeddedJson) { (*this)(key, v); }
    void operator()(const char* key, int& v) { v = Number(key); }
    void operator()(const char* key, qint64& v) { v = Number(key); }
    void operator()(const char* key, quint32& v) { v = quint32(qMax(0, Number(key))); }
    void operator()(const char* key, bool& v) {
        const TFlatObject::TMember* m = FO.Find(QLatin1String(key));
        v = m && m->Kind == TFlatObject::TKind::True;
    }
    void operator()(const char* key, TPlayType& v) {
        const int n = Number(key);
        v = n >= PT_Play && n <= PT_Stop ? TPlayType(n) : PT_Play;
    }

private:
    int Number(const char* key) const {
        const TFlatObject::TMember* m = FO.Find(QLatin1String(key));
        return m && m->Kind == TFlatObject::TKind::Integer ? m->Number : 0;
    }

    const TFlatObject& FO;
};

// Appends packet P's fields of `records` to `w`, for packets that carry more than records.
template <typename P, typename... R> TJsonWriter& WriteFields(TJsonWriter& w, const R&... records) {
    TFieldWriter v(w);
    P::Fields(records..., v);
    return w;
}

// Packet P's inner object of `records`.
template <typename P, typename... R> QString Write(const R&... records) {
    TJsonWriter w;
    WriteFields<P>(w, records...);
    return std::move(w).Text();
}

// Fills `records` from packet P's inner object; members P does not carry are left as they are.
template <typename P, typename... R> void Read(const QJsonObject& o, R&... records) {
    TFieldReader v(o);
    P::Fields(records..., v);
}
template <typename P, typename... R> void Read(const TFlatObject& o, R&... records) {
    TFlatFieldReader v(o);
    P::Fields(records..., v);
}

} // namespace wire
