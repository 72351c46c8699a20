/*
 * Table tests of the short-string text helpers, the number reader value() with its six-byte-real
 * precision and 80-character limit, the comma-to-point rewrite punkt, money rounding and the euro
 * conversion, the contribution margin and the long-date reader. Tests that change the shared
 * globals eurofaktor and deckungsbeitragRegel save and restore them so later tests see the
 * defaults.
 */
#include "foundation/allgemei_globals.h"
#include "foundation/allgemei_text.h"
#include "foundation/tpstring.h"
#include "platform/text/real48.h"

#include <gtest/gtest.h>

using namespace foundation;

namespace {

TEST(PadcutSpaceKopy, LengthsAndLimits)
{
    EXPECT_EQ(padcut("abc", 2), "ab");
    EXPECT_EQ(padcut("abc", 5), "abc  ");
    EXPECT_EQ(padcut("abc", 0), "");
    // Results are capped at 255 characters.
    EXPECT_EQ(padcut("abc", 300).size(), 255);
    EXPECT_EQ(Pad("abc", 2), "abc"); // Pad never shortens, padcut does

    EXPECT_EQ(space(3), "   ");
    EXPECT_EQ(space(0), "");
    EXPECT_EQ(space(-5), "");
    // space is capped at 80 and gives "" for zero or negative counts.
    EXPECT_EQ(space(200), QByteArray(80, ' '));

    // kopy takes 1-based inclusive positions, 2..4 giving "bcd"; an end before the start or a
    // start past the text gives "", a start of 0 counts as 1, and the result is capped at 80.
    EXPECT_EQ(kopy("abcdef", 2, 4), "bcd");
    EXPECT_EQ(kopy("abcdef", 3, 2), "");
    EXPECT_EQ(kopy("abcdef", 3, 3), "c");
    EXPECT_EQ(kopy("abcdef", 7, 9), "");
    EXPECT_EQ(kopy("abcdef", 5, 10), "ef");
    EXPECT_EQ(kopy("abcdef", 0, 2), "ab");
    EXPECT_EQ(kopy(QByteArray(200, 'x'), 1, 200).size(), 80);
}

TEST(Value, CasesOfTheNumberReader)
{
    struct Case {
        const char *text;
        double expected;
    };
    // Any text that is not wholly a number reads as 0: a decimal comma, an inner blank, two dots
    // or a bare exponent; "12." and ".5" are accepted.
    const Case cases[] = {
        {"", 0},          {"     ", 0},       {"E5", 0},         {"E", 0},
        {"abc", 0},       {"1,5", 0},         {"12 3", 0},       {"1.2.3", 0},
        {"  -12.5  ", -12.5}, {"12.", 12},    {" -7. ", -7},     {"+3", 3},
        {"1e3", 1000},    {"2.5E-1", 0.25},   {"0", 0},          {".5", 0.5},
        {"\t5", 0},       // only blanks are dropped
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(value(c.text), c.expected);
    }
}

TEST(Value, CarriesTheSixByteRealPrecisionAndReadsOnly80Characters)
{
    EXPECT_EQ(value("0.1"), platform::text::toReal48Precision(0.1));
    EXPECT_NE(value("0.1"), 0.1); // 39-bit mantissa
    EXPECT_EQ(value("1234567.89"), platform::text::toReal48Precision(1234567.89));
    // Only the first 80 characters count: the "5" of the second text is cut off.
    EXPECT_EQ(value(QByteArray(77, ' ') + "125"), 125);
    // 78 blanks leave room for only "12" within the first 80 characters.
    EXPECT_EQ(value(QByteArray(78, ' ') + "125"), 12);
}

TEST(Punkt, CellTextsBecomeReadableNumbers)
{
    struct Case {
        const char *typed;
        const char *rewritten;
        double value;
    };
    // punkt drops thousands dots and blanks and turns the decimal comma into a point; a text with
    // a dot and no comma, "12.5", is kept as is.
    const Case cases[] = {
        {"1.234,56", "1234.56", 1234.56},
        {"12,5", "12.5", 12.5},
        {"-3", "-3", -3},
        {" 1 234,5 ", "1234.5", 1234.5},
        {"12.5", "12.5", 12.5},
        {"1.234.567,89", "1234567.89", 1234567.89},
        {"-0,05", "-0.05", -0.05},
        {"", "", 0},
        {"12,", "12.", 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(punkt(c.typed), QByteArray(c.rewritten));
        EXPECT_DOUBLE_EQ(value(punkt(c.typed)), platform::text::toReal48Precision(c.value));
    }
}

TEST(Lowcase, SameMappingAsLocaseChar)
{
    // Checks all 256 byte values, the DOS umlauts included.
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(lowcase(char(c)), LocaseChar(char(c))) << c;
}

TEST(Money, RundAndEuro)
{
    // Halves round away from zero, negatives too; the second argument gives the number of decimal
    // places.
    EXPECT_DOUBLE_EQ(rund(2.675), 2.68);
    EXPECT_DOUBLE_EQ(rund(-2.675), -2.68);
    EXPECT_DOUBLE_EQ(rund(1e9 + 0.125), 1000000000.13);
    EXPECT_DOUBLE_EQ(rund(2.675, 1), 2.7);

    const double saved = eurofaktor;
    EXPECT_DOUBLE_EQ(eurofaktor, 1.95583);
    EXPECT_DOUBLE_EQ(euro2dm(100), 195.583);
    EXPECT_DOUBLE_EQ(dm2euro(195.583), 100);
    EXPECT_DOUBLE_EQ(rund(dm2euro(1000)), 511.29);
    eurofaktor = 2.0;
    EXPECT_DOUBLE_EQ(dm2euro(10), 5);
    eurofaktor = 0.0; // a damaged "mw" must not divide by zero
    // With a factor of 0 the amount comes back unchanged.
    EXPECT_DOUBLE_EQ(dm2euro(10), 10);
    eurofaktor = saved;
}

TEST(Money, ContributionMargin)
{
    DeckungsbeitragRegel ohne;
    DeckungsbeitragRegel gemein;
    gemein.gemein = true;
    gemein.gemeinkostensatz = 12.0;
    gemein.fixkostensatz = 30.0;
    DeckungsbeitragRegel lohn = gemein;
    lohn.lohnEk = true;

    // 1000 sales less material and subcontracted cost, 200 wage cost, 90 minutes.
    EXPECT_DOUBLE_EQ(Berechne_Deckungsbeitrag(1000, 200, 90, ohne), 1000);
    EXPECT_DOUBLE_EQ(Berechne_Deckungsbeitrag(1000, 200, 90, gemein), 1000 - 1.5 * 12);
    EXPECT_DOUBLE_EQ(Berechne_Deckungsbeitrag(1000, 200, 90, lohn), 1000 - (200 - 1.5 * 30));
    EXPECT_DOUBLE_EQ(Berechne_Deckungsbeitrag(1000, 200, 0, gemein), 1000);

    const DeckungsbeitragRegel saved = deckungsbeitragRegel;
    deckungsbeitragRegel = gemein;
    // The two-argument-less call uses the global rule: 500 − 1 hour × 12 = 488.
    EXPECT_DOUBLE_EQ(Berechne_Deckungsbeitrag(500, 0, 60), 488);
    deckungsbeitragRegel = saved;
}

TEST(LongDate, YearMonthDayNumbers)
{
    struct Case {
        std::int32_t stored;
        Date expected;
    };
    // Dates are stored as YYYYMMDD or YYMMDD; 1900-01-01 is day 0 and 2078-12-31 the last (65378);
    // dates outside that range and impossible days are BadDate, and a seven-digit value reads as
    // year 101.
    const Case cases[] = {
        {20240315, DMYtoDate(15, 3, 2024)},
        {19000101, 0},
        {20781231, 65378},
        {20790101, BadDate},
        {18991231, BadDate},
        {20240230, BadDate},
        {20241301, BadDate},
        {0, BadDate},
        {-20240315, BadDate},
        {991231, DMYtoDate(31, 12, 1999)}, // YYMMDD
        {240315, DMYtoDate(15, 3, 2024)},
        {1010101, BadDate}, // year 101
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(longdatetodate(c.stored), c.expected);
    }
}

TEST(AllgemeiNames, CodePageConversionsAreTheSameAsTPString)
{
    // DOS 0x15 maps to ANSI 0xA7, but 0xA7 maps back to 0xF5, so the round trip changes that byte.
    const QByteArray dos("\x84\x94\x81\xE1\x15", 5);
    EXPECT_EQ(foundation::asciitoansistr(dos), QByteArray("\xE4\xF6\xFC\xDF\xA7", 5));
    EXPECT_EQ(foundation::ansitoasciistr(QByteArray("\xE4\xF6\xFC\xDF\xA7", 5)), QByteArray("\x84\x94\x81\xE1\xF5", 5));
}

} // namespace
