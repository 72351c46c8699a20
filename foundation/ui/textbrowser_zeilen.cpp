/*
 * Turns a screen file's bytes into the lines the text browser shows. textbrow_zeilen splits the
 * bytes into lines, textbrow_filter removes embedded control sequences, and textbrow_anzeige
 * decodes a line for the chosen font, while textbrow_laengste, textbrow_oemwahl and
 * textbrow_zielzeile supply the numbers for sizing and go-to-line.
 */
#include "foundation/ui/textbrowser_zeilen.h"

#include "foundation/tpstring.h"
#include "platform/text/codepage.h"

#include <algorithm>

namespace foundation {

QByteArray textbrow_filter(const QByteArray &zeile)
{
    QByteArray aus;
    aus.reserve(zeile.size());
    for (qsizetype i = 0; i < zeile.size(); ++i) {
        const char c = zeile[i];
        // A skip that runs past the end simply ends the loop, so a trailing 0 or 2 drops whatever
        // bytes follow it.
        if (c == 0)
            i += 1;
        else if (c == 2)
            i += 3;
        else
            aus += c;
    }
    return aus;
}

QString textbrow_anzeige(const QByteArray &zeile, bool oemSchrift)
{
    using platform::text::CodePage;
    const QByteArray f = textbrow_filter(zeile);
    if (oemSchrift)
        return platform::text::decode(CodePage::Cp850, f);
    return platform::text::decode(CodePage::Windows1252, asciitoansistr(f));
}

QList<QByteArray> textbrow_zeilen(const QByteArray &daten)
{
    QList<QByteArray> zeilen;
    qsizetype anfang = 0;
    for (qsizetype i = 0; i < daten.size(); ++i) {
        const char c = daten[i];
        if (c != '\n' && c != '\r')
            continue;
        zeilen.append(daten.mid(anfang, i - anfang));
        // A CR directly followed by LF counts as one line end, so "a\r\nb" gives two lines, while
        // "a\n\nb" gives three with an empty middle one.
        if (c == '\r' && i + 1 < daten.size() && daten[i + 1] == '\n')
            ++i;
        anfang = i + 1;
    }
    if (anfang < daten.size())
        zeilen.append(daten.mid(anfang));
    return zeilen;
}

int textbrow_laengste(const QList<QByteArray> &zeilen)
{
    int l = 0;
    // Only indices 0..10 are looked at, and each counts as at most 255 bytes.
    for (qsizetype i = 0; i < zeilen.size() && i < 11; ++i)
        l = std::max(l, int(std::min<qsizetype>(zeilen[i].size(), 255)));
    return l;
}

OemWahl textbrow_oemwahl(int breite, int dpi, int l)
{
    bool ein = false;
    // Only the listed width and dpi pairs can switch the font on: width 800 at 96 dpi needs a
    // longest line of 100, at any other dpi 81; every other screen leaves it unchanged.
    if (breite == 640)
        ein = l >= 81;
    else if (breite == 800)
        ein = dpi == 96 ? l >= 100 : l >= 81;
    else if (breite == 1024 && dpi == 120)
        ein = l >= 103;
    return ein ? OemWahl::Ein : OemWahl::Unveraendert;
}

long textbrow_zielzeile(long eingabe, long anzahl)
{
    if (anzahl < 1)
        return 1;
    return std::clamp(eingabe, 1L, anzahl);
}

} // namespace foundation
