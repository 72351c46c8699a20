#pragma once
// Small text helpers of the output engine that callers use for page numbers,
// amounts and numbers, and the cell texts of the DDE feed.

#include <QByteArray>

#include <cstdint>

namespace foundation {

// N right-aligned in Width characters (wider numbers are not cut).
QByteArray itoa(std::int32_t n, int width);
// R right-aligned in Width characters with Decimals decimals.
QByteArray itor(double r, int width, int decimals);
// S right-aligned in N characters (longer texts are not cut).
QByteArray itos(const QByteArray &s, int n);

// "row;column;" of the DDE cell.
QByteArray dde_zelle(int zeile, int spalte);
// S in the ANSI code page; a number ("12.50", blanks, "-" and at most one ".")
// is trimmed and gets a decimal comma.
QByteArray zahl_fuer_dde(const QByteArray &s);

// The fax number of a form named "FRITZFAX!nn..." (0 when there is none).
int faxnummer_aus_name(const QByteArray &formularname);

} // namespace foundation
