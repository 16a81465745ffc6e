#pragma once

// Money and prices of the trade model: fixed-point values with four decimals, read from typed
// text and written back in the shortest decimal form (no trailing zeros, no trailing point).
// Nothing wraps: a value or result outside the range gives no value at all.

#include <QString>
#include <QtGlobal>
#include <optional>

class TCurr {
public:
    static constexpr qint64 Scale = 10000;

    constexpr TCurr() = default;
    static constexpr TCurr FromWhole(int Value) { return TCurr(qint64(Value) * Scale); }
    // The value times Scale.
    static constexpr TCurr FromRaw(qint64 Raw) { return TCurr(Raw); }

    // Trimmed text: an optional sign, digits with at most one decimal point. Decimals beyond the
    // fourth are rounded half away from zero. Anything else, empty text included, is no value.
    static std::optional<TCurr> Parse(const QString& Text);
    QString ToString() const;

    qint64 Raw() const { return FRaw; }
    int Sign() const { return FRaw > 0 ? 1 : FRaw < 0 ? -1 : 0; }
    bool operator==(TCurr Other) const { return FRaw == Other.FRaw; }
    bool operator<(TCurr Other) const { return FRaw < Other.FRaw; }
    bool operator>(TCurr Other) const { return FRaw > Other.FRaw; }

    static std::optional<TCurr> Add(TCurr A, TCurr B);
    static std::optional<TCurr> Sub(TCurr A, TCurr B);
    // |A − B|
    static std::optional<TCurr> Distance(TCurr A, TCurr B);
    // The whole part, cut toward zero, of (A × B) / (C × D × Factor). No value when the divisor
    // is zero or the result is out of range; callers tell the two apart by testing the divisor.
    static std::optional<TCurr> TruncRatio(TCurr A, TCurr B, TCurr C, TCurr D, int Factor);
    // The whole part, cut toward zero, of A × B.
    static std::optional<TCurr> TruncProduct(TCurr A, TCurr B);

private:
    explicit constexpr TCurr(qint64 Raw)
        : FRaw(Raw) {}

    qint64 FRaw = 0; // the value times Scale
};
