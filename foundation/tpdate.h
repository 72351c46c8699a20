#pragma once
// Module tpDate: day numbers and date texts.
//
// A day number is an unsigned 16-bit count of days: 0 is 1 January 1900, 59 is
// 1 March 1900 (1900 has no 29 February), 65378 is 31 December 2078, the last
// valid day. BadDate (0xFFFF) means "no date". Years 0..99 are two-digit
// years: 70..99 are 1970..1999, 0..69 are 2000..2069.
//
// Date pictures: m/M month, d/D day, y/Y year, h/H hours, s/S seconds (time
// pictures, where m/M are the minutes); lower case fills with zeros, upper
// case with blanks; every other character is copied. At most 20 characters of
// a picture are used and results are cut to 20.

#include <QByteArray>
#include <QDate>

#include <cstdint>

namespace foundation {

using Date = std::uint16_t;
using Time = std::int32_t; // seconds since midnight

constexpr Date BadDate = 0xFFFF;
constexpr Date MinDate = 0;      // 1 January 1900
constexpr Date MaxDate = 0xFF62; // 31 December 2078
constexpr int Threshold2000 = 1970;
constexpr int kPictureCapacity = 20;

bool IsLeapYear(int year);
int DaysInMonth(int month, int year);
bool ValidDate(int day, int month, int year);

Date DMYtoDate(int day, int month, int year);
// The three parts; all 0 for BadDate. Numbers above MaxDate give days of 2079.
void DateToDMY(Date julian, int &day, int &month, int &year);

// Every character equal to `letter` in either case becomes `newCh`.
void ReplacePictureChar(QByteArray &picture, char letter, char newCh);
// Writes `value` into the field of `letter` (given in lower case).
void PutPictureNumber(QByteArray &picture, char letter, int value);
QByteArray FillDatePicture(const QByteArray &picture, int day, int month, int year);
QByteArray DateToDateString(const QByteArray &picture, Date julian);

Date Today();
QByteArray TodayString(const QByteArray &picture);

// The day number of the date written in `s` according to `picture`: the
// digits under the picture's d, m and y fields are read (blanks in a field are
// allowed, anything else is not); BadDate when a field is missing from the
// picture or empty, or the date is not valid. A year field of one or two
// digits is a two-digit year.
Date DateStringToDate(const QByteArray &picture, const QByteArray &s);

Time CurrentTime();
// The local time through a picture with h, m and s ("hh.mm:ss").
QByteArray CurrentTimeString(const QByteArray &picture);
QByteArray TimeToTimeString(const QByteArray &picture, Time t);
Time HMStoTime(int hours, int minutes, int seconds);

// For display and arithmetic only: the stored form stays the day number.
// BadDate and numbers past MaxDate give an invalid QDate; a QDate outside
// 1900..2078 gives BadDate.
QDate DateToQDate(Date julian);
Date QDateToDate(const QDate &date);

} // namespace foundation
