#pragma once
// Base64 as the transfer files use it: standard alphabet, '=' fill, a line
// feed after every 64 characters (also at the very end when the length is a
// multiple of 64); reading skips CR and LF and refuses anything else.

#include <QByteArray>

namespace platform::crypto {

QByteArray base64_mit_zeilen(const QByteArray &daten, int zeilenlaenge = 64);
// The line rule alone: a line feed after every full line of zeilenlaenge characters.
QByteArray zeilen_umbrechen(const QByteArray &text, int zeilenlaenge = 64);

// False on a character outside the alphabet, bad fill or a truncated quantum.
bool base64_lesen(const QByteArray &text, QByteArray &daten);

} // namespace platform::crypto
