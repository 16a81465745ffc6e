/*
 * Does the arithmetic on fixed-point amounts held as whole ten-thousandths. Calculations run in
 * 128 bits and are checked against the 64-bit range before a TCurr is made, so an overflow becomes
 * an empty optional and not a wrapped number.
 */
#include "tools/uCurrency.h"

#include <algorithm>
#include <limits>

namespace {

// Wide enough for the product of two 64-bit raw values, at most 2 to the power 126.
__extension__ typedef __int128 TWide;

bool InRange(TWide Raw) {
    return Raw <= std::numeric_limits<qint64>::max() && Raw >= std::numeric_limits<qint64>::min();
}

std::optional<TCurr> FromWide(TWide Raw) {
    return InRange(Raw) ? std::optional(TCurr::FromRaw(qint64(Raw))) : std::nullopt;
}

} // namespace

// Collects whole part and decimals separately, then joins them: "-1.23456" gives whole 1, fraction
// 2345 and a round-up, so raw -12346. ".5" and "5." are accepted; a lone sign or point is not.
std::optional<TCurr> TCurr::Parse(const QString& Text) {
    const QString s = Text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        negative = s[i++] == u'-';
    TWide whole = 0;
    qint64 fraction = 0; // in units of 1 / Scale
    int decimals = 0;
    int digits = 0;
    bool point = false;
    bool roundUp = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int d = c.unicode() - u'0';
        ++digits;
        if (!point) {
            whole = whole * 10 + d;
            // Checked at each digit, so a very long number stops here before it can overflow the
            // wide type.
            if (!InRange(whole * Scale))
                return std::nullopt;
        } else if (decimals < 4) {
            fraction = fraction * 10 + d;
            ++decimals;
        } else if (decimals++ == 4) {
            // Only the fifth decimal decides the rounding; later ones just have to be digits.
            roundUp = d >= 5;
        }
    }
    if (digits == 0)
        return std::nullopt;
    // Pads to four places: for "1.5" the 5 becomes 5000.
    for (int k = std::min(decimals, 4); k < 4; ++k)
        fraction *= 10;
    TWide raw = whole * Scale + fraction + (roundUp ? 1 : 0);
    // The sign is applied before the range check because the lowest negative value has no positive
    // counterpart in 64 bits.
    if (negative)
        raw = -raw;
    return FromWide(raw);
}

QString TCurr::ToString() const {
    const TWide raw = FRaw;
    const TWide magnitude = raw < 0 ? -raw : raw;
    QString text = QString::number(qulonglong(magnitude / Scale));
    // Padding keeps leading zeros: raw 500 gives "0500", then "05", and the text 0.05.
    QString fraction = QString::number(qulonglong(magnitude % Scale)).rightJustified(4, u'0');
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return raw < 0 ? u'-' + text : text;
}

std::optional<TCurr> TCurr::Add(TCurr A, TCurr B) {
    return FromWide(TWide(A.FRaw) + B.FRaw);
}

std::optional<TCurr> TCurr::Sub(TCurr A, TCurr B) {
    return FromWide(TWide(A.FRaw) - B.FRaw);
}

std::optional<TCurr> TCurr::Distance(TCurr A, TCurr B) {
    const TWide difference = TWide(A.FRaw) - B.FRaw;
    return FromWide(difference < 0 ? -difference : difference);
}

std::optional<TCurr> TCurr::TruncRatio(TCurr A, TCurr B, TCurr C, TCurr D, int Factor) {
    // Both products carry Scale twice, so their quotient is the plain ratio.
    const TWide numerator = TWide(A.FRaw) * B.FRaw;
    TWide divisor = 0;
    if (__builtin_mul_overflow(TWide(C.FRaw) * D.FRaw, TWide(Factor), &divisor) || divisor == 0)
        return std::nullopt;
    const TWide whole = numerator / divisor; // C++ division cuts toward zero
    // Leaves room for the multiplication by Scale below.
    if (whole > std::numeric_limits<qint64>::max() / Scale ||
        whole < std::numeric_limits<qint64>::min() / Scale)
        return std::nullopt;
    return TCurr(qint64(whole) * Scale);
}

std::optional<TCurr> TCurr::TruncProduct(TCurr A, TCurr B) {
    const TCurr one = FromWhole(1);
    // For 2.5 × 3 the quotient is 7.5, cut to 7.
    return TruncRatio(A, B, one, one, 1);
}
