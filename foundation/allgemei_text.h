#pragma once
// Text and number routines of module allgemei (general helpers).

#include "foundation/tpdate.h"

#include <QByteArray>

#include <cstdint>

namespace foundation {

// S padded with blanks to Len characters, or its first Len characters
// (Len is clamped to 0..255).
QByteArray padcut(const QByteArray &s, int len);

// N blanks, at most 80; none for N <= 0.
QByteArray space(int n);

// Characters Von..Bis (1-based, inclusive), cut to 80; empty when Bis < Von or
// Von is past the end. A Von below 1 counts from the first character.
QByteArray kopy(const QByteArray &s, int von, int bis);

// The number S denotes (point as decimal separator, optional sign and
// exponent, blanks around it allowed) at 6-byte-real precision; 0 for any
// text that is not a number, for an empty text and for one starting with "E".
double value(const QByteArray &s);

char lowcase(char ch);

// A number as typed into a document cell, rewritten for `value`: blanks are
// dropped, and when the text holds a comma it is the decimal separator and
// every point a thousands separator ("1.234,56" -> "1234.56", "12,5" ->
// "12.5"). Without a comma the text is kept as it is ("12.5", "-3").
QByteArray punkt(const QByteArray &s);

// allgemei offers these under the same names; they are the functions of
// tPString (tpstring.h), declared here again for callers of allgemei.
QByteArray asciitoansistr(const QByteArray &s);
QByteArray ansitoasciistr(const QByteArray &s);

// Money rounding: half away from zero at `decimals` places (default cents).
double rund(double r, int decimals = 2);

// DM <-> EURO with eurofaktor (allgemei_globals.h).
double dm2euro(double v);
double euro2dm(double v);

// What the contribution margin subtracts for the working time. Set from the
// suite options and the general cost file when the master data are loaded.
struct DeckungsbeitragRegel {
    bool gemein = false;           // wage-related overheads count (option f_dbgemein)
    bool lohnEk = false;           // subtract the wage cost less time x fixed costs (option f_dblohnek)
    double gemeinkostensatz = 0.0; // wage-related overhead per hour (third wage rate)
    double fixkostensatz = 0.0;    // fixed costs per hour (general cost file)
};
inline DeckungsbeitragRegel deckungsbeitragRegel;

// The contribution margin of `betrag` (sales less material and subcontracted
// cost) for a wage cost `lohnEk` and a working time of `minuten`:
//   without overheads:            betrag
//   overheads, wage-cost rule:    betrag - (lohnEk - minuten / 60 x fixkostensatz)
//   overheads, overhead-rate rule: betrag - minuten / 60 x gemeinkostensatz
double Berechne_Deckungsbeitrag(double betrag, double lohnEk, double minuten,
                                const DeckungsbeitragRegel &regel = deckungsbeitragRegel);

// A date stored as the 32-bit number YYYYMMDD (20240315) as a day number;
// BadDate for 0 and for anything that is not a valid date of 1900..2078.
// A number below 1000000 (YYMMDD) takes a two-digit year.
Date longdatetodate(std::int32_t d);

} // namespace foundation
