/*
 * Table-driven checks of the number helpers: rounding half away from zero with its guard, the
 * grammar and range of parseReal and parseLong, Pascal-style formatReal in fixed and floating
 * form, and formatMask. One test switches LC_NUMERIC to a German locale to show that reading and
 * formatting keep the point, then restores the setting it found.
 */
#include "platform/text/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

using namespace platform::text;

namespace {

// One rounding case: input, places and expected value.
struct RundCase {
    double in;
    int decimals;
    double expected;
};

TEST(Rund, HalfAwayFromZeroWithGuard)
{
    const RundCase cases[] = {
        {2.675, 2, 2.68},   // stored as 2.67499999...
        {-2.675, 2, -2.68},
        {0.005, 2, 0.01},
        {-0.005, 2, -0.01},
        {0.015, 2, 0.02},
        {-0.015, 2, -0.02},
        {1.005, 2, 1.01},   // stored as 1.00499999...
        {-1.005, 2, -1.01},
        {0.0049, 2, 0.0},   // the guard does not reach this far
        {-0.0049, 2, 0.0},
        {1.0049999, 2, 1.0},
        {1.235, 2, 1.24},
        {1.245, 2, 1.25},   // not half to even
        {2.5, 0, 3.0},
        {-2.5, 0, -3.0},
        {0.4999, 0, 0.0},
        {1.0005, 3, 1.001},
        {1234.5, -1, 1230.0},
        {1235.0, -1, 1240.0},
        {1e9 + 0.005, 2, 1000000000.01},
        {-1e9 - 0.005, 2, -1000000000.01},
        {999999999.995, 2, 1000000000.0},
        {1234567890.125, 2, 1234567890.13},
        {1e9 + 0.004, 2, 1e9},
        {0.0, 2, 0.0},
    };
    for (const RundCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.in << " at " << c.decimals);
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so a result such as 1000000000.01
        // is compared with the nearest doubles rather than an exact decimal.
        EXPECT_DOUBLE_EQ(rund(c.in, c.decimals), c.expected);
    }
}

TEST(Rund, DefaultsToCentsAndLeavesHugeAndNonFiniteValuesAlone)
{
    // Two places by default: 19.995 rounds up to 20.
    EXPECT_DOUBLE_EQ(rund(19.995), 20.0);
    // 1e300 scaled by 100 is far above the cutoff in rund, so it comes back unchanged.
    EXPECT_DOUBLE_EQ(rund(1e300), 1e300);
    EXPECT_TRUE(std::isnan(rund(std::nan(""))));
    EXPECT_TRUE(std::isinf(rund(INFINITY)));
}

TEST(ParseReal, WholeTextMustBeANumber)
{
    struct Case {
        const char *text;
        std::optional<double> expected;
    };
    // Valid forms first; then a trailing point, a comma, blanks, empty text, missing digits,
    // repeated points, letters, hex, exponents too large or too small for a double, inf, nan, a
    // lone point and a doubled sign all give no value.
    const Case cases[] = {
        {"12", 12.0},          {"-3.5", -3.5},       {"+1e3", 1000.0}, {"1E-2", 0.01},
        {".5", 0.5},           {"0.25", 0.25},       {"007", 7.0},     {"1.5e+2", 150.0},
        {"12.", std::nullopt}, {"1,5", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
        {"", std::nullopt},    {"-", std::nullopt},  {"e5", std::nullopt}, {"1e", std::nullopt},
        {"1e+", std::nullopt}, {"1.2.3", std::nullopt}, {"abc", std::nullopt}, {"0x10", std::nullopt},
        {"1e400", std::nullopt}, {"-1e-400", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {".", std::nullopt}, {"--1", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseReal(c.text), c.expected);
    }
}

TEST(ParseReal, IgnoresTheLocale)
{
    // Qt sets the user's locale at start; a German one must not turn the
    // decimal point of the files into a comma.
    const char *old = std::setlocale(LC_NUMERIC, nullptr);
    // The current name is copied into a std::string, since the pointer setlocale returns may not
    // outlive the next setlocale call.
    const std::string saved = old ? old : "C";
    // Either name may be installed; if neither is, the test is skipped before anything has
    // changed.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE"))
        GTEST_SKIP() << "no German locale installed";
    EXPECT_EQ(parseReal("1.5"), 1.5);
    EXPECT_EQ(parseReal("1,5"), std::nullopt);
    EXPECT_EQ(formatReal(1.5, 0, 2), QByteArray("1.50"));
    // Restores the saved setting so later tests run under the locale they started with.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ParseLong, RangeAndSyntax)
{
    // INT32_MAX and INT32_MIN read exactly, one past either end fails, and a 20-digit text fails
    // without overflow.
    EXPECT_EQ(parseLong("2147483647"), 2147483647);
    EXPECT_EQ(parseLong("-2147483648"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(parseLong("+7"), 7);
    EXPECT_EQ(parseLong("-0"), 0);
    EXPECT_EQ(parseLong("2147483648"), std::nullopt);
    EXPECT_EQ(parseLong("-2147483649"), std::nullopt);
    EXPECT_EQ(parseLong("99999999999999999999"), std::nullopt);
    EXPECT_EQ(parseLong("12a"), std::nullopt);
    EXPECT_EQ(parseLong("1.0"), std::nullopt);
    EXPECT_EQ(parseLong(""), std::nullopt);
    EXPECT_EQ(parseLong("-"), std::nullopt);
}

TEST(FormatReal, PascalStrWithWidthAndDecimals)
{
    struct Case {
        double value;
        int width;
        int decimals;
        const char *expected;
    };
    // Width pads on the left but never cuts, zero decimals give no point, and negative decimals
    // give the floating form with a leading blank or minus.
    const Case cases[] = {
        {3.14159, 8, 2, "    3.14"},
        {2.675, 6, 2, "  2.68"},
        {-2.675, 6, 2, " -2.68"},
        {-0.001, 6, 2, "  0.00"},     // no "-0.00"
        {1e9, 0, 2, "1000000000.00"},
        {1234567.891, 6, 2, "1234567.89"}, // never cut
        {123.456, 2, 1, "123.5"},
        {2.5, 0, 0, "3"},
        {-2.5, 3, 0, " -3"},
        {0.5, 12, 3, "       0.500"},
        {100.0, 0, -1, " 1.0000000000E+02"},
        {-0.000123, 0, -1, "-1.2300000000E-04"},
        {100.0, 20, -1, "    1.0000000000E+02"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << ":" << c.width << ":" << c.decimals);
        EXPECT_EQ(formatReal(c.value, c.width, c.decimals), QByteArray(c.expected));
    }
}

TEST(FormatMask, OneDigitPerHash)
{
    struct Case {
        const char *mask;
        double value;
        const char *expected;
    };
    // Rows cover rounding to the digit places, a lone zero, overflow into "*", the minus taking a
    // digit place, separators blanked where no digit stands to their left, and a "." followed by a
    // blank kept as text.
    const Case cases[] = {
        {"#########", 1234.4, "     1234"},
        {"#########", 1234.5, "     1235"},
        {"##", 5, " 5"},
        {"##", 0, " 0"},
        {"##", 123, "**"},
        {"##", -5, "-5"},
        {"#", -5, "*"},
        {"###.##", -1.5, " -1.50"},
        {"###.##", 0.005, "  0.01"},
        {"#,###,###.##", 1234567.891, "1,234,567.89"},
        {"#,###.##", 12.3, "   12.30"},
        {"Nr. ####", 42, "Nr.   42"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " " << c.value);
        EXPECT_EQ(formatMask(c.mask, c.value), QByteArray(c.expected));
    }
}

} // namespace
