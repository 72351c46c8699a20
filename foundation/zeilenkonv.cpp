/*
 * Rewrites the caller's DOS code-page lines, in which some bytes are attribute switches or graphic
 * runs, for the job's device, and feeds converted Windows-printer lines to a WindowsZeilenZiel.
 * wandle_zeile picks one translation from ausgabeziel and dosdruck: DOS printers get the record's
 * control strings and umlauts, Windows printers and the Windows screen get 3-byte internal font
 * sequences and ANSI text, file, screen and preview get blanks, and the queue gets queue codes.
 * schreibe_windowszeile later cuts those internal sequences out again as druckerschrift calls, and
 * schreibe_grafikzeile wraps it for lines holding 255…254 graphic runs.
 */
#include "foundation/zeilenkonv.h"

#include "foundation/tpstring.h"
#include "foundation/ui.h"

namespace foundation {

namespace {

enum class Art { keine, breit_ein, breit_aus, schmal_ein, schmal_aus, unter_ein, unter_aus, fett_ein, fett_aus };

// The control byte and its high alternative give the same kind, e.g. 14 and 200 are both wide on;
// any other byte is Art::keine and is treated as text.
Art attributVon(unsigned char c)
{
    switch (c) {
    case 14: case 200: return Art::breit_ein;
    case 20: case 201: return Art::breit_aus;
    case 15: case 206: return Art::schmal_ein;
    case 18: case 207: return Art::schmal_aus;
    case 202: return Art::unter_ein;
    case 203: return Art::unter_aus;
    case 204: return Art::fett_ein;
    case 205: return Art::fett_aus;
    default: return Art::keine;
    }
}

bool istEin(Art a) { return a == Art::breit_ein || a == Art::schmal_ein || a == Art::unter_ein || a == Art::fett_ein; }

// Index 0..6 of a DOS umlaut (Ä Ö Ü ä ö ü ß), -1 otherwise.
int umlautIndex(unsigned char c)
{
    // indexOf gives -1 when the byte is not in dosUmlaute(), which callers test with u >= 0.
    const int i = int(dosUmlaute().indexOf(char(c)));
    return i;
}

// "On" puts its blank before the control data, "off" after it.
void mitBlank(QByteArray &aus, Art a, const QByteArray &daten)
{
    // The attribute byte's column becomes a blank placed outside the switched span, before an "on"
    // sequence and after an "off" one, so the blank is printed in the unswitched style.
    if (istEin(a)) {
        aus += ' ';
        aus += daten;
    } else {
        aus += daten;
        aus += ' ';
    }
}

QByteArray steuertextVon(const DruckerSatz &r, Art a)
{
    switch (a) {
    case Art::breit_ein: return r.breit_ein();
    case Art::breit_aus: return r.breit_aus();
    case Art::schmal_ein: return r.schmal_ein();
    case Art::schmal_aus: return r.schmal_aus();
    case Art::unter_ein: return r.unterstrichen_ein();
    case Art::unter_aus: return r.unterstrichen_aus();
    case Art::fett_ein: return r.fett_ein();
    case Art::fett_aus: return r.fett_aus();
    case Art::keine: break;
    }
    return {};
}

QByteArray schriftfolgeVon(Art a)
{
    // f is 0 for on and 1 for off, and schreibe_windowszeile reads f == 0 as on; n is 2..5, inside
    // the 1..6 range it accepts. Example: fett_aus gives the bytes 3, 5, 1.
    const char f = istEin(a) ? 0 : 1;
    char n = 0;
    switch (a) {
    case Art::breit_ein: case Art::breit_aus: n = 2; break;
    case Art::schmal_ein: case Art::schmal_aus: n = 3; break;
    case Art::unter_ein: case Art::unter_aus: n = 4; break;
    case Art::fett_ein: case Art::fett_aus: n = 5; break;
    case Art::keine: break;
    }
    QByteArray s(3, '\0');
    s[0] = 3;
    s[1] = n;
    s[2] = f;
    return s;
}

char warteCodeVon(Art a)
{
    switch (a) {
    case Art::breit_ein: return warte::breit_ein;
    case Art::breit_aus: return warte::breit_aus;
    case Art::schmal_ein: return warte::schmal_ein;
    case Art::schmal_aus: return warte::schmal_aus;
    case Art::unter_ein: return warte::unterstrichen_ein;
    case Art::unter_aus: return warte::unterstrichen_aus;
    case Art::fett_ein: return warte::fett_ein;
    case Art::fett_aus: return warte::fett_aus;
    case Art::keine: break;
    }
    return 0;
}

} // namespace

QByteArray wandle_zeile(const QByteArray &s, const KonvKontext &k)
{
    if (k.ohne_umwandlung)
        return s;
    // Any other target, keins included, yields an empty line.
    const int z = k.ausgabeziel;
    const bool drucker = ziel::istDrucker(z) || z == ziel::bildschirm_windows;
    if (!(drucker || z == ziel::datei || z == ziel::bildschirm || z == ziel::vorschau || z == ziel::warteschlange))
        return {};

    QByteArray aus;
    aus.reserve(s.size() + 16);
    bool roh = false;
    // Raw mode exists only where graphics are drawn (Windows printers and preview without DOS
    // printing): bytes from 255 through the next 254 are copied unchanged so the element data is
    // not translated; elsewhere 255 and 254 follow the per-byte rules.
    const bool mitRohmodus = (drucker && !k.dosdruck) || (z == ziel::vorschau && !k.dosdruck);
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (roh) {
            aus += ch;
            if (c == attribut::grafik_ende)
                roh = false;
            continue;
        }
        if (mitRohmodus && c == attribut::grafik_anfang) {
            roh = true;
            aus += ch;
            continue;
        }
        const Art a = attributVon(c);
        if (drucker && k.dosdruck) {
            if (a != Art::keine) {
                mitBlank(aus, a, k.satz ? steuertextVon(*k.satz, a) : QByteArray());
            } else if (const int u = umlautIndex(c); u >= 0) {
                // Without a record the DOS umlaut byte stays; the record's umlaute() is indexed
                // with 0..6.
                aus += k.satz ? k.satz->umlaute().at(u) : ch;
            } else if (c == 174 || c == 175 || c == 231) {
                aus += ' ';
            } else {
                aus += ch;
            }
        } else if (drucker) {
            if (a != Art::keine)
                mitBlank(aus, a, schriftfolgeVon(a));
            else if (c == 174 || c == 175 || c == 231)
                aus += ' ';
            else
                aus += AsciiToAnsi(ch);
        } else if (z == ziel::datei) {
            if (a != Art::keine || c == 174 || c == 175)
                aus += ' ';
            else if (const int u = umlautIndex(c); u >= 0)
                aus += k.satz8 ? k.satz8->umlaute().at(u) : ch;
            else
                aus += ch;
        } else if (z == ziel::bildschirm || z == ziel::vorschau) {
            aus += (a != Art::keine || c == 174 || c == 175) ? ' ' : ch;
        } else { // queue
            if (a != Art::keine)
                mitBlank(aus, a, warte::code(warteCodeVon(a)));
            else if (c == 174 || c == 175)
                aus += ' ';
            else
                aus += ch;
        }
    }
    // Characters beyond 255 are dropped, including any added by control data.
    if (aus.size() > 255)
        aus.truncate(255);
    return aus;
}

