/*
 * Converts between doubles and the six-byte real layout the header describes. Decoding rebuilds (1
 * + mantissa / 2^39) × 2^(exponent − 129) from the bytes; encoding splits the magnitude with
 * frexp, rounds the 39 fraction bits to nearest and writes them low byte first, with the sign in
 * the top bit of byte 5.
 */
#include "platform/text/real48.h"

#include <cmath>
#include <cstring>

namespace platform::text {

namespace {
constexpr int kBias = 129;
constexpr std::uint64_t kMantissaBits = 39;
constexpr std::uint64_t kMantissaOne = std::uint64_t(1) << kMantissaBits;
} // namespace

double real48Max()
{
    // (2 − 2^-39) × 2^126: exponent byte 255 less the bias 129, mantissa all ones.
    return std::ldexp(2.0 - std::ldexp(1.0, -int(kMantissaBits)), 255 - kBias);
}

double real48ToDouble(const unsigned char *b)
{
    if (b[0] == 0)
        return 0.0;
    // The low seven bits of byte 5 are the mantissa's top bits; bytes 4 down to 1 follow, so byte
    // 1 ends up lowest.
    std::uint64_t mant = std::uint64_t(b[5] & 0x7f);
    for (int i = 4; i >= 1; --i)
        mant = (mant << 8) | b[i];
    const double m = 1.0 + std::ldexp(double(mant), -int(kMantissaBits));
    const double v = std::ldexp(m, int(b[0]) - kBias);
    return (b[5] & 0x80) ? -v : v;
}

double real48ToDouble(const Real48Bytes &bytes) { return real48ToDouble(bytes.data()); }

void doubleToReal48(double value, unsigned char *out)
{
    // Zeroing first makes each early return below leave an encoded 0.
    std::memset(out, 0, 6);
    if (value == 0.0 || std::isnan(value))
        return;
    const bool negative = value < 0;
    double a = std::fabs(value);
    if (std::isinf(a) || a > real48Max())
        a = real48Max();

    int exp2 = 0;
    const double frac = std::frexp(a, &exp2); // a = frac * 2^exp2, frac in [0.5, 1)
    // a = (1 + f) * 2^(exp2 - 1); stored exponent byte = exp2 - 1 + bias
    int e = exp2 - 1 + kBias;
    // For 100.0 frexp gives 0.78125 and exp2 7, so e is 135 and the stored fraction is 0.5625 ×
    // 2^39.
    double scaled = std::ldexp(frac * 2.0 - 1.0, int(kMantissaBits));
    std::uint64_t mant = std::uint64_t(std::llround(scaled));
    if (mant >= kMantissaOne) { // rounding carried into the implied bit
        mant = 0;
        ++e;
    }
    if (e <= 0)
        return; // below the smallest 6-byte real: zero
    if (e > 255) {
        e = 255;
        mant = kMantissaOne - 1;
    }
    out[0] = std::uint8_t(e);
    for (int i = 1; i <= 5; ++i) {
        out[i] = std::uint8_t(mant & 0xff);
        mant >>= 8;
    }
    out[5] &= 0x7f;
    if (negative)
        out[5] |= 0x80;
}

Real48Bytes doubleToReal48(double value)
{
    Real48Bytes r{};
    doubleToReal48(value, r.data());
    return r;
}

} // namespace platform::text
