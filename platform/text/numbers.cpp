/*
 * Implements reading and writing of numbers in the Pascal conventions the header describes. rund
 * scales by a power of ten from pow10l, rounds the magnitude with a small guard and reapplies the
 * sign. formatReal and formatMask both round through rund before turning the value into text, so
 * printed values match rounded amounts. parseReal and parseLong check the text's grammar character
 * by character first and only then convert, returning an empty optional for every failure.
 */
#include "platform/text/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace platform::text {

namespace {

// Raises 10 to n by squaring: for n = 3, bit 1 multiplies r by 10 and squares b to 100, bit 2
// multiplies r by 100, giving 1000; a negative n takes the reciprocal of the positive power, so -1
// gives 0.1.
long double pow10l(int n)
{
    long double r = 1.0L;
    long double b = 10.0L;
    for (int e = n < 0 ? -n : n; e; e >>= 1, b *= b)
        if (e & 1)
            r *= b;
    return n < 0 ? 1.0L / r : r;
}

// Only ASCII '0' to '9' count as digits, whatever the locale.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

double rund(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // Beyond 2^53 a double has no fraction left to round.
    const long double scale = pow10l(decimals);
    // Rounding works on the magnitude so that halves go away from zero for both signs; the sign is
    // put back at the end.
    const long double scaled = std::fabs(static_cast<long double>(value)) * scale;
    // Scaled magnitudes at or above 9e18 are returned unchanged; 1e300 at two places lands here.
    if (scaled >= 9.0e18L)
        return value;
    // 2.675 at two places scales to about 267.4999999; adding 0.5 and the 1e-6 guard lifts it past
    // 268, so floor gives 268 and the result is 2.68. With decimals -1, 1235 is scaled by 0.1 to
    // 123.5, rounds to 124 and divides back to 1240.
    const long double whole = std::floor(scaled + 0.5L + 1.0e-6L);
    const long double result = whole / scale;
    return static_cast<double>(value < 0 ? -result : result);
}

std::optional<double> parseReal(QByteArrayView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    // The sign is only stepped over here; from_chars reads a minus itself, and a plus is skipped
    // before conversion.
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    const qsizetype intStart = i;
    while (i < n && isDigit(s[i]))
        ++i;
    const bool hasInt = i > intStart;
    bool hasFrac = false;
    if (i < n && s[i] == '.') {
        ++i;
        const qsizetype fracStart = i;
        while (i < n && isDigit(s[i]))
            ++i;
        hasFrac = i > fracStart;
        if (!hasFrac)
            return std::nullopt; // "12." is not a number to Pascal
    }
    // A lone sign, a lone "." or an empty text has no digits before or after a point.
    if (!hasInt && !hasFrac)
        return std::nullopt;
    // The exponent needs at least one digit after its optional sign, so "1e" and "1e+" are
    // refused.
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        const qsizetype expStart = i;
        while (i < n && isDigit(s[i]))
            ++i;
        if (i == expStart)
            return std::nullopt;
    }
    // Anything left over, such as a blank, a comma, a second point or the x of "0x10", means the
    // text is more than a number.
    if (i != n)
        return std::nullopt;
    // from_chars does the correctly rounded conversion and, unlike strtod,
    // ignores the C locale (Qt programs run with the user's, e.g. de_DE).
    const char *first = s.data();
    // The text is not empty here, since the checks above require at least one digit, so reading
    // its first character stays in bounds.
    if (*first == '+')
        ++first; // from_chars takes no plus sign
    double v = 0;
    const auto [end, ec] = std::from_chars(first, s.data() + n, v);
    if (ec != std::errc() || end != s.data() + n)
        return std::nullopt; // also beyond the range of a double
    return v;
}

