#pragma once
// String routines of module tPString. Short strings are QByteArray of DOS or
// ANSI code-page bytes; every result is cut to 255 characters (or to the
// capacity a routine declares). Arguments are never changed unless stated.

#include "foundation/charset.h"

#include <QByteArray>

#include <cstdint>

namespace foundation {

// Case conversion that knows the German umlauts of the DOS code page
// (ü 0x81/Ü 0x9A, ä 0x84/Ä 0x8E, ö 0x94/Ö 0x99); ANSI umlauts and ß stay.
char UpcaseChar(char ch);
char LocaseChar(char ch);
QByteArray StUpcase(const QByteArray &s);
QByteArray StLocase(const QByteArray &s);

QByteArray Long2Str(std::int32_t l);

// Padding never shortens: a text of Len characters or more comes back as it is.
QByteArray PadCh(const QByteArray &s, char ch, int len);
QByteArray Pad(const QByteArray &s, int len);
QByteArray LeftPadCh(const QByteArray &s, char ch, int len);
QByteArray LeftPad(const QByteArray &s, int len);

// Drop bytes 0x00..0x20 at both ends, at the front, at the end. Bytes above
// 0x20 (0xA0 included) are never removed.
QByteArray Trim(const QByteArray &s);
QByteArray TrimLead(const QByteArray &s);
QByteArray TrimTrail(const QByteArray &s);

// Words are the runs of characters outside `wordDelims`; counted from 1.
// ExtractWord gives an empty text for n = 0 or when there are fewer words.
QByteArray ExtractWord(int n, const QByteArray &s, const CharSet &wordDelims);
int WordCount(const QByteArray &s, const CharSet &wordDelims);

// PasToStr: the original appended a NUL to its argument and returned a
// pointer into it. Here the caller gets a NUL-terminated copy (the NUL is
// inside the array, size() = length + 1) and `s` is left alone; an empty text
// gives an empty array (the original's null pointer). Use constData().
QByteArray PasToStr(const QByteArray &s);
// The text up to the first NUL (or all of it), cut at 255 characters. A null
// pointer gives an empty text.
QByteArray StrToPas(const char *p);
QByteArray StrToPas(const QByteArray &nulTerminated);

// The suite's own DOS <-> ANSI tables (not the published mappings; not
// inverse to each other). Unlisted bytes pass unchanged.
char AsciiToAnsi(char ch);
char AnsiToAscii(char ch);
QByteArray asciitoansistr(const QByteArray &s);
QByteArray ansitoasciistr(const QByteArray &s);

// A directory path ending in exactly one "\" (the installer writes Windows
// paths); an empty path stays empty. A path already ending in "\" or "/" is
// returned unchanged.
QByteArray AddBackSlash(const QByteArray &s);

// Len copies of Ch (at most 255).
QByteArray CharStr(char ch, int len);

// R formatted into a mask, one digit per "#" (see platform::text::formatMask).
QByteArray Form(const QByteArray &mask, double r);

// R right-aligned in Width characters with Places decimals (Pascal's
// Str(R:Width:Places)); never cut except at 255 characters.
QByteArray Real2Str(double r, int width, int places);

// True and the value set when S (blanks at both ends allowed) is a whole
// number fitting 32 bits, respectively a number (point as decimal separator;
// R carries the 6-byte real's precision); false leaves the value alone.
bool Str2Long(const QByteArray &s, std::int32_t &l);
bool Str2Real(const QByteArray &s, double &r);

// Breaks InSt at Margin: when InSt is longer than Margin, OutSt gets the
// words that fit into Margin characters (a word reaching past Margin moves to
// the next line; a single word longer than Margin is split at Margin) without
// trailing blanks, Overlap the rest without its leading blanks. A text of at
// most Margin characters goes whole into OutSt. With PadToMargin OutSt is
// padded with blanks to Margin characters.
void WordWrap(const QByteArray &inSt, QByteArray &outSt, QByteArray &overlap, int margin, bool padToMargin);

} // namespace foundation
