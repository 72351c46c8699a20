/*
 * Reads and writes length-prefixed byte strings in fixed record fields: cutTo limits text to a
 * capacity, readShortString clamps the stored length byte, and writeShortString writes length
 * byte, cut text and zero padding.
 */
#include "platform/text/shortstring.h"

#include <algorithm>
#include <cstring>

namespace platform::text {

QByteArray cutTo(const QByteArray &s, int capacity)
{
    capacity = std::clamp(capacity, 0, kShortStringMax);
    return s.size() > capacity ? s.left(capacity) : s;
}

QByteArray readShortString(const char *field, int available, int capacity)
{
    if (available <= 0)
        return {};
    int len = static_cast<unsigned char>(field[0]);
    // available - 1 leaves out the length byte itself: a length of 200 in a 4-byte field yields at
    // most 3 characters.
    len = std::min({len, capacity, available - 1});
    return QByteArray(field + 1, std::max(len, 0));
}

void writeShortString(char *field, const QByteArray &s, int capacity)
{
    const QByteArray t = cutTo(s, capacity);
    std::memset(field, 0, size_t(capacity) + 1);
    field[0] = char(static_cast<unsigned char>(t.size()));
    std::memcpy(field + 1, t.constData(), size_t(t.size()));
}

} // namespace platform::text