DruckerSchrift setze_schrift(const Schriftbeschreibung &d, int groesse, int aufloesung)
{
    DruckerSchrift f;
    // The name is cut to 32 bytes; weight above 400 counts as bold, so 700 is bold and 400 is not.
    f.name = d.name.left(32);
    f.groesse = groesse;
    f.fett = d.gewicht > 400;
    f.kursiv = d.kursiv != 0;
    f.unterstrichen = d.unterstrichen != 0;
    f.durchgestrichen = d.durchgestrichen != 0;
    f.aufloesung = aufloesung;
    return f;
}

bool SchriftStapel::schrift_merken(const std::optional<DruckerSchrift> &f)
{
    // The depth is checked before the push, so a full stack stays unchanged.
    if (tiefe() >= kMax) {
        ui().message(QStringLiteral("Hinweis"), QStringLiteral("Fehler bei Schriftverwaltung PUSH"),
                     MessageKind::Error);
        return false;
    }
    eintraege_.push_back(f);
    // Only a push onto an empty stack sets the base font; leeren resets it.
    if (tiefe() == 1)
        grundschrift_ = f;
    return true;
}

bool SchriftStapel::schrift_holen(DruckerSchrift &f)
{
    if (eintraege_.empty())
        return false;
    // An empty entry is popped too, keeping pushes and pops balanced, but it returns false and
    // leaves f untouched.
    const std::optional<DruckerSchrift> oben = eintraege_.back();
    eintraege_.pop_back();
    if (!oben)
        return false;
    f = *oben;
    return true;
}

