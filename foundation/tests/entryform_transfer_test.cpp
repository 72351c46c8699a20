/*
 * Checks the conversions between stored values and entry-form fields: day numbers against dates
 * counted from 1 January 1600, NUL-holding char arrays against text, floating values against
 * integers scaled by 100 or 10000, and integer kinds against the range of their variable. Values
 * that cannot be converted are expected to come back empty (EXPECT_FALSE) rather than wrapped or
 * clamped.
 */
#include "foundation/entryform_transfer.h"

#include "foundation/tpdate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace foundation;

TEST(EntryFormTransfer, DayNumbersAndFieldDatesMeetAtTheEpochOf1600)
{
    // Day 0 and 0xFFFF both mean no date. Any other day number n becomes 109573 + n, so day 1 is
    // 109574.
    EXPECT_EQ(tagZuFeldDatum(0), kKeinDatum);
    EXPECT_EQ(tagZuFeldDatum(0xFFFF), kKeinDatum);
    EXPECT_EQ(tagZuFeldDatum(1), 109574);
    EXPECT_EQ(tagZuFeldDatum(MaxDate), MaxDate + 109573);
    // The field's count: 1 January 1900 is 109573 days after 1 January 1600.
    EXPECT_EQ(QDate(1600, 1, 1).daysTo(QDate(1900, 1, 1)), kFeldDatumOffset);
    EXPECT_EQ(tagZuFeldDatum(DMYtoDate(24, 12, 2024)), QDate(1600, 1, 1).daysTo(QDate(2024, 12, 24)));

    EXPECT_EQ(feldDatumZuTag(kKeinDatum), std::uint16_t(0));
    EXPECT_EQ(feldDatumZuTag(109573 + 500), std::uint16_t(500));
    EXPECT_EQ(feldDatumZuTag(109573 + MaxDate), MaxDate);
    // Before 1900 or after the last day number: refused, never wrapped.
    EXPECT_FALSE(feldDatumZuTag(109572));
    EXPECT_FALSE(feldDatumZuTag(109573 + MaxDate + 1));
    EXPECT_FALSE(feldDatumZuTag(109573 + 0x10000));
}

TEST(EntryFormTransfer, CharArraysTurnNulsIntoBlanksAndPadWithBlanks)
{
    const char feld[4] = {'a', '\0', 'b', '\0'};
    EXPECT_EQ(zeichenFeldZuText(feld, 4), QByteArray("a b "));
    char ziel[5];
    textZuZeichenFeld("xy", ziel, 5);
    EXPECT_EQ(QByteArray(ziel, 5), QByteArray("xy   "));
    textZuZeichenFeld("abcdefg", ziel, 5);
    EXPECT_EQ(QByteArray(ziel, 5), QByteArray("abcde"));
}

TEST(EntryFormTransfer, ScaledNumbersRoundToTheNearestAndRefuseOverflow)
{
    struct Fall {
        double wert;
        int skala;
        std::int64_t erwartet;
    };
    // Rounding is to the nearest, with halves going away from zero: -0.005 * 100 is -0.5 and gives
    // -1, and 1.00005 * 10000 gives 10001.
    for (const Fall f : {Fall{0.29, 100, 29}, Fall{-0.005, 100, -1}, Fall{1.00005, 10000, 10001},
                         Fall{-1234.5678, 10000, -12345678}, Fall{0, 100, 0}}) {
        EXPECT_EQ(doubleZuSkaliert(f.wert, f.skala), f.erwartet) << f.wert;
    }
    EXPECT_DOUBLE_EQ(skaliertZuDouble(123456, 100), 1234.56);
    // 1e17 * 10000 is 1e21, which is beyond the 64-bit range, so it is refused. NaN and infinity
    // are refused the same way.
    EXPECT_FALSE(doubleZuSkaliert(1e17, 10000));
    EXPECT_FALSE(doubleZuSkaliert(std::nan(""), 100));
    EXPECT_FALSE(doubleZuSkaliert(std::numeric_limits<double>::infinity(), 100));
}

TEST(EntryFormTransfer, IntegerKindsTakeOnlyValuesTheirVariableHolds)
{
    struct Fall {
        std::uint8_t art;
        std::int64_t lo, hi;
    };
    for (const Fall f : {Fall{taWord, 0, 65535}, Fall{taByte, 0, 255}, Fall{taInteger, -32768, 32767},
                         Fall{taLongInt, -2147483648LL, 2147483647LL}, Fall{taComboBox, -32768, 32767}}) {
        SCOPED_TRACE(int(f.art));
        EXPECT_EQ(passtInArt(f.lo, f.art), f.lo);
        EXPECT_EQ(passtInArt(f.hi, f.art), f.hi);
        // One past either end is refused. taComboBox takes the same range as taInteger.
        EXPECT_FALSE(passtInArt(f.lo - 1, f.art));
        EXPECT_FALSE(passtInArt(f.hi + 1, f.art));
    }
}
