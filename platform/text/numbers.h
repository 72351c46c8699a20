#pragma once
// Numbers as the data files, dialogs and printouts write them: Pascal-style
// reading (point as decimal separator, whole text must be the number) and
// Pascal-style formatting (Str(R:W:D)), plus the suite's money rounding.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>

namespace platform::text {

// Rounds half away from zero at `decimals` places. A guard of 1e-6 of the last
// place absorbs binary representation error, so 2.675 gives 2.68 and -2.675
// gives -2.68 although 2.675 is stored as 2.67499999... Negative `decimals`
// round to tens, hundreds, ... Values too large to carry a fraction are
// returned unchanged, as are NaN and infinities.
double rund(double value, int decimals = 2);

// Reads a decimal number: optional sign, digits with an optional point and
// fraction (".5" is read, "12." is not), optional exponent "e"/"E" with an
// optional sign and at least one digit. The whole text must be the number: no
// blanks, no trailing characters. Empty for anything else, and for numbers
// beyond the range of a double. Independent of the C locale.
std::optional<double> parseReal(QByteArrayView s);

// Reads a whole number with an optional sign; empty when the text is not one
// or the value does not fit into 32 bits.
std::optional<std::int32_t> parseLong(QByteArrayView s);

// Pascal's Str(R:Width:Decimals): the value rounded half away from zero at
// `decimals` places (with the guard of `rund`), fixed notation with a point,
// right-aligned in `width` characters and never cut. Negative `decimals` give
// Pascal's floating form " 1.2340000000E+02" (ten fraction digits, sign or
// blank in front), again right-aligned in `width`. "-0.00" is written "0.00".
QByteArray formatReal(double value, int width, int decimals);

// Decimal digits with a leading minus sign when negative.
QByteArray formatLong(std::int64_t value);

// Formats a value into a mask: every "#" takes one digit, one "." marks the
// decimal point (the value is rounded to the number of "#" after it), a ","
// between digit places is a thousands separator that is written only when a
// digit stands to its left, every other character is copied. Digits are
// right-aligned before the point with blanks in front; a minus sign takes the
// place in front of the first digit. A value that does not fit fills every
// digit place with "*". Only a "." directly followed by "#" is the decimal
// point, and only a "," after the first "#" a separator.
QByteArray formatMask(QByteArrayView mask, double value);

} // namespace platform::text
