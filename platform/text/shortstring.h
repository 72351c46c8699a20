#pragma once
// Short strings: a length byte followed by at most 255 characters (bytes of a
// code page). Inside the programs they are QByteArray; these helpers keep the
// capacity rule (cut on writing) and read records without running past them.

#include <QByteArray>

namespace platform::text {

constexpr int kShortStringMax = 255;

// The text cut to a capacity (a negative capacity counts as 0).
QByteArray cutTo(const QByteArray &s, int capacity = kShortStringMax);

// Reads a short string of the given capacity from a record field of
// 1 + capacity bytes; the length byte is clamped to the capacity and to the
// bytes available, so a damaged length never reads past the field.
QByteArray readShortString(const char *field, int available, int capacity);

// Writes a short string into a field of 1 + capacity bytes: length byte, text
// cut at the capacity, the rest of the field filled with zero bytes.
void writeShortString(char *field, const QByteArray &s, int capacity);

} // namespace platform::text
