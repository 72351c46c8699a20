#pragma once
// General helpers of module allgemei: the fatal file error, file tests, path
// splitting, the system version, starting programs, free disk space and the
// currency word of captions. Help is in hilfe.h, the text routines in
// allgemei_text.h, the module's globals in allgemei_globals.h.

#include "foundation/allgemei_globals.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace foundation {

// Exit code of a program ended by a fatal file error.
constexpr int kDateifehlerExitCode = 1;

// The German text of a DOS file error number, in the DOS code page
// ("Der Fehler ist nicht lokalisierbar" for numbers without one).
QByteArray dateifehler_text(int code);

// The file error message: "Fehler: " code CR text CR "Bei " + the file name
// trimmed and in upper case, cut at 255 characters, converted to ANSI. Line
// breaks come back as "\n".
QString dateifehler_meldung(int code, const QByteArray &datei);

// Shows the message in a box titled "Datei-Fehler ..." (nothing for code 0),
// then lets the window system catch up.
void zeige_dateifehler(int code, const QByteArray &datei);

// Reads and resets the last file error (platform/fs). When there was one:
// shows it for `name` (or, when `name` is empty, the failed path) and ends
// the program with kDateifehlerExitCode. Every non-zero code is reported.
// Returns true when an error was handled, which only happens when a test
// replaced the end of the program; callers then stop what they were doing.
bool iocheck();

// Ends the program (through the replaceable hook).
void beende_programm(int exitCode);
// Replaces how the program ends (tests); an empty function restores std::exit.
void setze_programmende(std::function<void(int)> hook);

// There are no ISAM files here: stores that report a failure record it with
// setze_isamfehler, and isamtest reports it like iocheck (fatal).
void setze_isamfehler(int code, const QByteArray &datei);
bool isamtest();

// A file of that name exists (path mapped, found whatever its case).
bool exist(const QByteArray &s);
bool DateiDa(const QByteArray &s);

// Dir = up to and including the last "\", ":" or "/"; Ext = the extension
// with its point (empty when none); Name = the rest.
void FSplit(const QByteArray &path, QByteArray &dir, QByteArray &nam, QByteArray &ext);

// 0 on this platform ("any other platform"), CSD empty.
std::uint8_t GetWindowsVersion(QByteArray &csd);

// Starts a program with its arguments (no shell) and waits for its end while
// the window system keeps running. The program is taken only from the
// program's own folder, the installation folder or the system path; a
// Windows path or ".exe" in the command line is reduced to the bare name.
// Flag and start kind are accepted and have no effect here. Returns the exit
// code, -1 when the program was not found, did not start or crashed.
int WinExecAndWait(const QByteArray &cmd, bool flag = false, int art = 0);

// Free bytes of a drive (0 = the installation's, 1 = A:, 3 = C:, ...) as
// mapped by "laufwerke.ini"; -1 when unknown.
double DiskFree32(std::uint8_t drive);

// A caption with the currency word "DM" (as a word) replaced by the currency
// given, or by the installation's `weh3` without trailing blanks.
QString weh3_anpassung(const QString &caption, const QString &waehrung);
QString weh3_anpassung(const QString &caption);

} // namespace foundation