void SchriftStapel::leeren()
{
    eintraege_.clear();
    grundschrift_.reset();
}

void schreibe_windowszeile(const QByteArray &s, bool zeilenende, WindowsZeilenZiel &ziel)
{
    auto beende = [&] {
        if (zeilenende)
            ziel.zeilenende();
        else
            ziel.flush();
    };
    // Without byte 1 or 3 the whole line is written at once.
    if (!s.contains('\x01') && !s.contains('\x03')) {
        ziel.schreibeText(s);
        beende();
        return;
    }
    QByteArray offen;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c != 1 && c != 3) {
            offen += c;
            continue;
        }
        // Text before the sequence is written and flushed first so the font change applies only to
        // what follows.
        ziel.schreibeText(offen);
        ziel.flush();
        offen.clear();
        // Missing trailing bytes count as 0 and i skips n and f; numbers outside 1..6 are dropped
        // silently. Example: "AB\x03\x05\x01C" writes "AB", calls druckerschrift(5, false), then
        // writes "C".
        const int n = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
        const int f = i + 2 < s.size() ? static_cast<unsigned char>(s[i + 2]) : 0;
        i += 2;
        if (n < 1 || n > 6)
            continue;
        if (c == 1)
            ziel.formularschrift(n, f == 0);
        else
            ziel.druckerschrift(n, f == 0);
    }
    ziel.schreibeText(offen);
    beende();
}

void schreibe_grafikzeile(const QByteArray &s, bool zeilenende, WindowsZeilenZiel &ziel)
{
    // At each 254, text from anfang up to the last 255 seen after anfang (or up to the 254 itself)
    // is written without line end, capped at 80 bytes, the width is measured, and the whole line
    // goes to zeichneGrafikelement. Example: "AB\xFFxy\xFE C" writes "AB", draws the element, then
    // writes " C".
    qsizetype anfang = 0;     // after the previous 254
    qsizetype letzte255 = -1; // position of the last 255 seen
    for (qsizetype i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == attribut::grafik_anfang) {
            letzte255 = i;
        } else if (c == attribut::grafik_ende) {
            const qsizetype bis = letzte255 >= anfang ? letzte255 : i;
            schreibe_windowszeile(s.mid(anfang, std::min<qsizetype>(bis - anfang, 80)), false, ziel);
            const bool messen = ziel.mitGrundschriftMessen();
            if (messen)
                ziel.grundschriftMessen(true);
            const int w = ziel.zeichenbreite();
            if (messen)
                ziel.grundschriftMessen(false);
            ziel.zeichneGrafikelement(s, w);
            anfang = i + 1;
        }
    }
    schreibe_windowszeile(s.mid(anfang), zeilenende, ziel);
}

} // namespace foundation