std::optional<std::int32_t> parseLong(QByteArrayView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    if (i == n)
        return std::nullopt;
    std::int64_t v = 0;
    for (; i < n; ++i) {
        if (!isDigit(s[i]))
            return std::nullopt;
        v = v * 10 + (s[i] - '0');
        // Accumulating in 64 bits and stopping once past 2^31 keeps even a 20-digit text from
        // overflowing; the limit is one above INT32_MAX so that -2147483648 can still be read.
        if (v > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        v = -v;
    // This final check rejects +2147483648, which passed the loop's limit.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

namespace {

// Pads with blanks on the left up to width but never shortens, so a longer text comes back whole.
QByteArray rightAlign(QByteArray s, int width)
{
    if (s.size() < width)
        s.prepend(QByteArray(width - s.size(), ' '));
    return s;
}

QByteArray formatFloating(double value)
{
    // Pascal writes 10 fraction digits and a two-digit (or longer) exponent.
    char buf[64];
    // The magnitude is formatted and the sign added afterwards, so a positive value gets a blank
    // in its place.
    std::snprintf(buf, sizeof buf, "%.10E", std::fabs(value));
    QByteArray s(buf);
    const qsizetype e = s.indexOf('E');
    if (e >= 0) {
        const char sign = s[e + 1];
        QByteArray digits = s.mid(e + 2);
        // The C library writes at least two exponent digits but may write more; leading zeros
        // beyond two are dropped, so E+002 becomes E+02 while E+123 stays.
        while (digits.size() > 2 && digits.startsWith('0'))
            digits.remove(0, 1);
        s = s.left(e + 1) + sign + digits;
    }
    s.prepend(value < 0 ? '-' : ' ');
    return s;
}

} // namespace

QByteArray formatReal(double value, int width, int decimals)
{
    if (!std::isfinite(value))
        return rightAlign(std::isnan(value) ? QByteArray("NAN") : QByteArray(value < 0 ? "-INF" : "INF"), width);
    // Any negative decimals choose the floating form.
    if (decimals < 0)
        return rightAlign(formatFloating(value), width);
    if (decimals > 30)
        decimals = 30;
    const double r = rund(value, decimals);
    // -0.001 at two places rounds to -0.0, which compares equal to 0, so it is replaced by +0.0
    // and written "0.00" rather than "-0.00".
    QByteArray s = QByteArray::number(r == 0 ? 0.0 : r, 'f', decimals);
    return rightAlign(s, width);
}

QByteArray formatLong(std::int64_t value)
{
    return QByteArray::number(static_cast<qlonglong>(value));
}

QByteArray formatMask(QByteArrayView mask, double value)
{
    // The decimal point is the first "." directly followed by a digit place;
    // any other point is text.
    qsizetype point = -1;
    // Finds the first "." followed directly by "#"; in "Nr. ####" the point is followed by a blank
    // and stays text.
    for (qsizetype i = 0; i + 1 < mask.size() && point < 0; ++i)
        if (mask[i] == '.' && mask[i + 1] == '#')
            point = i;
    const qsizetype firstHash = mask.indexOf('#');
    int before = 0;
    int after = 0;
    // "#" after the point count as fraction places and all others as integer places; "#,###.##"
    // gives 4 and 2.
    for (qsizetype i = 0; i < mask.size(); ++i)
        if (mask[i] == '#')
            (point >= 0 && i > point ? after : before) += 1;

    const double r = rund(value, after);
    // Formatting with exactly `after` places makes fracPart as long as the count of "#" after the
    // point, which the fraction fill below relies on.
    QByteArray digits = QByteArray::number(std::fabs(r), 'f', after);
    QByteArray intPart = digits;
    QByteArray fracPart;
    if (after > 0) {
        const qsizetype dot = digits.indexOf('.');
        intPart = digits.left(dot);
        fracPart = digits.mid(dot + 1);
    }
    const bool negative = r < 0;
    // A minus sign needs a digit place of its own, so -5 needs two places and the mask "#" gets
    // "*".
    const int needed = int(intPart.size()) + (negative ? 1 : 0);
    QByteArray out(mask.data(), mask.size());
    // Non-finite values and values too wide for the integer places keep every other mask character
    // and only star the "#".
    if (!std::isfinite(value) || needed > before) {
        for (qsizetype i = 0; i < out.size(); ++i)
            if (out[i] == '#')
                out[i] = '*';
        return out;
    }

    // Fraction: left to right from the point.
    int f = 0;
    if (point >= 0)
        for (qsizetype i = point + 1; i < out.size(); ++i)
            if (out[i] == '#')
                out[i] = fracPart[f++];

    // Integer part: right to left from the point (or the end).
    const qsizetype intEnd = point >= 0 ? point : out.size();
    qsizetype k = intPart.size() - 1;
    bool signDone = !negative;
    // Walking left from the point, each "#" takes the next lower digit, then one "-" if negative,
    // then blanks. For "#,###.##" and 12.3 the places get 2, 1, blank, blank, and the comma
    // becomes a blank because no digit is left: "   12.30".
    for (qsizetype i = intEnd - 1; i >= 0; --i) {
        const char m = out[i];
        if (m == '#') {
            if (k >= 0)
                out[i] = intPart[k--];
            else if (!signDone) {
                out[i] = '-';
                signDone = true;
            } else
                out[i] = ' ';
        } else if (m == ',' && i > firstHash) {
            out[i] = k >= 0 ? ',' : ' ';
        }
    }
    return out;
}

} // namespace platform::text
