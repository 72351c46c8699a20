/*
 * Tests the day-number date functions, where a Date counts days from 1.1.1900 as day 0. DMYtoDate
 * and DateToDMY convert both ways, the QDate helpers bridge to Qt, and picture strings format and
 * read dates and times. The day-number tests check every number against QDate's calendar. The
 * picture tests then check formatting and parsing, and a write-then-read round trip.
 */
#include "foundation/tpdate.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace foundation;

namespace {

TEST(DayNumbers, EveryDayNumberAgainstTheCalendar)
{
    const QDate origin(1900, 1, 1);
    // Every number up to 65534 must decode to the matching calendar date; numbers past MaxDate
    // still decode but are refused when converted back.
    for (int n = 0; n <= 65534; ++n) {
        const QDate expected = origin.addDays(n);
        int d = -1, m = -1, y = -1;
        DateToDMY(Date(n), d, m, y);
        ASSERT_EQ(QDate(y, m, d), expected) << "day number " << n;
        if (n <= MaxDate) {
            ASSERT_EQ(DMYtoDate(d, m, y), n) << expected.toString(Qt::ISODate).toStdString();
            ASSERT_EQ(DateToQDate(Date(n)), expected);
            ASSERT_EQ(QDateToDate(expected), n);
        } else {
            ASSERT_EQ(DMYtoDate(d, m, y), BadDate) << "2079 is past the range";
            ASSERT_FALSE(DateToQDate(Date(n)).isValid());
        }
    }
}

TEST(DayNumbers, NoDate)
{
    int d = 9, m = 9, y = 9;
    // BadDate sets all three outputs to 0 instead of leaving the preset 9s.
    DateToDMY(BadDate, d, m, y);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(DateToQDate(BadDate).isValid());
    EXPECT_EQ(QDateToDate(QDate()), BadDate);
    EXPECT_EQ(QDateToDate(QDate(1899, 12, 31)), BadDate);
    EXPECT_EQ(QDateToDate(QDate(50, 1, 1)), BadDate); // not a two-digit year
    EXPECT_EQ(QDateToDate(QDate(2079, 1, 1)), BadDate);
}

TEST(DayNumbers, EdgeCases)
{
    struct Case {
        int day, month, year;
        Date expected;
    };
    // 1.3.1900 is day 59 because 1900 has no 29 February (31 January days plus 28 February days),
    // and 1.1.2000 is 100*365 plus 24 leap days = 36524. Two-digit years 0..69 mean 20xx and
    // 70..99 mean 19xx, so year 69 gives day 61882, 70 gives 25722, and 29.2.0 equals 29.2.2000.
    const Case cases[] = {
        {29, 2, 1900, BadDate}, {1, 3, 1900, 59},       {28, 2, 1900, 58},      {1, 1, 1900, 0},
        {31, 1, 1900, 30},      {1, 2, 1900, 31},       {1, 1, 2000, 36524},    {31, 12, 2078, 65378},
        {1, 1, 2079, BadDate},  {31, 12, 1899, BadDate}, {5, 6, 69, 61882},     {5, 6, 70, 25722},
        {0, 1, 2000, BadDate},  {32, 1, 2000, BadDate}, {1, 13, 2000, BadDate}, {1, 0, 2000, BadDate},
        {29, 2, 2000, 36583},   {29, 2, 2001, BadDate}, {29, 2, 0, 36583},     {31, 4, 2020, BadDate},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << "." << c.month << "." << c.year);
        EXPECT_EQ(DMYtoDate(c.day, c.month, c.year), c.expected);
    }
    int d, m, y;
    // 65379 is one day past 31.12.2078 (65378) and still decodes.
    DateToDMY(65379, d, m, y);
    EXPECT_EQ(QDate(y, m, d), QDate(2079, 1, 1));
}

TEST(Calendar, LeapYearsAndMonthLengths)
{
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(1900));
    // The test pins 4000 as not a leap year, which matches DaysInMonth(2, 4000) = 28 below.
    EXPECT_FALSE(IsLeapYear(4000));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_TRUE(IsLeapYear(0)); // 2000
    EXPECT_EQ(DaysInMonth(2, 2000), 29);
    EXPECT_EQ(DaysInMonth(2, 1900), 28);
    EXPECT_EQ(DaysInMonth(2, 4000), 28);
    EXPECT_EQ(DaysInMonth(2, 0), 29);
    // Months outside 1..12 give 0 days instead of failing.
    EXPECT_EQ(DaysInMonth(13, 2000), 0);
    EXPECT_EQ(DaysInMonth(0, 2000), 0);
    EXPECT_EQ(DaysInMonth(4, 2000), 30);
    EXPECT_EQ(DaysInMonth(12, 2000), 31);
    EXPECT_FALSE(ValidDate(1, 1, 2079));
    EXPECT_TRUE(ValidDate(31, 12, 78)); // 2078
}

