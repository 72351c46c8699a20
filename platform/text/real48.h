#pragma once
// The 6-byte real of the suite's data files and records.
//
// Byte 0 is the exponent biased by 129 (0 means the value 0), bytes 1 to 5 hold
// the 39-bit mantissa with an implied leading 1 (byte 5 bits 0..6 most
// significant), the top bit of byte 5 is the sign. 100.0 is 87 00 00 00 00 48.

#include <array>
#include <cstdint>

namespace platform::text {

using Real48Bytes = std::array<std::uint8_t, 6>;

// Largest magnitude a 6-byte real holds (exponent 255, full mantissa).
double real48Max();

// Decodes six bytes; an exponent byte of 0 gives 0 whatever the other bytes hold.
double real48ToDouble(const Real48Bytes &bytes);
double real48ToDouble(const unsigned char *bytes);

// Encodes a double, rounding the mantissa to nearest. Magnitudes below the
// smallest 6-byte real become 0; larger than the largest, and NaN, are clamped
// to the largest value of the same sign (NaN to 0).
Real48Bytes doubleToReal48(double value);
void doubleToReal48(double value, unsigned char *out);

// The value a double takes when stored as a 6-byte real and read back.
inline double toReal48Precision(double value) { return real48ToDouble(doubleToReal48(value)); }

} // namespace platform::text
