/*
 * Checks the six-byte real conversion against fixed byte patterns, round trips of assorted values
 * and the edges of the exponent range, plus the cutting and clamping rules of the short-string
 * helpers.
 */
#include "platform/text/real48.h"
#include "platform/text/shortstring.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::text;

TEST(Real48, GoldenBytes)
{
    struct Case { double value; Real48Bytes bytes; };
    const Case cases[] = {
        {100.0, {0x87, 0, 0, 0, 0, 0x48}},
        {1.0, {0x81, 0, 0, 0, 0, 0x00}},
        {-1.0, {0x81, 0, 0, 0, 0, 0x80}},
        {0.5, {0x80, 0, 0, 0, 0, 0x00}},
        {-100.0, {0x87, 0, 0, 0, 0, 0xC8}},
        {0.0, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        // Each pattern is checked both ways: encoding the value and decoding the bytes.
        EXPECT_EQ(doubleToReal48(c.value), c.bytes) << c.value;
        EXPECT_EQ(real48ToDouble(c.bytes), c.value) << c.value;
    }
}

TEST(Real48, ZeroExponentMeansZero)
{
    // Exponent byte 0 decodes to 0 even with every other bit set.
    EXPECT_EQ(real48ToDouble(Real48Bytes{0, 0xff, 0xff, 0xff, 0xff, 0xff}), 0.0);
}

TEST(Real48, RoundTripKeepsPrecision)
{
    for (double v : {19.0, 16.0, 7.0, 1.95583, -1234567.89, 0.01, 1e9, -2.675, 3.14159265358979}) {
        const double back = real48ToDouble(doubleToReal48(v));
        // A relative error of 1e-11 is looser than the rounding of a 39-bit mantissa; re-encoding
        // the decoded value must give identical bytes, so a stored value survives being read and
        // written again.
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-11) << v;
        EXPECT_EQ(doubleToReal48(back), doubleToReal48(v)) << v;
    }
}

TEST(Real48, ExponentLimits)
{
    const Real48Bytes largest{0xff, 0xff, 0xff, 0xff, 0xff, 0x7f};
    EXPECT_EQ(real48ToDouble(largest), real48Max());
    // Values beyond the range clamp to the largest pattern; for a negative one only the sign bit
    // in byte 5 differs, making it 0xff.
    EXPECT_EQ(doubleToReal48(1e300), largest);
    EXPECT_EQ(doubleToReal48(-1e300)[5], 0xff);

    const Real48Bytes smallest{0x01, 0, 0, 0, 0, 0};
    // Exponent byte 1 with zero mantissa is 2^(1 − 129) = 2^-128, the smallest magnitude; 2^-140
    // falls below it and, like NaN, encodes as all zeros.
    EXPECT_EQ(real48ToDouble(smallest), std::ldexp(1.0, -128));
    EXPECT_EQ(doubleToReal48(std::ldexp(1.0, -128)), smallest);
    EXPECT_EQ(doubleToReal48(std::ldexp(1.0, -140)), (Real48Bytes{}));
    EXPECT_EQ(doubleToReal48(std::nan("")), (Real48Bytes{}));
}

TEST(ShortString, CapacityCutsAndReadsStayInsideTheField)
{
    char field[6];
    // Capacity 5 cuts "abcdefgh" to five bytes in a six-byte field.
    writeShortString(field, "abcdefgh", 5);
    EXPECT_EQ(field[0], 5);
    EXPECT_EQ(readShortString(field, sizeof field, 5), QByteArray("abcde"));

    const char damaged[4] = {char(200), 'x', 'y', 'z'};
    // The damaged length 200 is clamped to the three bytes after the length byte, or to the
    // capacity 2 when smaller; with 0 bytes available nothing is read.
    EXPECT_EQ(readShortString(damaged, sizeof damaged, 80), QByteArray("xyz"));
    EXPECT_EQ(readShortString(damaged, sizeof damaged, 2), QByteArray("xy"));
    EXPECT_TRUE(readShortString(damaged, 0, 2).isEmpty());
}
