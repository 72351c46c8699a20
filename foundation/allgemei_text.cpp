/*
 * Implements the text, number, currency and date conversions of allgemei on top of the platform's
 * short-string and real48 routines, most results capped at 80 characters.
 */
#include "foundation/allgemei_text.h"

#include "foundation/allgemei_globals.h"
#include "foundation/tpstring.h"
#include "platform/text/numbers.h"
#include "platform/text/real48.h"
#include "platform/text/shortstring.h"

#include <algorithm>

namespace foundation {

namespace {
constexpr int kCapacity80 = 80;
}

QByteArray padcut(const QByteArray &s, int len)
{
    // padcut("AB", 4) gives "AB  " and padcut("ABCDE", 3) gives "ABC"; a negative length gives an
    // empty text.
    len = std::clamp(len, 0, platform::text::kShortStringMax);
    QByteArray out = s.left(len);
    if (out.size() < len)
        out.append(QByteArray(len - out.size(), ' '));
    return out;
}

QByteArray space(int n)
{
    return QByteArray(std::clamp(n, 0, kCapacity80), ' ');
}

QByteArray kopy(const QByteArray &s, int von, int bis)
{
    // kopy("ABCDEF", 2, 4) takes mid(1, 3), which is "BCD".
    von = std::max(von, 1);
    if (bis < von || von > s.size())
        return {};
    return platform::text::cutTo(s.mid(von - 1, bis - von + 1), kCapacity80);
}

double value(const QByteArray &s)
{
    QByteArray t = s.left(kCapacity80);
    // Strips blanks from both ends until neither changes. A text starting with E becomes 0, and a
    // trailing point gets a 0, so "12." parses as 12.0.
    for (bool changed = true; changed;) {
        changed = false;
        if (t.startsWith(' ')) {
            t.remove(0, 1);
            changed = true;
        }
        if (t.endsWith(' ')) {
            t.chop(1);
            changed = true;
        }
    }
    if (t.isEmpty() || t.startsWith('E'))
        t = "0";
    if (t.endsWith('.'))
        t.append('0');
    const auto v = platform::text::parseReal(t);
    return v ? platform::text::toReal48Precision(*v) : 0.0;
}

char lowcase(char ch) { return LocaseChar(ch); }

QByteArray punkt(const QByteArray &s)
{
    QByteArray t;
    t.reserve(s.size());
    for (char c : s)
        if (c != ' ')
            t.append(c);
    if (t.contains(',')) {
        t.replace(".", "");
        t.replace(',', '.');
    }
    return platform::text::cutTo(t, kCapacity80);
}

double rund(double r, int decimals) { return platform::text::rund(r, decimals); }

// A zero factor leaves the value unchanged instead of dividing by zero.
double dm2euro(double v) { return eurofaktor != 0 ? v / eurofaktor : v; }
double euro2dm(double v) { return v * eurofaktor; }

double Berechne_Deckungsbeitrag(double betrag, double lohnEk, double minuten, const DeckungsbeitragRegel &regel)
{
    if (!regel.gemein)
        return betrag;
    // Hours come from minutes: 90 minutes with gemeinkostensatz 40 subtract 1.5 x 40 = 60, so a
    // betrag of 1000 gives 940.
    const long double stunden = static_cast<long double>(minuten) / 60.0L;
    if (regel.lohnEk)
        return static_cast<double>(betrag - (lohnEk - stunden * regel.fixkostensatz));
    return static_cast<double>(betrag - stunden * regel.gemeinkostensatz);
}

Date longdatetodate(std::int32_t d)
{
    if (d <= 0)
        return BadDate;
    // 20240315 splits into day 15, month 3 and year 2024; 240315 gives year 24, which DMYtoDate
    // receives as a two-digit year.
    const int day = d % 100;
    const int month = d / 100 % 100;
    const int year = d / 10000;
    if (d >= 1000000 && year < 1900)
        return BadDate; // a four-digit year must not be widened
    return DMYtoDate(day, month, year);
}

} // namespace foundation
