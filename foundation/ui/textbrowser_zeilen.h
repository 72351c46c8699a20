#pragma once
// What the text browser does with the lines of a screen file, apart from the
// window: the line filter, the display conversion, the choice of font and
// window size, and the go-to-line limits.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace foundation {

// Drops a byte 0 with the byte after it and a byte 2 with the three after it
// (control sequences the engine leaves in some files).
QByteArray textbrow_filter(const QByteArray &zeile);

// A filtered line for display: in the OEM font the bytes are shown as the
// DOS code page 850 draws them, otherwise they are converted with the suite's
// DOS-to-ANSI table and shown as ANSI.
QString textbrow_anzeige(const QByteArray &zeile, bool oemSchrift);

// The lines of a file's bytes (CR LF, LF or CR end a line; no empty last line
// for a final line end).
QList<QByteArray> textbrow_zeilen(const QByteArray &daten);

// Longest of the first 11 lines, in bytes (at most 255).
int textbrow_laengste(const QList<QByteArray> &zeilen);

// Whether the narrow OEM font is switched on for a screen of this width and
// resolution when the first lines are up to `laengste` long; nullopt leaves
// the font as it is.
enum class OemWahl { Unveraendert, Ein };
OemWahl textbrow_oemwahl(int bildschirmbreite, int dpi, int laengste);
// Lines of 75 characters and more get the whole screen.
inline bool textbrow_vollbild(int laengste) { return laengste >= 75; }

// The line the caret goes to for an entered number: 1..anzahl.
long textbrow_zielzeile(long eingabe, long anzahl);

} // namespace foundation
