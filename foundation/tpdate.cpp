/*
 * Converts between calendar dates, 16-bit day numbers counted from 1 January 1900, fixed-width
 * picture texts, and times as seconds since midnight. DMYtoDate and DateToDMY are the core pair.
 * On output, PutPictureNumber fills the picture fields. On input, readField reads them back, and
 * DMYtoDate checks the result. Today, CurrentTime and the QDate bridges pass Qt values through the
 * same core. Each routine that takes a year widens it first, so 0..99 are handled as two-digit
 * years before any check.
 */
#include "foundation/tpdate.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>

namespace foundation {

namespace {

// Maps 0..99 onto 1970..2069 around Threshold2000. For example, 85 gives 1985 because 1985 >=
// 1970, and 5 gives 2005 because 1905 is below it. Negative years and years from 100 up pass
// unchanged.
int widenYear(int year)
{
    if (year >= 0 && year < 100)
        return year + 1900 >= Threshold2000 ? year + 1900 : year + 2000;
    return year;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
bool isLetter(char c, char letter) { return lower(c) == letter; }

} // namespace

bool IsLeapYear(int year)
{
    year = widenYear(year);
    return year % 4 == 0 && year % 4000 != 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int month, int year)
{
    year = widenYear(year);
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    case 2: return 28 + (IsLeapYear(year) ? 1 : 0);
    default: return 0;
    }
}

bool ValidDate(int day, int month, int year)
{
    year = widenYear(year);
    return day >= 1 && year >= 1900 && year <= 2078 && month >= 1 && month <= 12
        && day <= DaysInMonth(month, year);
}

Date DMYtoDate(int day, int month, int year)
{
    year = widenYear(year);
    if (!ValidDate(day, month, year))
        return BadDate;
    // 1900 has no 29 February, so January and February 1900 are counted directly. 1 January is 0,
    // 1 February is 31 and 28 February is 58; the formula below starts at 59 with 1 March.
    if (year == 1900 && month < 3)
        return Date(month == 1 ? day - 1 : day + 30);
    if (month < 3) {
        month += 12;
        year -= 1;
    }
    const int y = year - 1900;
    // (month-3)*153+2)/5 gives the days before each month counted from March, and y*1461/4 adds
    // 365.25 days per year. For 31 December 2078 this is 275 + 65014 + 31 + 58 = 65378, which is
    // MaxDate.
    return Date(((month - 3) * 153 + 2) / 5 + (y * 1461) / 4 + day + 58);
}

void DateToDMY(Date julian, int &day, int &month, int &year)
{
    if (julian == BadDate) {
        day = month = year = 0;
        return;
    }
    if (julian <= 58) {
        year = 1900;
        if (julian > 30) {
            month = 2;
            day = julian - 30;
        } else {
            month = 1;
            day = julian + 1;
        }
        return;
    }
    // Inverts the formula of DMYtoDate. For 59: t = 3, year 0, t = 2, month 0, day 1, and month 0
    // becomes March, giving 1 March 1900. For 365: t = 1227, then 1532, month 10, day 1, which
    // rolls over to January of year 1, giving 1 January 1901.
    std::int32_t t = std::int32_t(julian) * 4 - 233;
    year = t / 1461;
    t = (t % 1461) / 4 * 5 + 2;
    month = t / 153;
    day = (t % 153 + 5) / 5;
    if (month > 9) {
        month -= 9;
        year += 1;
    } else {
        month += 3;
    }
    year += 1900;
}

void ReplacePictureChar(QByteArray &picture, char letter, char newCh)
{
    const char lo = lower(letter);
    for (char &c : picture)
        if (isLetter(c, lo))
            c = newCh;
}

void PutPictureNumber(QByteArray &picture, char letter, int value)
{
    const char lo = lower(letter);
    qsizetype pos = picture.indexOf(lo);
    if (pos < 0)
        pos = picture.indexOf(upper(lo));
    if (pos < 0)
        return;
    // The number is written right to left, so the position of the run's last character is found
    // first. The run may mix cases.
    while (pos + 1 < picture.size() && isLetter(picture[pos + 1], lo))
        ++pos;
    // Left-padding to 20 blanks gives the loop a character for every field position. A number
    // wider than the field keeps only its rightmost digits, so 2024 under "yy" gives "24".
    QByteArray field = QByteArray::number(value);
    if (field.size() < 20)
        field.prepend(QByteArray(20 - field.size(), ' '));
    qsizetype f = field.size() - 1;
    for (qsizetype i = pos; i >= 0 && f >= 0 && isLetter(picture[i], lo); --i, --f) {
        const char c = field[f];
        // Lower-case positions turn padding blanks into zeros and upper-case ones keep them, so 5
        // under "dd" gives "05" and under "DD" gives " 5".
        picture[i] = (picture[i] == lo && c == ' ') ? '0' : c;
    }
}

QByteArray FillDatePicture(const QByteArray &picture, int day, int month, int year)
{
    QByteArray p = picture.left(kPictureCapacity);
    year = widenYear(year);
    PutPictureNumber(p, 'm', month);
    PutPictureNumber(p, 'd', day);
    PutPictureNumber(p, 'y', year);
    return p;
}

QByteArray DateToDateString(const QByteArray &picture, Date julian)
{
    // Without a date, the field letters become blanks while the separators stay, so "dd.mm.yyyy"
    // gives "  .  .    ".
    if (julian == BadDate) {
        QByteArray p = picture.left(kPictureCapacity);
        ReplacePictureChar(p, 'm', ' ');
        ReplacePictureChar(p, 'd', ' ');
        ReplacePictureChar(p, 'y', ' ');
        return p;
    }
    int d = 0, m = 0, y = 0;
    DateToDMY(julian, d, m, y);
    return FillDatePicture(picture, d, m, y);
}

Date Today()
{
    const QDate d = QDate::currentDate();
    return DMYtoDate(d.day(), d.month(), d.year());
}

QByteArray TodayString(const QByteArray &picture)
{
    return DateToDateString(picture, Today());
}

namespace {

// The number under the run of `letter` in the picture; -1 when the picture
// has no such field, the text holds no digit there or anything but digits and
// blanks. `digits` gets the count of digits read.
int readField(const QByteArray &picture, const QByteArray &s, char letter, int &digits)
{
    digits = 0;
    qsizetype pos = picture.indexOf(letter);
    if (pos < 0)
        pos = picture.indexOf(upper(letter));
    if (pos < 0)
        return -1;
    int value = 0;
    bool seenDigit = false;
    bool endedDigits = false;
    // Positions past the end of s read as blanks. So "5" under "dd" reads 5 with digits = 1, just
    // as " 5" does.
    for (qsizetype i = pos; i < picture.size() && isLetter(picture[i], letter); ++i) {
        const char c = i < s.size() ? s[i] : ' ';
        if (c >= '0' && c <= '9') {
            if (endedDigits)
                return -1; // "1 2" is not a number
            value = value * 10 + (c - '0');
            seenDigit = true;
            ++digits;
        } else if (c == ' ') {
            endedDigits = seenDigit;
        } else {
            return -1;
        }
    }
    return seenDigit ? value : -1;
}

} // namespace

Date DateStringToDate(const QByteArray &picture, const QByteArray &s)
{
    const QByteArray p = picture.left(kPictureCapacity);
    const QByteArray t = s.left(kPictureCapacity);
    // Characters outside the fields must be where the picture has them, so
    // "12.05.2024" read through "dd.mm.yyyy" but not "12/05/2024".
    for (qsizetype i = 0; i < std::max(p.size(), t.size()); ++i) {
        const char pc = i < p.size() ? p[i] : ' ';
        const char tc = i < t.size() ? t[i] : ' ';
        if (isLetter(pc, 'd') || isLetter(pc, 'm') || isLetter(pc, 'y'))
            continue;
        if (pc != tc)
            return BadDate;
    }
    int dd = 0, md = 0, yd = 0;
    const int day = readField(p, t, 'd', dd);
    const int month = readField(p, t, 'm', md);
    const int year = readField(p, t, 'y', yd);
    if (day < 0 || month < 0 || year < 0)
        return BadDate;
    return DMYtoDate(day, month, yd <= 2 ? year % 100 : year);
}

Time HMStoTime(int hours, int minutes, int seconds)
{
    return Time(hours) * 3600 + Time(minutes) * 60 + seconds;
}

Time CurrentTime()
{
    const QTime t = QTime::currentTime();
    return HMStoTime(t.hour(), t.minute(), t.second());
}

QByteArray TimeToTimeString(const QByteArray &picture, Time t)
{
    QByteArray p = picture.left(kPictureCapacity);
    // Clamping keeps the hours within 0..23. For example, 3723 through "hh:mm:ss" gives
    // "01:02:03"; in this picture, m stands for minutes.
    t = std::clamp<Time>(t, 0, 86399);
    PutPictureNumber(p, 'h', t / 3600);
    PutPictureNumber(p, 'm', t / 60 % 60);
    PutPictureNumber(p, 's', t % 60);
    return p;
}

QByteArray CurrentTimeString(const QByteArray &picture)
{
    return TimeToTimeString(picture, CurrentTime());
}

QDate DateToQDate(Date julian)
{
    if (julian == BadDate || julian > MaxDate)
        return {};
    // Day numbers count real days from 1 January 1900, and 29 February 1900 is absent here as in
    // DMYtoDate. Adding them to that QDate therefore agrees with DateToDMY: 59 gives 1 March 1900.
    return QDate(1900, 1, 1).addDays(julian);
}

Date QDateToDate(const QDate &date)
{
    if (!date.isValid() || date.year() < 1900) // no two-digit widening here
        return BadDate;
    return DMYtoDate(date.day(), date.month(), date.year());
}

} // namespace foundation
