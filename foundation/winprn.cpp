/*
 * Drives a platform print device for one print job of a printer record. Print32 selects the
 * Windows printer named in the record, opens the document, and keeps a pen position x_, y_ inside
 * the margins, which schreibeText, zeilenende and zeichne_grafikelement advance. The calls go
 * oeffnen, then setzeRaender (which fixes the line height from the font selected at that point),
 * then lines and elements, seite_beenden and seite_beginnen between pages, and finally schliessen.
 * The sizes of a picture element are recomputed only when its number changes from the previous
 * element.
 */
#include "foundation/winprn.h"

#include "foundation/hdinit.h"
#include "foundation/ui.h"
#include "platform/sys/hostinfo.h"
#include "platform/text/codepage.h"

#include <QFileInfo>

#include <cmath>

namespace foundation {

namespace {

using platform::text::CodePage;

QString ansi(const QByteArray &b) { return platform::text::decode(CodePage::Windows1252, b); }

QByteArray ohneBlanks(const QByteArray &b) { return b.trimmed(); }

void hinweis(const QString &text) { ui().message(QStringLiteral("Drucker"), text, MessageKind::Warning); }

} // namespace

bool ist_terminalsitzung() { return platform::sys::hostinfo::remoteSitzung(); }

// Converts n units of 1/300 inch to device pixels, rounding halves up: punkte300(5, 600) = 10, and
// punkte300(1, 96) = trunc(0.82) = 0.
int punkte300(int n, int aufloesung) { return int(std::trunc(double(n) * aufloesung / 300.0 + 0.5)); }

Print32::Print32(platform::print::DruckGeraet &geraet) : g_(geraet)
{
    schrift_.name = "Arial";
    schrift_.groesse = 10;
}

QString Print32::druckername(const QByteArray &geraet, const QStringList &vorhandene)
{
    // The record's name is trimmed and decoded as Windows-1252; a blank name matches nothing.
    const QString name = ansi(ohneBlanks(geraet));
    if (name.isEmpty())
        return {};
    QString unterstrich = name;
    unterstrich.replace(u' ', u'_');
    // The name as written is tried first, then with spaces turned into underscores, each exactly
    // and then ignoring case; the spelling from the list is returned, so "Buero Drucker" finds
    // "buero_drucker".
    for (const QString &kandidat : {name, unterstrich}) {
        if (vorhandene.contains(kandidat))
            return kandidat;
        for (const QString &v : vorhandene)
            if (v.compare(kandidat, Qt::CaseInsensitive) == 0)
                return v;
    }
    return {};
}

bool Print32::ist_aktueller_drucker(const QByteArray &geraet, const QByteArray &, const QByteArray &anschluss) const
{
    // The driver argument is not compared, and the port counts only when one was remembered.
    if (!gewaehlt_ || ohneBlanks(geraet) != geraet_)
        return false;
    return anschluss_.isEmpty() || ohneBlanks(anschluss) == anschluss_;
}

bool Print32::waehle_windowsdrucker(const QByteArray &geraet, const QByteArray &treiber, const QByteArray &anschluss)
{
    // There are no terminal-server ports here: the record's port is used.
    if (ist_aktueller_drucker(geraet, treiber, anschluss))
        return true;
    const QString name = druckername(geraet, g_.verfuegbareDrucker());
    // The new name is remembered only on success, so a failed choice keeps the former printer as
    // the current one.
    if (name.isEmpty() || !g_.waehleDrucker(name)) {
        hinweis(QStringLiteral("Das Setzen des Druckers war nicht erfolgreich!"));
        return false;
    }
    geraet_ = ohneBlanks(geraet);
    anschluss_ = ohneBlanks(anschluss);
    gewaehlt_ = true;
    return true;
}

void Print32::setze_kopien(int n) { g_.setzeKopien(n); }

void Print32::setze_querformat(bool quer) { g_.setzeQuerformat(quer); }

bool Print32::oeffnen(const DruckerSatz &satz, bool xps, int kopien, bool querformat)
{
    // XPS output is a file here and needs no printer of the print service.
    if (xps)
        g_.setzePdfDatei(xpsDatei);
    else if (!waehle_windowsdrucker(satz.geraet(), satz.treiber(), satz.anschluss()))
        return false;
    else
        g_.setzePdfDatei({});
    // Copies and orientation are set on every open; zuruecksetzen puts them back.
    setze_kopien(kopien);
    setze_querformat(querformat);
    // A new document starts at the top left with no picture chosen, so the first picture element
    // always computes its sizes.
    x_ = y_ = 0;
    bildNr_ = 0;
    bildGeladen_ = false;
    fehler_.clear();
    // A job without druck_titel gets a fixed document title.
    const QByteArray titel = druck_titel.isEmpty() ? QByteArray("ZORVIMATIK") : druck_titel;
    if (!g_.beginneDokument(ansi(titel))) {
        hinweis(QStringLiteral("Der Druckvorgang läuft"));
        return false;
    }
    // The font kept in schrift_ (Arial 10 until one is set) is applied to the new document.
    setzeSchrift(schrift_);
    return true;
}

DruckerMetrik Print32::metrik()
{
    const platform::print::Schriftmetrik m = g_.metrik();
    DruckerMetrik d;
    d.tmHeight = m.hoehe;
    d.tmExternalLeading = m.externerAbstand;
    d.tmDescent = m.unterlaenge;
    d.seitenhoehe = g_.seitenhoehe();
    d.vertikaleAufloesung = g_.aufloesung();
    return d;
}

void Print32::setzeRaender(int oben, int unten, int links)
{
    // The job's metrics are those of the font selected when the job opens
    // (printer font 1); they hold for the whole job.
    oben_ = oben;
    unten_ = unten;
    links_ = links;
    const platform::print::Schriftmetrik m = g_.metrik();
    // The line height is the font height plus external leading, and it stays fixed until
    // setzeRaender runs again.
    zeilenhoehe_ = m.hoehe + m.externerAbstand;
    unterlaenge_ = m.unterlaenge;
}

void Print32::setzeSchrift(const DruckerSchrift &f)
{
    schrift_ = f;
    platform::print::Schrift s;
    s.name = ansi(f.name);
    s.punkte = f.groesse;
    s.fett = f.fett;
    s.kursiv = f.kursiv;
    s.unterstrichen = f.unterstrichen;
    s.durchgestrichen = f.durchgestrichen;
    s.farbe = f.farbe;
    g_.setzeSchrift(s);
}

void Print32::schreibeText(const QByteArray &text)
{
    if (text.isEmpty())
        return;
    const QString t = ansi(text);
    // The text is placed one line height below the current y, and x then advances by its measured
    // width so that the next piece follows on the same line.
    g_.text(x_ + links_, y_ + oben_ + zeilenhoehe_, t);
    x_ += g_.textbreite(t);
}

void Print32::zeilenende()
{
    x_ = 0;
    y_ += zeilenhoehe_;
}

int Print32::zeichenbreite() { return g_.metrik().mittlereBreite; }

void Print32::lade_bild(int n, int w)
{
    bildNr_ = n;
    const GrafikEintrag &e = grafiktabelle[std::size_t(n)];
    // Picture width in device units is w per character cell times breiteZeichen + 1 cells, so w =
    // 50 and breiteZeichen 9 give 500; the height is hoeheZeilen lines.
    bildBreite_ = w * (e.breiteZeichen + 1);
    bildHoehe_ = e.hoeheZeilen * zeilenhoehe_;
    // A missing or unreadable file leaves the picture unloaded; its rows are skipped, but x_ still
    // advances.
    bildGeladen_ = !e.datei.isEmpty() && QFileInfo(e.datei).isReadable();
}

void Print32::zeichne_bildzeile(int r, int x, int y)
{
    const GrafikEintrag &e = grafiktabelle[std::size_t(bildNr_)];
    // Rows count from 1 up to hoeheZeilen; any other row draws nothing.
    if (e.hoeheZeilen <= 0 || r < 1 || r > e.hoeheZeilen)
        return;
    g_.bild(e.datei, x, y, bildBreite_, zeilenhoehe_, r, e.hoeheZeilen);
}

void Print32::zeichne_grafikelement(const QByteArray &zeile, int w)
{
    // Only the first 255 byte in the line is looked at, and the byte after it is the element code.
    const int i = zeile.indexOf(char(255));
    if (i < 0 || i + 1 >= zeile.size())
        return;
    const int c = std::uint8_t(zeile[i + 1]);
    const int x = x_ + links_;
    int y = y_ + oben_ + unterlaenge_;
    if (c == 0)
        return;
    if (c <= 251) {
        // A different number recomputes the sizes; consecutive rows of the same picture reuse
        // them.
        if (c != bildNr_)
            lade_bild(c, w);
        if (bildGeladen_ && i + 2 < zeile.size())
            zeichne_bildzeile(std::uint8_t(zeile[i + 2]), x, y);
        x_ += bildBreite_;
        return;
    }
    // A rule runs from the marker to the last 254 byte, or to the line's end when there is none;
    // its width is that byte count times w.
    int e = zeile.lastIndexOf(char(254));
    if (e < i)
        e = int(zeile.size()) - 1; // no end byte: the rule runs to the line's end
    const int breite = (e - i + 1) * w;
    const int res = g_.aufloesung();
    // Rules are 3/300 inch thick, which is 6 pixels at 600 dpi.
    const int dicke = punkte300(3, res);
    if (c == 252) {
        // Code 252 gives one rule 1/300 inch above mid-line: at 600 dpi with a line height of 100,
        // y moves down by 50 − 2 = 48.
        y += zeilenhoehe_ / 2 - punkte300(1, res);
        g_.linie(x, y, x + breite, y, dicke);
    } else {
        // Codes above 252 give two rules 6/300 inch apart, the first 5/300 inch above mid-line.
        y += zeilenhoehe_ / 2 - punkte300(5, res);
        g_.linie(x, y, x + breite, y, dicke);
        y += punkte300(6, res);
        g_.linie(x, y, x + breite, y, dicke);
    }
    x_ += breite;
}

bool Print32::seite_beenden()
{
    // The font in use continues on the next page.
    schriftBeiSeitenende_ = schrift_;
    // The font is saved before the page ends so that seite_beginnen can apply it again.
    return g_.beendeSeite();
}

bool Print32::seite_beginnen()
{
    // Each page starts at the top left of the margins.
    x_ = y_ = 0;
    if (!g_.beginneSeite())
        return false;
    setzeSchrift(schriftBeiSeitenende_);
    return true;
}

void Print32::setze_schacht(int schacht)
{
    if (!g_.setzeSchacht(schacht))
        hinweis(QStringLiteral("Kann Schacht nicht setzen!"));
}

void Print32::drucke_rtfdatei(const QString &)
{
    // RTF page backgrounds are printed by the RTF printing, not by this layer.
}

void Print32::drucke_bilddatei(const QString &datei)
{
    if (!QFileInfo::exists(datei))
        return;
    // Drawn under the page's text: the picture darkens the text only where it
    // has ink, as the original "source AND destination" copy did.
    // Per-user switch 14 ("flaguser.dat"): the picture at its own size.
    g_.hintergrundbild(datei, fu_spalte14);
}

void Print32::zuruecksetzen(bool kopien, bool querformat)
{
    // Only what the job changed is reset: back to one copy, or back to portrait.
    if (kopien)
        setze_kopien(1);
    if (querformat)
        setze_querformat(false);
}

int Print32::schliessen()
{
    if (!g_.dokumentOffen())
        return 0;
    fehler_ = g_.beendeDokument();
    // Any error text from closing the document gives the result 160; without an open document
    // nothing is done and 0 is returned.
    return fehler_.isEmpty() ? 0 : 160;
}

} // namespace foundation