TEST(Pictures, DateTexts)
{
    const Date d = DMYtoDate(5, 6, 2024);
    struct Case {
        const char *picture;
        Date date;
        const char *expected;
    };
    // Lower-case places pad with zeros and upper-case places with blanks, so DD.MM gives ' 5. 6';
    // a bad date blanks the places and keeps the separators.
    const Case cases[] = {
        {"dd.mm.yyyy", d, "05.06.2024"},
        {"DD.MM.YYYY", d, " 5. 6.2024"},
        {"dd.mm.yy", d, "05.06.24"},
        {"Dd.mM.yY", d, " 5.06.24"}, // each place's case decides: zero or blank
        {"yyyy-mm-dd", d, "2024-06-05"},
        {"d.m.yyyy", DMYtoDate(25, 12, 1999), "5.2.1999"}, // a short field keeps the last digits
        {"dd.mm.yyyy", BadDate, "  .  .    "},
        {"DD/MM/YY x", BadDate, "  /  /   x"},
        {"dd.mm.yyyy ----------X", d, "05.06.2024 ---------"}, // cut to 20
        {"Datum: dd.mm.yyyy", d, "Datu6: 05.mm.2024"}, // every m is a month place, the first one wins
        {"Text ---", d, "Text ---"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(DateToDateString(c.picture, c.date), QByteArray(c.expected));
    }
}

TEST(Pictures, PutPictureNumberPrefersTheLowerCaseField)
{
    QByteArray p = "DD dd";
    // With both fields present the lower-case 'dd' is filled; an upper-case field is used only
    // when no lower-case one exists, and a picture without the letter stays unchanged.
    PutPictureNumber(p, 'd', 5);
    EXPECT_EQ(p, "DD 05");
    p = "DD";
    PutPictureNumber(p, 'd', 5);
    EXPECT_EQ(p, " 5");
    p = "xx";
    PutPictureNumber(p, 'd', 5);
    EXPECT_EQ(p, "xx");
    p = "dDd";
    PutPictureNumber(p, 'd', 7); // lower case asks for zeros, upper case for blanks
    EXPECT_EQ(p, "0 7");

    p = "Dd.mM";
    // ReplacePictureChar matches case exactly: only the upper-case D is replaced, and a letter
    // that is absent changes nothing.
    ReplacePictureChar(p, 'D', '#');
    EXPECT_EQ(p, "##.mM");
    ReplacePictureChar(p, 'q', '#');
    EXPECT_EQ(p, "##.mM");
}

TEST(Pictures, ReadingDateTexts)
{
    struct Case {
        const char *picture;
        const char *text;
        Date expected;
    };
    // Two-digit years follow the same 70/69 split as DMYtoDate. A field padded with a blank reads
    // as its digits, while other separators, letters or a minus sign give BadDate, and so do an
    // empty or all-blank text.
    const Case cases[] = {
        {"dd.mm.yy", "05.06.24", DMYtoDate(5, 6, 2024)},
        {"dd.mm.yy", "05.06.70", DMYtoDate(5, 6, 1970)},
        {"dd.mm.yy", "05.06.69", DMYtoDate(5, 6, 2069)},
        {"dd.mm.yyyy", "31.12.2078", 65378},
        {"dd.mm.yyyy", "01.01.1900", 0},
        {"DD.MM.YY", " 5. 6.24", DMYtoDate(5, 6, 2024)},
        {"dd.mm.yyyy", "29.02.2024", DMYtoDate(29, 2, 2024)},
        {"dd.mm.yyyy", "31.02.2024", BadDate},
        {"dd.mm.yyyy", "01.01.2079", BadDate},
        {"dd.mm.yyyy", "", BadDate},
        {"dd.mm.yyyy", "  .  .    ", BadDate},
        {"dd.mm.yyyy", "ab.cd.efgh", BadDate},
        {"dd.mm.yy", "05/06/24", BadDate},
        {"dd.mm.yy", "1 .06.24", DMYtoDate(1, 6, 2024)},
        {"dd.mm.yy", "-5.06.24", BadDate},
        {"dd.mm.yyyy", "05.06.24", DMYtoDate(5, 6, 2024)}, // two digits typed into the year field
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture << " <- '" << c.text << "'");
        EXPECT_EQ(DateStringToDate(c.picture, c.text), c.expected);
    }
}

TEST(Pictures, WritingThenReadingGivesTheDayNumberBack)
{
    // Steps by 97 to sample dates across the whole range; the two-digit picture round-trips only
    // for 1970..2069, because other years would read back in the other century.
    for (int n = 0; n <= MaxDate; n += 97) {
        EXPECT_EQ(DateStringToDate("dd.mm.yyyy", DateToDateString("dd.mm.yyyy", Date(n))), n);
        if (n >= DMYtoDate(1, 1, 1970) && n < DMYtoDate(1, 1, 2070)) {
            EXPECT_EQ(DateStringToDate("dd.mm.yy", DateToDateString("dd.mm.yy", Date(n))), n);
        }
    }
}

TEST(Clock, TodayAndTimes)
{
    const Date before = QDateToDate(QDate::currentDate());
    const Date today = Today();
    const Date after = QDateToDate(QDate::currentDate());
    // Either value is accepted, so the test holds when midnight passes between the calls.
    EXPECT_TRUE(today == before || today == after);
    EXPECT_EQ(TodayString("dd.mm.yyyy").size(), 10);

    // A Time counts seconds since midnight, so 8 h is 8*3600 = 28800 and the last second of the
    // day is 86399.
    EXPECT_EQ(HMStoTime(8, 0, 0), 28800);
    EXPECT_EQ(HMStoTime(23, 59, 59), 86399);
    EXPECT_EQ(TimeToTimeString("hh.mm:ss", HMStoTime(8, 5, 3)), "08.05:03");
    EXPECT_EQ(TimeToTimeString("HH:MM", HMStoTime(8, 5, 3)), " 8: 5");
    const Time now = CurrentTime();
    EXPECT_GE(now, 0);
    EXPECT_LT(now, 86400);
    EXPECT_EQ(CurrentTimeString("hh:mm:ss").size(), 8);
}

} // namespace
