#pragma once
// A set of characters (one bit per byte value), as the word routines take it.

#include <bitset>
#include <string_view>

namespace foundation {

using CharSet = std::bitset<256>;

// The set of the given bytes.
inline CharSet charSet(std::string_view chars)
{
    CharSet set;
    for (unsigned char c : chars)
        set.set(c);
    return set;
}

inline bool contains(const CharSet &set, char c) { return set.test(static_cast<unsigned char>(c)); }

} // namespace foundation
